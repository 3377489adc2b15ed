/*
 * Checks for a newer release in two ways. A one-second single-shot timer starts the automatic
 * check, which downloads the remote release marker into the data folder and then compares its date
 * with the installed predate.ini. The manual check compares the marker files already on disk
 * without downloading. When the remote date is newer, either path tells the user and launches the
 * updater.
 */
#include "UpdateCheck.h"

#include "app/AppLogging.h"
#include "app/ReleaseCheck.h"
#include "base/AppFolder.h"
#include "base/DataFolder.h"
#include "base/ErrorTrace.h"
#include "base/NetworkState.h"
#include "base/ShellConfig.h"
#include "base/ui/Launcher.h"
#include "base/ui/MessageBox.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTimer>

namespace examora::ui {

UpdateCheck::UpdateCheck(const QString& appFolder, QWidget* owner)
    : QObject(owner),
      m_appFolder(appFolder),
      m_owner(owner),
      m_delay(new QTimer(this)),
      m_timeoutMs(app::FileDownload::kDefaultTimeoutMs) {
    m_delay->setObjectName(QStringLiteral("Timer2"));
    // The one-second interval is counted from when the timer is started; single-shot means each
    // start runs the check at most once.
    m_delay->setInterval(1000);
    m_delay->setSingleShot(true);
    connect(m_delay, &QTimer::timeout, this, &UpdateCheck::automaticCheck);
}

QString UpdateCheck::updaterPath() const { return base::appPath(m_appFolder, base::updaterFileName()); }

// The fetched marker is written, so it lies in the data folder; the installed release's date ships beside the
// program and is read there.
QString UpdateCheck::fetchedMarkerPath() const {
    return base::appPath(base::dataFolderFor(m_appFolder), QStringLiteral("tmp.ini"));
}

void UpdateCheck::automaticCheck() {
    // Stopped first so that a direct call does not also run a second time when a pending timeout
    // fires.
    m_delay->stop();
    // The network manager is created on the first check and reused after that; NoProxy makes the
    // request go straight to the server.
    if (!m_net) {
        m_net = new QNetworkAccessManager(this);
        m_net->setProxy(QNetworkProxy::NoProxy);
    }
    const QUrl url(m_updateUrl);
    // A malformed or empty address ends the check at once with no offer, before anything is
    // downloaded.
    if (!url.isValid() || url.isEmpty()) {
        emit automaticCheckFinished(false);
        return;
    }
    // In the background: the window stays responsive, and the time limit ends a server that never answers.
    app::FileDownload::start(
        m_net, url, fetchedMarkerPath(),
        [this](bool ok) {
            // A failed or timed-out download reports no offer; only a completed download goes on
            // to the date comparison.
            if (ok)
                compareFetched();
            else
                emit automaticCheckFinished(false);
        },
        m_timeoutMs);
}

void UpdateCheck::compareFetched() {
    bool offered = false;
    try {
        const QString remote = app::readReleaseDate(fetchedMarkerPath());
        const QString local = app::readReleaseDate(base::appPath(m_appFolder, QStringLiteral("predate.ini")));
        if (app::isNewerRelease(remote, local)) {
            offered = true;
            showSystemMessage(m_owner, QStringLiteral("软件需要更新"), QStringLiteral("信息"));
            startUpdater();
        }
    } catch (const std::exception& e) {
        // The automatic check ends without a word to the user.
        base::logCaught(lcApp(), QStringLiteral("automatic update check"), e);
    }
    // Emitted on every path, including after a caught error, so a listener always learns that the
    // check has ended.
    emit automaticCheckFinished(offered);
}

void UpdateCheck::manualCheck() {
    if (!base::networkAvailable()) {
        showInfo(QStringLiteral("请检查网络连接"));
        return;
    }
    const QString fetched = fetchedMarkerPath();
    const QString remote = app::readReleaseDate(fetched);
    const QString local = app::readReleaseDate(base::appPath(m_appFolder, QStringLiteral("predate.ini")));
    // With no marker left by an earlier automatic check there is nothing to compare, so the
    // installed release counts as current.
    if (!QFileInfo::exists(fetched)) {
        showInfo(QStringLiteral("已经是最新版本"));
        return;
    }
    if (app::isNewerRelease(remote, local)) {
        showInfo(QStringLiteral("软件需要更新"));
        startUpdater();
    } else {
        showInfo(QStringLiteral("已经是最新版本"));
    }
}

void UpdateCheck::startUpdater() { launcher().startProgram(updaterPath()); }

}  // namespace examora::ui
