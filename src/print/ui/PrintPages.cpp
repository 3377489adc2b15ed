/*
 * Turns an HTML print document into paged output with an off-screen web view: a PDF file, or pages
 * drawn on a printer. load() writes the document into a private temporary folder and cuts out the
 * layout script, which then runs in a separate script world once the page has loaded. That script
 * reports progress and readiness through the page title, and readiness is cross-checked with a
 * count the script leaves in its own world. A single-shot timer bounds layout and PDF writing, and
 * the flags m_pageCount, m_timedOut, m_saving and m_abandoned decide which late engine callbacks
 * still count. A lock file in each folder tells removePrintLeftovers which folders belong to a
 * running program.
 */
#include "PrintPages.h"

#include "browser/ui/PageProfile.h"
#include "print/PrintDocument.h"
#include "print/PrintLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLockFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

namespace examora::ui {

namespace {

// QTemporaryDir replaces the XXXXXX in the constructor's template, so every document folder starts
// with this prefix. removePrintLeftovers finds leftover folders by the prefix and checks the lock
// file named by kFolderLock inside each one.
const QString kFolderPrefix = QStringLiteral("examora-print-");
const QString kFolderLock = QStringLiteral("in-use.lock");

// A profile of its own: pages laid out for paper run no script of their own, load nothing from the network and
// read no file by script.
QWebEngineProfile* printProfile() {
    // Built once, on the first call, and parented to the application, so it lasts as long as the
    // application does; every PrintPages view and page shares it.
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        p->setUrlRequestInterceptor(new browser::RemoteRequestBlocker(p));
        // The page's own world runs nothing: not a script element, not a handler. The layout runs in a world apart.
        p->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        // The document's own font and pictures load from files; with no script of the page running, nothing else does.
        p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        // The page may not reach remote URLs, so everything it shows comes from local files.
        p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        // Background colours and images go on paper too; plugins are off, and a failed load shows
        // no engine error page.
        p->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
        p->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        p->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        return p;
    }();
    return profile;
}

// A page that goes nowhere but its own document.
class PrintWebPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    // The one URL the page may load. load() sets it before loading starts, and while it is empty
    // no navigation is accepted.
    QUrl document;

protected:
    // Refuses every link, redirect and subframe navigation; only the main frame loading exactly
    // `document` goes through.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return isMainFrame && url == document;
    }
};

// A4 portrait with zero margins for the PDF; PrintWindow gives its printers the same layout, so
// PDF and paper pages match.
QPageLayout a4() { return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()); }

}  // namespace

void removePrintLeftovers() {
    const QDir temp(QDir::tempPath());
    for (const QString& name : temp.entryList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir folder(temp.filePath(name));
        QLockFile lock(folder.filePath(kFolderLock));
        // Held by a program that is still running: its document.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0)) continue;
        // Getting the lock proves no running program owns the folder; it is released again before
        // the folder and its lock file are removed.
        lock.unlock();
        if (folder.removeRecursively()) qCInfo(lcPrint) << "removed a print document left behind:" << name;
    }
}

// m_folder is declared before m_folderLock, so the folder exists before the lock is made in it.
// The lock is held for the object's whole life. If the folder could not be created there is no
// lock, and load() reports the failure.
PrintPages::PrintPages(QObject* parent)
    : QObject(parent), m_folder(QDir(QDir::tempPath()).filePath(kFolderPrefix + QStringLiteral("XXXXXX"))) {
    if (m_folder.isValid()) {
        m_folderLock = std::make_unique<QLockFile>(QDir(m_folder.path()).filePath(kFolderLock));
        m_folderLock->setStaleLockTime(0);
        m_folderLock->tryLock(0);
    }
    // The page is made on the shared profile and belongs to the view, which has no parent; the
    // destructor deletes it by hand.
    m_view = new QWebEngineView(printProfile());
    m_view->setPage(new PrintWebPage(printProfile(), m_view));
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    // The view is never shown, but it gets a real size so the engine has a viewport to lay out in.
    m_view->resize(800, 1130);
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &PrintPages::onLimit);
    QWebEnginePage* page = m_view->page();
    connect(page, &QWebEnginePage::titleChanged, this, &PrintPages::onTitle);
    // A load that ends after readiness or after the timeout is ignored. Otherwise the layout
    // script runs in ApplicationWorld, which the profile's disabled JavaScript does not stop,
    // because that setting only covers the page's main world.
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (m_pageCount || m_timedOut) return;
        if (!ok) {
            m_limit.stop();
            emit failed(QStringLiteral("the document did not load"));
            return;
        }
        m_view->page()->runJavaScript(m_layoutScript, QWebEngineScript::ApplicationWorld);
    });
    connect(page, &QWebEnginePage::pdfPrintingFinished, this, [this](const QString& file, bool ok) {
        // The engine reports every PDF it writes; only the .part file started by savePdf counts
        // here.
        if (file != m_target + QStringLiteral(".part")) return;
        m_saving = false;
        // After a timeout the caller was already told, and after abandon nobody listens, so the
        // partial file is just removed. An abandoned object was waiting for this moment and
        // deletes itself now.
        if (m_abandoned || m_timedOut) {
            QFile::remove(file);
            if (m_abandoned) deleteLater();
            return;
        }
        m_limit.stop();
        // A success report with an empty file still counts as a failure. The old target is removed
        // first because QFile::rename does not overwrite an existing file.
        bool done = ok && QFileInfo(file).size() > 0;
        if (done) {
            QFile::remove(m_target);
            done = QFile::rename(file, m_target);
            // The engine writes its files for the owner only; a PDF is a document to pass on.
            if (done)
                QFile::setPermissions(m_target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        // A failed save leaves no .part file, and pdfSaved still names the target path.
        if (!done) QFile::remove(file);
        if (!done) qCWarning(lcPrint) << "PDF not written:" << m_target;
        emit pdfSaved(m_target, done);
    });
}

// Removes the .part file of a save cut short. The view, and with it the engine's hold on the
// files, goes before the lock is released. Then the QTemporaryDir member removes the folder with
// print.html as members are destroyed.
PrintPages::~PrintPages() {
    if (!m_target.isEmpty()) QFile::remove(m_target + QStringLiteral(".part"));
    delete m_view;
    if (m_folderLock) m_folderLock->unlock();
}

QString PrintPages::timeoutMessage() {
    return QStringLiteral("排版超时，未能生成打印内容。请减少一次打印的题目（例如按章节分别打印）后再试。");
}

void PrintPages::startLimit(int baseMs) {
    // Example: baseMs 60000, a 2 MB document and scale 1 give 60000 + 2 × 60000 = 180000 ms; with
    // scale 0.01 that becomes 1800 ms.
    const double ms =
        (baseMs + static_cast<double>(m_documentBytes) * kLimitMsPerMegabyte / (1024 * 1024)) * m_limitScale;
    // Capped at one hour, which also keeps the value inside int range.
    m_limit.start(static_cast<int>(std::min(ms, 3600000.0)));
}

void PrintPages::onLimit() {
    m_timedOut = true;
    qCWarning(lcPrint) << (m_saving ? "PDF not written in time:" : "print layout did not finish in time:")
                       << m_limit.interval() << "ms";
    if (m_saving) {
        // The engine still has the file; it goes once the engine lets it go.
        emit pdfSaved(m_target, false);
        return;
    }
    // Stops the load. Because m_timedOut is now set, loadFinished and onTitle ignore anything that
    // comes later. The message counts whole seconds, so 60000 ms reads "60 s".
    m_view->page()->triggerAction(QWebEnginePage::Stop);
    emit failed(QStringLiteral("layout did not finish within %1 s").arg(m_limit.interval() / 1000));
}

void PrintPages::onTitle(const QString& title) {
    if (m_timedOut || m_pageCount) return;
    if (title.startsWith(QLatin1String(print::kPrintReadyTitle))) {
        // The rest of the title after the ready prefix is the page count; text that is not a
        // number gives 0, which the check below rejects.
        const int count = title.mid(static_cast<int>(qstrlen(print::kPrintReadyTitle))).toInt();
        // The title is the page's to change; the count the layout left in its own world is not.
        m_view->page()->runJavaScript(
            QStringLiteral("typeof window.examoraPrintPages === 'number' ? window.examoraPrintPages : 0"),
            QWebEngineScript::ApplicationWorld, [this, count, self = QPointer<PrintPages>(this)](const QVariant& v) {
                // Drops the answer when the object is gone, when the time limit has passed, when
                // readiness was already reported, or when the count is not positive or differs
                // from the count the script left in its own world.
                if (!self || m_timedOut || m_pageCount || count <= 0 || v.toInt() != count) return;
                m_limit.stop();
                m_pageCount = count;
                // Told from the event loop, not from within the engine's answer: a print started by a receiver runs
                // scripts of its own, which the engine does not answer while this answer is still being delivered.
                QMetaObject::invokeMethod(
                    this, [this] { emit ready(m_pageCount); }, Qt::QueuedConnection);
            });
    } else if (title.startsWith(QLatin1String(print::kPrintProgressTitle))) {
        const QStringList parts =
            title.mid(static_cast<int>(qstrlen(print::kPrintProgressTitle))).split(QLatin1Char('/'));
        // A suffix such as "3/10" gives progress(3, 10); a suffix without exactly one slash is
        // ignored.
        if (parts.size() == 2) emit progress(parts[0].toInt(), parts[1].toInt());
    }
}

void PrintPages::load(const QString& html) {
    m_pageCount = 0;
    m_timedOut = false;
    // The layout script is the document's last element; the page itself never runs it.
    const QString open = QLatin1String(print::kLayoutScriptOpen);
    // Searching from the end finds the marker the document ends with, even when the same text
    // appears earlier in it.
    const qsizetype at = html.lastIndexOf(open);
    // If the marker or its closing tag is missing, the document is written whole and
    // m_layoutScript keeps its previous value.
    const qsizetype close = at < 0 ? -1 : html.indexOf(QLatin1String("</script>"), at);
    QString document = html;
    if (close > at) {
        m_layoutScript = html.mid(at + open.size(), close - at - open.size());
        // 9 is the length of "</script>", so everything from the marker through the closing tag
        // leaves the written document.
        document.remove(at, close + 9 - at);
    }
    const QString file = m_folder.filePath(QStringLiteral("print.html"));
    QFile out(file);
    const QByteArray bytes = document.toUtf8();
    // The UTF-8 size of the written file sets the time limit in startLimit.
    m_documentBytes = bytes.size();
    if (!m_folder.isValid() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) < 0) {
        // The failure is delivered from the event loop. writePdfAndWait calls load before its loop
        // runs, and a signal emitted at once would quit a loop that had not yet started.
        QTimer::singleShot(0, this, [this] { emit failed(QStringLiteral("the document could not be written")); });
        return;
    }
    out.close();
    const QUrl url = QUrl::fromLocalFile(file);
    // Set before loading, so acceptNavigationRequest lets this URL through.
    static_cast<PrintWebPage*>(m_view->page())->document = url;
    startLimit(kLayoutLimitMs);
    m_view->page()->load(url);
}

void PrintPages::abandon() {
    // Cuts every connection from this object's signals, so no receiver hears from it again. The
    // engine's connections to this object stay, so the PDF handler can still finish and delete it.
    disconnect(this, nullptr, nullptr, nullptr);
    m_abandoned = true;
    m_limit.stop();
    if (!m_saving) deleteLater();
}

void PrintPages::savePdf(const QString& filePath) {
    // m_target is kept for the PDF handler and for the destructor's cleanup of the .part file.
    m_target = filePath;
    m_saving = true;
    startLimit(kPdfLimitMs);
    m_view->page()->printToPdf(filePath + QStringLiteral(".part"), a4());
}

bool PrintPages::printOn(QPrinter* printer) {
    // Blocks in a nested event loop until the engine reports the end of printing. The preview's
    // paintRequested needs the pages drawn by the time this call returns.
    QEventLoop loop;
    bool result = false;
    auto c = connect(m_view, &QWebEngineView::printFinished, &loop, [&](bool ok) {
        result = ok;
        loop.quit();
    });
    m_view->print(printer);
    loop.exec();
    disconnect(c);
    return result;
}

QString printFontIn(const QString& folder) {
    const QString file = QDir(folder).filePath(QStringLiteral("fonts/DroidSansFallbackFull.ttf"));
    return QFileInfo::exists(file) ? file : QString();
}

bool canPrintChinese(const QString& fontFile) {
    // True when the bundled font file exists, or when the system lists any family for simplified
    // Chinese.
    return (!fontFile.isEmpty() && QFileInfo::exists(fontFile)) ||
           !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty();
}

QString noChineseFontMessage() {
    return QStringLiteral(
        "本机没有可用的中文字体，无法生成可检索文字的 PDF。请安装中文字体（如 Noto Sans CJK）后再试。");
}

// Uses a stack object and a local event loop. ready starts savePdf, and failed or pdfSaved ends
// the loop with an error text. When pdfSaved is false, timedOut() chooses between a timeout
// message and a cannot-write message.
QString writePdfAndWait(const QString& html, const QString& filePath) {
    PrintPages pages;
    QEventLoop loop;
    QString error;
    QObject::connect(&pages, &PrintPages::failed, &loop, [&](const QString& reason) {
        error = reason;
        loop.quit();
    });
    QObject::connect(&pages, &PrintPages::ready, &loop, [&] { pages.savePdf(filePath); });
    QObject::connect(&pages, &PrintPages::pdfSaved, &loop, [&](const QString&, bool ok) {
        if (!ok)
            error = pages.timedOut() ? QStringLiteral("the PDF was not written in time")
                                     : QStringLiteral("cannot write ") + QDir::toNativeSeparators(filePath);
        loop.quit();
    });
    pages.load(html);
    loop.exec();
    return error;
}

}  // namespace examora::ui
