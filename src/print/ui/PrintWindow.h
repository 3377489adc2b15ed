#pragma once

#include "print/PrintSet.h"
#include "print/PrintSetReader.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QPrintPreviewDialog>

#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QPrinter;
class QWidget;

namespace examora {
class DataModule;
}

namespace examora::ui {

class PrintPages;

// "打印与导出" (TFrm_Print): a question set on paper. The candidate picks where the answers go, then previews,
// prints or saves it as PDF. Work that lasts longer than half a second shows a progress line with a cancel button.
class PrintWindow final : public QDialog {
    Q_OBJECT
public:
    explicit PrintWindow(DataModule& data, QWidget* parent = nullptr);
    ~PrintWindow() override;

    // Each shows the window on a set, modal and centred on `over`; an empty set gets a message instead and false.
    bool showChapter(std::int64_t treeId, QWidget* over);
    // Sets of questions chosen chapter by chapter: the mistakes, the error book, and today's review when the shell
    // connects its request here.
    bool showChapterSets(const QVector<print::ChapterIds>& chapters, const QString& name, QWidget* over);
    bool showRecords(int recordKind, std::optional<std::int64_t> nodeId, QWidget* over);
    bool showScoredPaper(QWidget* over);
    bool showSet(print::PrintSet set, QWidget* over);

    const print::PrintSet& set() const { return m_set; }
    print::AnswerPlacement placement() const;
    // The document of the set in the chosen layout, as the pages are laid out from it.
    QString document() const;

    void exportPdf();
    void preview();
    void printSet();
    // Stops the work under way; a PDF being written is not left behind.
    void cancel();
    bool isBusy() const { return m_pages && m_task != Task::None; }
    // The preview dialog while it is open (tests look at its pages).
    QPrintPreviewDialog* previewDialog() const { return m_preview; }

    // How long work may take before the progress line shows.
    static constexpr int kProgressDelayMs = 500;

signals:
    void pdfExported(const QString& filePath);

private:
    enum class Task { None, Pdf, Preview, Print };
    void start(Task task);
    void laidOut();
    void finish();
    void setBusy(bool busy);
    void showProgress(const QString& text, int done, int total);

    DataModule& m_data;
    print::PrintSet m_set;
    QLabel* m_setLabel;
    QRadioButton* m_inline;
    QRadioButton* m_atEnd;
    QPushButton* m_previewButton;
    QPushButton* m_printButton;
    QPushButton* m_pdfButton;
    QLabel* m_progressLabel;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    std::unique_ptr<PrintPages> m_pages;
    Task m_task = Task::None;
    QString m_pdfFile;
    QElapsedTimer m_clock;
    QPointer<QPrintPreviewDialog> m_preview;
    std::unique_ptr<QPrinter> m_printer;
};

}  // namespace examora::ui
