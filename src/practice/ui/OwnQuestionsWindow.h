#pragma once

#include "sheets/SheetTemplate.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace examora {
class DataModule;
}

namespace examora::ui {

// "导入自编题目": a spreadsheet of the candidate's own questions (.xlsx or .csv, in the question template or the
// common layout) previewed row by row with the rows that cannot be read listed by sheet, row, column and reason,
// then added to the bank as a chapter group of their own under "自编题目" in chapter practice; the groups added
// before are listed and can be removed again. Every question of a group keeps its records through updates of
// the shipped bank.
class OwnQuestionsWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreviewRowsShown = 2000;  // rows of a larger sheet beyond these are read but not shown

    OwnQuestionsWindow(DataModule& data, QWidget* parent = nullptr);

    // Shows the window in front with the groups read afresh.
    void present();
    // Asks for a file (the program's file dialog) and previews it; false when cancelled or unreadable.
    bool chooseFile();
    // Reads and previews the file; an unreadable one is told in the program's box and nothing changes. The file is
    // read on a thread of its own while the window shows the progress and offers "取消读取"; returns when done.
    bool loadFile(const QString& path);
    // Adds the previewed rows as a group; rows with problems are left out after the candidate agrees.
    bool importPreviewed();
    // Removes the group selected in the list after the candidate confirms it.
    bool removeSelectedGroup();
    void refreshGroups();

    QTableWidget* preview() const { return m_preview; }
    QListWidget* problems() const { return m_problems; }
    QListWidget* groups() const { return m_groups; }
    QLabel* progressLine() const { return m_progress; }
    QLineEdit* groupTitle() const { return m_title; }

signals:
    // A group was added or removed: the practice tree has to be read again.
    void ownChaptersChanged();

private:
    void fillPreview();
    void setProgress(const QString& text);

    DataModule& m_data;
    QString m_file;
    std::optional<sheets::SheetImport> m_read;
    sheets::Workbook m_book;
    QLabel* m_fileLabel;
    QLineEdit* m_title;
    QTableWidget* m_preview;
    QListWidget* m_problems;
    QLabel* m_progress;
    QProgressBar* m_bar;
    QPushButton* m_import;
    QListWidget* m_groups;
    QPushButton* m_remove;
    QPushButton* m_cancelRead;
    bool m_reading = false;
    std::atomic_bool m_stopReading{false};
};

}  // namespace examora::ui
