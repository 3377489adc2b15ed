#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

class QPrinter;
class QWebEngineView;

namespace examora::ui {

// A printable document laid out in pages by the page engine, off screen: saved as PDF (real text, fonts embedded
// by the engine) or drawn on a printer (the preview's and the printing dialog's). One document per object; delete
// it to cancel.
//
// The document runs no script of its own and may not leave its file: its layout script runs in a world apart,
// which alone can tell that the pages are ready. Layout and the PDF each have a time limit, after which the
// document fails with timedOut() set. The document's file lives in a folder of its own in the temporary folder,
// removed with the object, and by removePrintLeftovers() after a run that was killed.
class PrintPages final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintPages)
public:
    // Layout ends within kLayoutLimitMs, plus kLimitMsPerMegabyte for each megabyte of the document; so does
    // writing the PDF.
    static constexpr int kLayoutLimitMs = 60000;
    static constexpr int kPdfLimitMs = 60000;
    static constexpr int kLimitMsPerMegabyte = 60000;

    explicit PrintPages(QObject* parent = nullptr);
    ~PrintPages() override;

    // Tests shorten the limits.
    void setTimeLimitScale(double scale) { m_limitScale = scale; }
    bool timedOut() const { return m_timedOut; }
    // The folder of the document's file.
    QString folder() const { return m_folder.path(); }
    // What the candidate reads when layout or the PDF ran out of time.
    static QString timeoutMessage();

    // Starts laying out the document (the text of print::printDocument).
    void load(const QString& html);
    bool isReady() const { return m_pageCount > 0; }
    int pageCount() const { return m_pageCount; }

    // Writes the PDF; pdfSaved tells how it ended. The file is written beside its final name and renamed, so a
    // failed or cancelled export leaves no file behind.
    void savePdf(const QString& filePath);
    // Gives the document up: it deletes itself, at once or, while a PDF is being written, once the engine has
    // finished with the file, which it then removes. Nothing is signalled any more.
    void abandon();
    // Draws the pages on a printer and returns when done (false when the engine failed).
    bool printOn(QPrinter* printer);

signals:
    void progress(int done, int total);
    void ready(int pageCount);
    void failed(const QString& reason);
    void pdfSaved(const QString& filePath, bool ok);

private:
    void startLimit(int baseMs);
    void onLimit();
    void onTitle(const QString& title);

    QTemporaryDir m_folder;
    std::unique_ptr<QLockFile> m_folderLock;
    QWebEngineView* m_view;
    QString m_layoutScript;
    QTimer m_limit;
    double m_limitScale = 1.0;
    qsizetype m_documentBytes = 0;
    bool m_timedOut = false;
    int m_pageCount = 0;
    QString m_target;
    bool m_saving = false;
    bool m_abandoned = false;
};

// Removes the document folders that runs killed while printing left in the temporary folder (a folder still in
// use by a running program is kept). The program calls it as it starts.
void removePrintLeftovers();

// The Chinese font the program brings, in fonts/ of a program folder; empty when it is not there.
QString printFontIn(const QString& folder);
// Whether Chinese text can go on paper: the font the program brings, or a Chinese font of the system. Without
// either the PDF would hold no readable Chinese, and nothing is written.
bool canPrintChinese(const QString& fontFile);
// The message the candidate reads when there is none.
QString noChineseFontMessage();

// Lays out and saves a document as PDF, waiting until done; the bank tool's export and tests use it.
// Returns an empty text on success, otherwise what went wrong.
QString writePdfAndWait(const QString& html, const QString& filePath);

}  // namespace examora::ui
