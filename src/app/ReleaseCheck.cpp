/*
 * Checks for a newer release and fetches the release marker file. isNewerRelease compares date
 * texts ordinally, and readReleaseDate takes the date from the marker's INI section or falls back
 * to today. FileDownload::start issues a GET with redirects left unfollowed and wraps the reply in
 * a FileDownload parented to that reply. A single-shot timer aborts the reply at the limit. When
 * the reply finishes, finish writes a successful body atomically to the target, hands the outcome
 * to the callback, and schedules the reply, and with it the FileDownload, for deletion.
 */
#include "ReleaseCheck.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>

namespace examora::app {

bool isNewerRelease(const QString& remoteDate, const QString& localDate) {
    // For example, "2015-03-01" against "2015-02-28" differs first at index 6, where '3' is
    // greater than '2', so the remote release is newer.
    return QString::compare(remoteDate, localDate, Qt::CaseSensitive) > 0;
}

QString readReleaseDate(const QString& iniPath, const QDate& today) {
    const QString fallback = today.toString(QStringLiteral("yyyy-MM-dd"));
    // A missing file returns today's date without creating or reading any INI file.
    if (!QFileInfo(iniPath).isFile()) return fallback;
    QSettings ini(iniPath, QSettings::IniFormat);
    const QVariant v = ini.value(QStringLiteral("File1/Date"));
    return v.isValid() ? v.toString() : fallback;
}

FileDownload* FileDownload::start(QNetworkAccessManager* manager, const QUrl& url, const QString& target,
                                  std::function<void(bool)> done, int timeoutMs) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/html"));
    request.setRawHeader("Accept", "text/html, */*");
    // A moved marker is a failure, as the server is expected to answer at the one address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return new FileDownload(manager->get(request), target, std::move(done), timeoutMs);
}

FileDownload::FileDownload(QNetworkReply* reply, QString target, std::function<void(bool)> done, int timeoutMs)
    : QObject(reply), m_reply(reply), m_target(std::move(target)), m_done(std::move(done)), m_limit(new QTimer(this)) {
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        // Aborting makes the reply finish, so finish runs with m_timedOut set and reports failure.
        m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &FileDownload::finish);
    m_limit->start(timeoutMs);
}

void FileDownload::finish() {
    m_limit->stop();
    bool ok = false;
    // With no HTTP answer the attribute is invalid and reads as 0. Under manual redirects a 3xx
    // answer also falls outside 200 to 299.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!m_timedOut && m_reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        // The old marker stays whole until the new one is complete on disk.
        QSaveFile file(m_target);
        // QSaveFile replaces the target only on commit, and an uncommitted save file is discarded,
        // so a failed write leaves the old marker.
        ok = file.open(QIODevice::WriteOnly) && file.write(m_reply->readAll()) >= 0 && file.commit();
    }
    // Moving the callback out empties m_done, so it cannot run a second time. The reply is only
    // scheduled for deletion, so this object is still alive while done runs.
    auto done = std::move(m_done);
    m_reply->deleteLater();
    if (done) done(ok);
}

}  // namespace examora::app
