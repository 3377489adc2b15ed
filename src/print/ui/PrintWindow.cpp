/*
 * The print dialog for one question set at a time. The show* methods read a set and show the
 * window, and the preview, print and PDF buttons all go through start(). start() makes a fresh
 * PrintPages, connects its signals and loads the document built from the set and the chosen answer
 * placement. When the pages are ready, laidOut() either saves the PDF or hands the pages to a
 * preview or print dialog. m_task and m_pages together mark the work under way: cancel() abandons
 * it, finish() deletes it, and both reset the buttons through setBusy.
 */
#include "PrintWindow.h"

#include "PrintPages.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/MessageBox.h"
#include "base/ui/WindowFrame.h"
#include "print/PrintDocument.h"
#include "print/PrintLogging.h"
#include "store/DataModule.h"

#include <QButtonGroup>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace examora::ui {

namespace {

// Shown by showSet, exportPdf and start whenever the set holds no question.
const QString kEmptySet = QStringLiteral("所选范围内没有题目，没有可打印的内容。");

// A file name made of the set's name: characters a file system refuses become "_".
QString fileNameFor(const QString& setName) {
    QString name = setName;
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name)
        if (bad.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    // Example: "第1章: A/B" becomes "第1章_ A_B" and then "第1章_ A_B.pdf". A name that is empty or only
    // blanks gives "题目.pdf".
    name = name.simplified();
    return (name.isEmpty() ? QStringLiteral("题目") : name) + QStringLiteral(".pdf");
}

}  // namespace

PrintWindow::PrintWindow(DataModule& data, QWidget* parent) : QDialog(parent), m_data(data) {
    setObjectName(QStringLiteral("TFrm_Print"));
    setWindowTitle(QStringLiteral("打印与导出"));
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(
        frameTitledWindow(this, QStringLiteral("pnlPrintTitle"), QStringLiteral("lblPrintTitle"), TitledKind::Dialog));
    m_setLabel = new QLabel(this);
    m_setLabel->setObjectName(QStringLiteral("Lbl_PrintSet"));
    m_setLabel->setWordWrap(true);
    m_setLabel->setStyleSheet(QStringLiteral("font-size:14px; font-weight:bold; color:#1d3f66;"));
    layout->addWidget(m_setLabel);

    // The pair decides placement(), which document() reads each time work starts; setBusy disables
    // both so the choice cannot change while work is under way.
    m_inline = new QRadioButton(QStringLiteral("答案和解析放在每道题下面"), this);
    m_inline->setObjectName(QStringLiteral("rbAnswersInline"));
    m_atEnd = new QRadioButton(QStringLiteral("答案集中放在最后（用于自测）"), this);
    m_atEnd->setObjectName(QStringLiteral("rbAnswersAtEnd"));
    m_inline->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(m_inline);
    group->addButton(m_atEnd);
    layout->addWidget(m_inline);
    layout->addWidget(m_atEnd);

    auto* buttons = new QHBoxLayout;
    m_previewButton = new QPushButton(QStringLiteral("打印预览"), this);
    m_previewButton->setObjectName(QStringLiteral("btnPrintPreview"));
    m_printButton = new QPushButton(QStringLiteral("打印…"), this);
    m_printButton->setObjectName(QStringLiteral("btnPrint"));
    m_pdfButton = new QPushButton(QStringLiteral("导出 PDF…"), this);
    m_pdfButton->setObjectName(QStringLiteral("btnExportPdf"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnPrintClose"));
    for (QPushButton* b : {m_previewButton, m_printButton, m_pdfButton, close}) {
        // Not auto-default, so pressing Enter in the dialog does not start a preview or a print.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    auto* progressRow = new QHBoxLayout;
    m_progressLabel = new QLabel(this);
    m_progressLabel->setObjectName(QStringLiteral("Lbl_PrintProgress"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbPrint"));
    m_progress->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("btnPrintCancel"));
    m_cancel->setAutoDefault(false);
    progressRow->addWidget(m_progressLabel, 1);
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancel);
    layout->addLayout(progressRow);
    // The progress row starts hidden; start()'s delayed timer shows it, and setBusy(false) hides
    // it again.
    for (QWidget* w :
         {static_cast<QWidget*>(m_progressLabel), static_cast<QWidget*>(m_progress), static_cast<QWidget*>(m_cancel)})
        w->hide();

    connect(m_previewButton, &QPushButton::clicked, this, [this] { guarded(lcPrint(), this, [this] { preview(); }); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { guarded(lcPrint(), this, [this] { printSet(); }); });
    connect(m_pdfButton, &QPushButton::clicked, this, [this] { guarded(lcPrint(), this, [this] { exportPdf(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &PrintWindow::cancel);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // finished fires on Close, Esc and every other way the dialog ends, so closing the window also
    // stops the work and abandons a PDF being written.
    connect(this, &QDialog::finished, this, &PrintWindow::cancel);
}

PrintWindow::~PrintWindow() = default;

bool PrintWindow::showChapter(std::int64_t treeId, QWidget* over) {
    return showSet(print::readChapterSet(m_data.db(), treeId), over);
}

bool PrintWindow::showChapterSets(const QVector<print::ChapterIds>& chapters, const QString& name, QWidget* over) {
    return showSet(print::readChapterSubsets(m_data.db(), chapters, name), over);
}

bool PrintWindow::showRecords(int recordKind, std::optional<std::int64_t> nodeId, QWidget* over) {
    return showSet(print::readRecordSet(m_data.db(), recordKind, nodeId), over);
}

bool PrintWindow::showScoredPaper(QWidget* over) { return showSet(print::readScoredPaper(m_data.db()), over); }

bool PrintWindow::showSet(print::PrintSet set, QWidget* over) {
    if (set.isEmpty()) {
        showInfo(kEmptySet, over);
        return false;
    }
    // Stops any work still running on the previous set before the set is replaced, so none of its
    // signals reach the new one.
    cancel();
    m_set = std::move(set);
    // Example: a set named "第一章" with 25 questions shows "第一章（共 25 题）".
    m_setLabel->setText(QStringLiteral("%1（共 %2 题）").arg(m_set.name).arg(m_set.questionCount()));
    // Modal over whatever asked, the score window (itself modal) included; the window stays the main window's.
    setWindowModality(Qt::ApplicationModal);
    // Moves the window so its centre meets the centre of `over`; if `over` is hidden, the window
    // keeps its place.
    if (over && over->isVisible()) move(over->frameGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    return true;
}

print::AnswerPlacement PrintWindow::placement() const {
    return m_atEnd->isChecked() ? print::AnswerPlacement::AtEnd : print::AnswerPlacement::Inline;
}

QString PrintWindow::document() const {
    const QString folder = base::appFolder();
    QString product = base::appValues().productTitle;
    // The product title from the application values comes first; the bank's title is the fallback.
    // The font path is empty when the program folder has no bundled font.
    if (product.isEmpty()) product = print::readProductTitle(m_data.db());
    return print::printDocument(m_set, placement(), {product, QDate::currentDate(), folder, printFontIn(folder)});
}

void PrintWindow::exportPdf() {
    if (m_set.isEmpty()) {
        showInfo(kEmptySet, this);
        return;
    }
    FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("PDF 文件|*.pdf");
    request.defaultName = fileNameFor(m_set.name);
    request.directory = QDir::homePath();
    QString file = chooseFile(this, request);
    if (file.isEmpty()) return;
    // The comparison ignores case, so "卷.PDF" is kept, "卷" becomes "卷.pdf" and "卷.txt" becomes
    // "卷.txt.pdf".
    if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".pdf");
    // Kept until laidOut() starts the save.
    m_pdfFile = file;
    start(Task::Pdf);
}

void PrintWindow::preview() { start(Task::Preview); }

void PrintWindow::printSet() { start(Task::Print); }

void PrintWindow::start(Task task) {
    if (m_set.isEmpty()) {
        showInfo(kEmptySet, this);
        return;
    }
    // Checked before any work starts, so no document is laid out that could not hold Chinese text.
    if (!canPrintChinese(printFontIn(base::appFolder()))) {
        showInfo(noChineseFontMessage(), this);
        return;
    }
    // Any earlier job is abandoned first, because only one PrintPages is tracked at a time.
    cancel();
    m_task = task;
    // Owned by m_pages until finish or cancel releases it, or a preview or print dialog takes it
    // over.
    m_pages = std::make_unique<PrintPages>();
    m_clock.start();
    setBusy(true);
    // A total of 0 shows the label alone and puts the bar in its busy state.
    showProgress(QStringLiteral("正在排版…"), 0, 0);
    // The raw pointer tells whether the same job is still running when the timer fires. A job that
    // ends or is replaced within kProgressDelayMs never shows the row.
    QTimer::singleShot(kProgressDelayMs, this, [this, pages = m_pages.get()] {
        if (m_pages.get() == pages && m_task != Task::None) {
            for (QWidget* w : {static_cast<QWidget*>(m_progressLabel), static_cast<QWidget*>(m_progress),
                               static_cast<QWidget*>(m_cancel)})
                w->show();
        }
    });
    connect(m_pages.get(), &PrintPages::progress, this,
            [this](int done, int total) { showProgress(QStringLiteral("正在排版…"), done, total); });
    connect(m_pages.get(), &PrintPages::failed, this, [this](const QString& reason) {
        qCWarning(lcPrint) << "print document failed:" << reason;
        // Read before finish(), which releases m_pages.
        const bool late = m_pages && m_pages->timedOut();
        finish();
        showInfo(late ? PrintPages::timeoutMessage() : QStringLiteral("排版失败，未能生成打印内容。"), this);
    });
    connect(m_pages.get(), &PrintPages::ready, this, [this] { guarded(lcPrint(), this, [this] { laidOut(); }); });
    connect(m_pages.get(), &PrintPages::pdfSaved, this, [this](const QString& file, bool ok) {
        const bool late = m_pages && m_pages->timedOut();
        // A PDF the engine is still writing past its time goes with the document once the engine is done.
        if (late && m_pages) {
            m_task = Task::None;
            m_pages.release()->abandon();
            setBusy(false);
        } else {
            finish();
        }
        if (ok) {
            emit pdfExported(file);
            showInfo(QStringLiteral("已导出 PDF：%1").arg(QDir::toNativeSeparators(file)), this);
        } else if (late) {
            showInfo(QStringLiteral("PDF 导出超时，未能生成文件。请减少一次导出的题目（例如按章节分别导出）后再试。"),
                     this);
        } else {
            showInfo(QStringLiteral("PDF 导出失败：无法写入文件 %1").arg(QDir::toNativeSeparators(file)), this);
        }
    });
    // Every result arrives through the signals connected above, so the connections have to be made
    // before the load.
    m_pages->load(document());
}

void PrintWindow::laidOut() {
    switch (m_task) {
        case Task::Pdf:
            // The pages stay in m_pages; the pdfSaved handler in start() ends the job.
            showProgress(QStringLiteral("正在生成 PDF…"), 0, 0);
            m_pages->savePdf(m_pdfFile);
            return;
        case Task::Preview: {
            // The window owns the printer, because the dialogs only borrow the pointer. A later
            // preview or print replaces it.
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            m_printer->setDocName(m_set.name);
            auto* dialog = new QPrintPreviewDialog(m_printer.get(), this);
            dialog->setObjectName(QStringLiteral("TFrm_PrintPreview"));
            dialog->setWindowTitle(QStringLiteral("打印预览 - ") + m_set.name);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->resize(900, 1000);
            // The laid-out pages move to the dialog, which repaints through paintRequested as
            // often as it needs and deletes them when it closes. finish() then finds m_pages empty
            // and only resets the state.
            PrintPages* pages = m_pages.release();
            pages->setParent(dialog);
            connect(dialog, &QPrintPreviewDialog::paintRequested, pages,
                    [pages](QPrinter* printer) { pages->printOn(printer); });
            m_preview = dialog;
            finish();
            // open() returns at once, so the window is no longer busy while the preview is shown.
            dialog->open();
            return;
        }
        case Task::Print: {
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            m_printer->setDocName(m_set.name);
            auto* dialog = new QPrintDialog(m_printer.get(), this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            PrintPages* pages = m_pages.release();
            pages->setParent(dialog);
            // Nothing is printed until the dialog is accepted; printOn blocks until the engine is
            // done.
            connect(dialog, qOverload<>(&QDialog::accepted), pages, [this, pages] {
                if (!pages->printOn(m_printer.get())) showInfo(QStringLiteral("打印失败。"), this);
            });
            finish();
            dialog->open();
            return;
        }
        // No task is under way, so nothing happens.
        case Task::None:
            return;
    }
}

void PrintWindow::cancel() {
    m_task = Task::None;
    // abandon() rather than deleteLater(), so a PDF still being written is finished by the engine
    // and its .part file removed.
    if (m_pages) m_pages.release()->abandon();
    setBusy(false);
}

void PrintWindow::finish() {
    m_task = Task::None;
    // For ends where the engine no longer holds a file, so the object can simply be deleted.
    if (m_pages) m_pages.release()->deleteLater();
    setBusy(false);
}

void PrintWindow::setBusy(bool busy) {
    // Only the controls are re-enabled here; the progress row is shown by start()'s timer, never
    // by this method.
    for (QPushButton* b : {m_previewButton, m_printButton, m_pdfButton}) b->setEnabled(!busy);
    m_inline->setEnabled(!busy);
    m_atEnd->setEnabled(!busy);
    if (!busy) {
        for (QWidget* w : {static_cast<QWidget*>(m_progressLabel), static_cast<QWidget*>(m_progress),
                           static_cast<QWidget*>(m_cancel)})
            w->hide();
    }
}

void PrintWindow::showProgress(const QString& text, int done, int total) {
    // Example: ("正在排版…", 3, 10) shows "正在排版… 3/10" with the bar at 3 of 10; a total of 0 gives a
    // busy bar with the text alone.
    m_progressLabel->setText(total > 0 ? QStringLiteral("%1 %2/%3").arg(text).arg(done).arg(total) : text);
    m_progress->setRange(0, total);
    m_progress->setValue(done);
}

}  // namespace examora::ui
