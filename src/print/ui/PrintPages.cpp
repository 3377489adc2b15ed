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
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace examora::ui {

namespace {

// A profile of its own: pages laid out for paper load from files, never from the network.
QWebEngineProfile* printProfile() {
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        p->setUrlRequestInterceptor(new browser::RemoteRequestBlocker(p));
        p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        p->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
        return p;
    }();
    return profile;
}

QPageLayout a4() { return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()); }

}  // namespace

PrintPages::PrintPages(QObject* parent) : QObject(parent) {
    m_view = new QWebEngineView(printProfile());
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->resize(800, 1130);
    QWebEnginePage* page = m_view->page();
    connect(page, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        if (title.startsWith(QLatin1String(print::kPrintReadyTitle))) {
            m_pageCount = title.mid(static_cast<int>(qstrlen(print::kPrintReadyTitle))).toInt();
            emit ready(m_pageCount);
        } else if (title.startsWith(QLatin1String(print::kPrintProgressTitle))) {
            const QStringList parts =
                title.mid(static_cast<int>(qstrlen(print::kPrintProgressTitle))).split(QLatin1Char('/'));
            if (parts.size() == 2) emit progress(parts[0].toInt(), parts[1].toInt());
        }
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok && !m_pageCount) emit failed(QStringLiteral("the document did not load"));
    });
    connect(page, &QWebEnginePage::pdfPrintingFinished, this, [this](const QString& file, bool ok) {
        if (file != m_target + QStringLiteral(".part")) return;
        m_saving = false;
        if (m_abandoned) {
            QFile::remove(file);
            deleteLater();
            return;
        }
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
        if (!done) QFile::remove(file);
        if (!done) qCWarning(lcPrint) << "PDF not written:" << m_target;
        emit pdfSaved(m_target, done);
    });
}

PrintPages::~PrintPages() {
    if (!m_target.isEmpty()) QFile::remove(m_target + QStringLiteral(".part"));
    delete m_view;
}

void PrintPages::load(const QString& html) {
    m_pageCount = 0;
    const QString file = m_folder.filePath(QStringLiteral("print.html"));
    QFile out(file);
    if (!m_folder.isValid() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(html.toUtf8()) < 0) {
        QTimer::singleShot(0, this, [this] { emit failed(QStringLiteral("the document could not be written")); });
        return;
    }
    out.close();
    m_view->page()->load(QUrl::fromLocalFile(file));
}

void PrintPages::abandon() {
    disconnect(this, nullptr, nullptr, nullptr);
    m_abandoned = true;
    if (!m_saving) deleteLater();
}

void PrintPages::savePdf(const QString& filePath) {
    m_target = filePath;
    m_saving = true;
    m_view->page()->printToPdf(filePath + QStringLiteral(".part"), a4());
}

bool PrintPages::printOn(QPrinter* printer) {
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
    return (!fontFile.isEmpty() && QFileInfo::exists(fontFile)) ||
           !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty();
}

QString noChineseFontMessage() {
    return QStringLiteral(
        "本机没有可用的中文字体，无法生成可检索文字的 PDF。请安装中文字体（如 Noto Sans CJK）后再试。");
}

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
        if (!ok) error = QStringLiteral("cannot write ") + QDir::toNativeSeparators(filePath);
        loop.quit();
    });
    pages.load(html);
    loop.exec();
    return error;
}

}  // namespace examora::ui
