#pragma once

#include <QObject>

namespace examora::ui {

// Installed on the application: right mouse button presses, releases and double clicks, and the context menu
// requests they would cause, never reach a window of the program, the HTML views included.
class RightClickFilter final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static void installOnce();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace examora::ui
