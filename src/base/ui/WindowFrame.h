#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

class QLabel;

namespace examora::ui {

class PictureButton;
class WindowDrag;

// Minimises the whole program: every visible window goes to the task bar together.
void minimizeApplication();

// A drawn title bar: a picture stretched over it (painted, or a named picture label kept at the bar's size),
// pictures and a caption at fixed places, and picture buttons anchored to its right edge: each keeps its own
// width and the space to its right, however wide the bar is.
class TitleBar final : public QWidget {
    Q_OBJECT
public:
    TitleBar(const QString& name, int height, QWidget* parent);

    // The picture file painted stretched over the bar, under its children.
    void setPicture(const QString& file);
    // A picture label named `name` stretched over the whole bar, under its children.
    QLabel* addBackground(const QString& name, const QString& file);
    // A picture label at `where` (scaled to it).
    QLabel* addPicture(const QString& name, const QString& file, QRect where);
    // The caption at `where` (an invalid rectangle: placed by the window), never in the way of a drag.
    QLabel* addCaption(const QString& name, const QString& text, QRect where);
    // The top of the buttons (the same for all of them).
    void setButtonTop(int top);
    // A button after those added before, `spaceRight` pixels left of the next one (or of the bar's right edge).
    void addButton(PictureButton* button, int spaceRight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButtons();

    QPixmap m_picture;
    QVector<QLabel*> m_backgrounds;
    struct Anchored {
        PictureButton* button;
        int spaceRight;
    };
    QVector<Anchored> m_buttons;
    int m_buttonTop = 0;
};

// A status strip along the bottom of a window: panels of fixed widths from the left, the rest empty.
class StatusStrip final : public QWidget {
    Q_OBJECT
public:
    // `name` for the strip, `panelsName` for the panels' row (the panels are `panelsName`_Panel0, _Panel1 …).
    StatusStrip(const QString& name, const QString& panelsName, int height, const QVector<int>& widths,
                QWidget* parent);
    int panelCount() const { return m_panels.size(); }
    QLabel* panel(int index) const { return m_panels.value(index); }

private:
    QVector<QLabel*> m_panels;
};

// What the program's frameless windows and dialogs share: the drawn title bar with its window buttons, the
// status strip, dragging the window by either, resizing by its edges where it may be resized, and the maximise
// button whose picture tells the window's state. Owned by the window; the window places the bars in its own
// layout.
class WindowFrame final : public QObject {
    Q_OBJECT
public:
    enum class Button { Minimize, Maximize, Close };

    explicit WindowFrame(QWidget* window);

    // The title bar (a drag handle), created once.
    TitleBar* addTitleBar(const QString& name, int height);
    TitleBar* titleBar() const { return m_titleBar; }
    // A button of the title bar doing what its role says: minimise the program, maximise or restore the
    // window, close it (see setCloseAction).
    PictureButton* addButton(Button role, PictureButton* button, int spaceRight);
    // imgMin, imgMax and imgClose, 27 × 22, their pictures named after them in `imagesFolder` (.png), four
    // pixels below the bar's top, with `spaces` to their right.
    void addWindowButtons(const QString& imagesFolder, const int (&spaces)[3]);
    // One of those buttons alone (a dialog's close button), `spaceRight` pixels from what lies to its right.
    PictureButton* addWindowButton(Button role, const QString& imagesFolder, int spaceRight);
    PictureButton* button(Button role) const;

    // The status strip (a drag handle), created once.
    StatusStrip* addStatusStrip(const QString& name, const QString& panelsName, int height, const QVector<int>& widths);
    StatusStrip* statusStrip() const { return m_status; }

    // Another part of the window that drags it.
    void addDragBar(QWidget* bar);

    // The close button's action; the window's close() without one.
    void setCloseAction(std::function<void()> action) { m_close = std::move(action); }
    // Asked before the maximise button maximises; false keeps the window as it is.
    void setMaximizeGate(std::function<bool()> gate) { m_maximizeGate = std::move(gate); }
    // The files of the images folder the maximise button shows in the normal and the maximised state. Shown on
    // every change of state, also one made another way, and kept when the mouse has passed over the button.
    void setMaximizePictures(const QString& imagesFolder, const QString& normal, const QString& maximized);
    // Edges (and corners) that resize the window by the mouse.
    void setResizable(bool resizable);
    bool resizable() const { return !m_grips.isEmpty(); }

    // Maximises a normal window (when the gate lets it) or restores a maximised one.
    void toggleMaximized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMaximizeState();
    void placeGrips();

    QWidget* m_window;
    WindowDrag* m_drag;
    TitleBar* m_titleBar = nullptr;
    StatusStrip* m_status = nullptr;
    PictureButton* m_buttons[3] = {};
    std::function<void()> m_close;
    std::function<bool()> m_maximizeGate;
    QString m_images;
    QString m_normalPicture;
    QString m_maximizedPicture;
    bool m_shownMaximized = false;
    QVector<QWidget*> m_grips;
};

// The frame of a window of the program's own that has no drawn look of its own: a frameless window under the drawn
// title bar `barName` (the program's title picture, the window's title as its caption `captionName`), moved by the
// bar. A window gets the minimise, maximise and close buttons and is resized by its edges; a dialog gets the close
// button alone and keeps its size. The caption follows the window's title. Returns the area below the bar, which
// the window lays its content out in; a window given a size keeps it for that area.
enum class TitledKind { Window, Dialog };
QWidget* frameTitledWindow(QWidget* window, const QString& barName, const QString& captionName,
                           TitledKind kind = TitledKind::Window);
inline constexpr int kTitledWindowBarHeight = 34;

}  // namespace examora::ui
