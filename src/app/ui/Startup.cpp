#include "Startup.h"

#include "ErrorReport.h"
#include "MainWindow.h"
#include "SplashWindow.h"
#include "store/DataModule.h"

#include <QApplication>

namespace examora::ui {

namespace {
// Windows whose own behaviour comes later; they exist from start-up so that their fields live for the run.
const char* const kLaterWindows[] = {
    "TFrm_PeopleMachineLogin", "TFrm_PeopleMachineType", "TFrm_data_bak", "TFrm_data_huiF",
    "TFrm_Problem_Search",     "TFrm_Knowledge",         "TFrm_Feedback", "TFrm_SetDate",
    "TFrm_Problem",
};
}  // namespace

Startup::Startup(const QString& appFolder) : m_appFolder(appFolder) {}

Startup::~Startup() {
    m_windows.clear();
    m_main.reset();
    m_splash.reset();
    m_data.reset();
}

void Startup::createAll() {
    m_splash = std::make_unique<SplashWindow>(m_appFolder);
    m_order << m_splash->objectName();

    m_data = std::make_unique<DataModule>(m_appFolder);
    m_main = std::make_unique<MainWindow>(m_appFolder, *m_data);
    m_order << m_main->objectName();

    // A bank that cannot be opened is reported; start-up goes on with the connection closed.
    m_order << QStringLiteral("Dm_Sqlite");
    guarded([&] { m_data->create(); });

    for (const char* name : kLaterWindows) {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(QString::fromLatin1(name));
        m_order << w->objectName();
        m_windows.push_back(std::move(w));
    }

    m_splash->setMainWindow(m_main.get());
    QObject::connect(m_main.get(), &MainWindow::closed, m_splash.get(), [this] {
        m_splash->close();
        QApplication::quit();
    });
}

void Startup::showSplash() { m_splash->show(); }

QWidget* Startup::window(const QString& objectName) const {
    if (m_splash && m_splash->objectName() == objectName) return m_splash.get();
    if (m_main && m_main->objectName() == objectName) return m_main.get();
    for (const auto& w : m_windows)
        if (w->objectName() == objectName) return w.get();
    return nullptr;
}

}  // namespace examora::ui
