#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace examora::app {

// The fetched release is newer when its date text is greater by ordinal comparison (code unit by code unit,
// the longer text greater when one is a prefix of the other); for "yyyy-mm-dd" that is the calendar order.
bool isNewerRelease(const QString& remoteDate, const QString& localDate);

// Section "File1", key "Date" of a release marker; `today` as "yyyy-MM-dd" when the file or key is missing.
QString readReleaseDate(const QString& iniPath, const QDate& today = QDate::currentDate());

// Fetches an address into a file without blocking the caller: the whole body of a 2xx answer replaces the
// target; anything else (no connection, an error status, a redirect, the time limit, a write error) leaves
// the target as it was. `done` runs once, on the thread of the manager, with the outcome.
class FileDownload final : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 10000;

    static FileDownload* start(QNetworkAccessManager* manager, const QUrl& url, const QString& target,
                               std::function<void(bool)> done, int timeoutMs = kDefaultTimeoutMs);

private:
    FileDownload(QNetworkReply* reply, QString target, std::function<void(bool)> done, int timeoutMs);
    void finish();

    QNetworkReply* m_reply;
    QString m_target;
    std::function<void(bool)> m_done;
    QTimer* m_limit;
    bool m_timedOut = false;
};

}  // namespace examora::app
