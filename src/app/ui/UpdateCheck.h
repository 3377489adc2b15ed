#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QTimer;
class QWidget;

namespace examora::ui {

// The release check of the main window: once, one second after the window is shown, the marker is fetched
// in the background and a newer release is announced and its updater started; the toolbar button compares
// the markers on disk again.
class UpdateCheck final : public QObject {
    Q_OBJECT
public:
    UpdateCheck(const QString& appFolder, QWidget* owner);

    void setUpdateUrl(const QString& url) { m_updateUrl = url; }
    QString updateUrl() const { return m_updateUrl; }
    // The time limit of the fetch (tests shorten it).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    QTimer* timer() const { return m_delay; }

    // The automatic check, at most once.
    void automaticCheck();
    // The toolbar's manual check (no fetch).
    void manualCheck();

    QString updaterPath() const;
    // Where the automatic check writes the release marker it fetched.
    QString fetchedMarkerPath() const;

signals:
    // The automatic check has ended; `offered` tells whether a newer release was announced.
    void automaticCheckFinished(bool offered);

private:
    void compareFetched();
    void startUpdater();

    QString m_appFolder;
    QWidget* m_owner;
    QString m_updateUrl;
    QTimer* m_delay;
    QNetworkAccessManager* m_net = nullptr;
    int m_timeoutMs;
};

}  // namespace examora::ui
