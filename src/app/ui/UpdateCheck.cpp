#include "UpdateCheck.h"

#include "app/AppLogging.h"
#include "base/ErrorTrace.h"
#include "base/ui/Launcher.h"
#include "base/ui/MessageBox.h"
#include "base/AppFolder.h"
#include "base/NetworkState.h"
#include "app/ReleaseCheck.h"
#include "base/ShellConfig.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTimer>

namespace examora::ui {

UpdateCheck::UpdateCheck(const QString& appFolder, QWidget* owner)
    : QObject(owner), m_appFolder(appFolder), m_owner(owner), m_timer2(new QTimer(this)),
      m_timeoutMs(FileDownload::kDefaultTimeoutMs) {
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(1000);
    m_timer2->setSingleShot(true);
    connect(m_timer2, &QTimer::timeout, this, &UpdateCheck::timer2Timer);
}

QString UpdateCheck::updaterPath() const { return appPath(m_appFolder, config::updaterFileName()); }

void UpdateCheck::timer2Timer() {
    m_timer2->stop();
    if (!m_net) {
        m_net = new QNetworkAccessManager(this);
        m_net->setProxy(QNetworkProxy::NoProxy);
    }
    const QUrl url(m_updateUrl);
    if (!url.isValid() || url.isEmpty()) {
        emit automaticCheckFinished(false);
        return;
    }
    // In the background: the window stays responsive, and the time limit ends a server that never answers.
    FileDownload::start(
        m_net, url, appPath(m_appFolder, QStringLiteral("tmp.ini")),
        [this](bool ok) {
            if (ok) compareFetched();
            else emit automaticCheckFinished(false);
        },
        m_timeoutMs);
}

void UpdateCheck::compareFetched() {
    bool offered = false;
    try {
        const QString remote = readReleaseDate(appPath(m_appFolder, QStringLiteral("tmp.ini")));
        const QString local = readReleaseDate(appPath(m_appFolder, QStringLiteral("predate.ini")));
        if (isNewerRelease(remote, local)) {
            offered = true;
            showSystemMessage(m_owner, QStringLiteral("软件需要更新"), QStringLiteral("信息"));
            startUpdater();
        }
    } catch (const std::exception& e) {
        // The automatic check ends without a word to the user.
        logCaught(lcApp(), QStringLiteral("automatic update check"), e);
    }
    emit automaticCheckFinished(offered);
}

void UpdateCheck::manualCheck() {
    if (!networkAvailable()) {
        showInfo(QStringLiteral("请检查网络连接"));
        return;
    }
    const QString fetched = appPath(m_appFolder, QStringLiteral("tmp.ini"));
    const QString remote = readReleaseDate(fetched);
    const QString local = readReleaseDate(appPath(m_appFolder, QStringLiteral("predate.ini")));
    if (!QFileInfo::exists(fetched)) {
        showInfo(QStringLiteral("已经是最新版本"));
        return;
    }
    if (isNewerRelease(remote, local)) {
        showInfo(QStringLiteral("软件需要更新"));
        startUpdater();
    } else {
        showInfo(QStringLiteral("已经是最新版本"));
    }
}

void UpdateCheck::startUpdater() { launcher().startProgram(updaterPath()); }

}  // namespace examora::ui
