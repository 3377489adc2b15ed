#include "SplashWindow.h"

#include "base/AppFolder.h"
#include "base/Log.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>

namespace examora::ui {

SplashWindow::SplashWindow(const QString& appFolder, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen),
      m_picture(new QLabel(this)),
      m_handOverTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("TfrmSplash"));
    setFixedSize(kWidth, kHeight);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setGeometry(0, 0, kWidth, kHeight);
    m_picture->setScaledContents(true);

    // Case matters on some file systems: the picture folder is spelled "Images" here.
    QImageReader reader(base::appPath(appFolder, QStringLiteral("Images/Splash.jpg")));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        try {
            base::writeLog(QStringLiteral("Load Image\\Splash.png failed!"));
        } catch (const base::LogError&) {
            // Nothing else can report it: the splash shows without its picture.
        }
    } else {
        m_picture->setPixmap(QPixmap::fromImage(picture));
        m_loaded = true;
    }

    // The timer runs from creation, so the time spent creating the other windows counts.
    m_handOverTimer->setObjectName(QStringLiteral("Timer1"));
    m_handOverTimer->setInterval(kHandOverMs);
    // A coarse timer may fire up to 5 % early; the hand-over is 2.5 s after creation.
    m_handOverTimer->setTimerType(Qt::PreciseTimer);
    connect(m_handOverTimer, &QTimer::timeout, this, &SplashWindow::handOver);
    m_handOverTimer->start();
}

QPoint SplashWindow::placement(const QRect& screen) const {
    return {screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2 - 60};
}

void SplashWindow::showEvent(QShowEvent* event) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(placement(screen->geometry()));
    QWidget::showEvent(event);
}

void SplashWindow::handOver() {
    m_handOverTimer->stop();
    hide();
    if (m_main) {
        m_main->show();
        m_main->raise();
        m_main->activateWindow();
    }
    emit handedOver();
}

}  // namespace examora::ui
