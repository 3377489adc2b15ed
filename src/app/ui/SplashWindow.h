#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace examora::ui {

// The start picture: shown for 2.5 s counted from its creation, then it hands over to the main window and
// stays hidden until the main window closes, when it closes too and the program ends.
class SplashWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 523;
    static constexpr int kHeight = 285;
    static constexpr int kHandOverMs = 2500;

    explicit SplashWindow(const QString& appFolder, QWidget* parent = nullptr);

    // The window shown when the splash time is over.
    void setMainWindow(QWidget* mainWindow) { m_main = mainWindow; }
    bool pictureLoaded() const { return m_loaded; }
    QPoint placement(const QRect& screen) const;

signals:
    void handedOver();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void handOver();

    QLabel* m_picture;
    QTimer* m_handOverTimer;
    QWidget* m_main = nullptr;
    bool m_loaded = false;
};

}  // namespace examora::ui
