/*
 * Builds the custom chrome of frameless windows. A WindowFrame owned by the window holds one
 * TitleBar, an optional StatusStrip, the minimise, maximise and close buttons and, when resizable,
 * eight EdgeGrip strips. The title bar and the status strip are handed to a WindowDrag, so
 * dragging them moves the window. The frame filters its window's events to re-place the grips and
 * keep the maximise picture in step with the window's state. The button methods put buttons on the
 * title bar, so addTitleBar comes first; frameTitledWindow assembles all of this above a client
 * widget.
 */
#include "WindowFrame.h"

#include "PictureButton.h"
#include "WindowChrome.h"
#include "base/AppFolder.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QWindow>

namespace examora::ui {

// Minimises every visible top-level window, not only the one whose button was pressed.
void minimizeApplication() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->isVisible()) w->showMinimized();
}

// ---- the title bar ----------------------------------------------------------------------------------------

TitleBar::TitleBar(const QString& name, int height, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setFixedHeight(height);
}

void TitleBar::setPicture(const QString& file) {
    // A null pixmap from a file that does not load is kept; paintEvent then draws only the styled
    // background.
    m_picture = QPixmap(file);
    update();
}

QLabel* TitleBar::addBackground(const QString& name, const QString& file) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(file));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label fills the bar now and again on every resize; mouse transparency lets presses reach
    // the bar so it still drags the window.
    label->setGeometry(rect());
    // Puts the background under the captions and buttons already on the bar.
    label->lower();
    m_backgrounds.push_back(label);
    return label;
}

QLabel* TitleBar::addPicture(const QString& name, const QString& file, QRect where) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(file));
    label->setGeometry(where);
    return label;
}

QLabel* TitleBar::addCaption(const QString& name, const QString& text, QRect where) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    // Without a place the label takes its text's size when first shown, as any label does.
    if (where.isValid()) label->setGeometry(where);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void TitleBar::setButtonTop(int top) {
    m_buttonTop = top;
    placeButtons();
}

void TitleBar::addButton(PictureButton* button, int spaceRight) {
    button->setParent(this);
    // Buttons are kept in the order added; placeButtons lays them out from the last one leftwards
    // from the right edge.
    m_buttons.push_back({button, spaceRight});
    placeButtons();
}

void TitleBar::placeButtons() {
    int right = width();
    for (auto it = m_buttons.crbegin(); it != m_buttons.crend(); ++it) {
        // For a bar 400 wide, 27-pixel buttons and spaces {0, 0, 4}: the last button lands at x =
        // 369, the one before at 342 and the first at 315.
        right -= it->spaceRight + it->button->width();
        it->button->move(right, m_buttonTop);
    }
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A background colour from the window's style sheet shows where the picture does not load.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
    // The picture is stretched over the whole bar, whatever its own size.
    if (!m_picture.isNull()) p.drawPixmap(rect(), m_picture);
}

void TitleBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Backgrounds keep the bar's full rectangle and the buttons stay anchored to the right edge.
    for (QLabel* back : std::as_const(m_backgrounds)) back->setGeometry(rect());
    placeButtons();
}

// ---- the status strip -------------------------------------------------------------------------------------

StatusStrip::StatusStrip(const QString& name, const QString& panelsName, int height, const QVector<int>& widths,
                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    setFixedHeight(height);
    // Lets a style sheet background paint on this plain QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QWidget(this);
    row->setObjectName(panelsName);
    // The strip drags the window, its panels included.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < widths.size(); ++i) {
        auto* panel = new QLabel(row);
        // Row "sb" gives panels "sb_Panel0", "sb_Panel1", and so on.
        panel->setObjectName(QStringLiteral("%1_Panel%2").arg(panelsName).arg(i));
        panel->setFixedWidth(widths[i]);
        panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(panel);
        m_panels.push_back(panel);
    }
    // The stretch takes the width left over, so the fixed-width panels stay packed to the left.
    layout->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(row);
}

// ---- resizing by the edges --------------------------------------------------------------------------------

namespace {

// Grips are four pixels deep along each edge and four by four at each corner.
constexpr int kGripThickness = 4;

// A thin strip along an edge or a corner of a resizable window: pressing it hands the window to the system's
// resize operation where there is one; elsewhere the window's edge follows the mouse.
class EdgeGrip final : public QWidget {
public:
    EdgeGrip(Qt::Edges edges, QWidget* window) : QWidget(window), m_edges(edges), m_window(window) {
        setObjectName(QStringLiteral("frameGrip"));
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        // Top-left and bottom-right corners resize along the falling diagonal; the other two
        // corners along the rising one.
        if (horizontal && vertical)
            setCursor(edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge)
                          ? Qt::SizeFDiagCursor
                          : Qt::SizeBDiagCursor);
        else
            setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }
    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (m_window->isMaximized() || m_following) return;
        QWindow* handle = m_window->windowHandle();
        // When the system resize starts, m_following stays false and the move handler does
        // nothing.
        m_following = !(handle && handle->startSystemResize(m_edges));
        m_start = event->globalPosition().toPoint();
        m_startGeometry = m_window->geometry();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        event->accept();
        if (!m_following) return;
        const QPoint d = event->globalPosition().toPoint() - m_start;
        QRect g = m_startGeometry;
        // The size below which an edge stops; at least 1×1, so a window with no minimum size still
        // cannot invert.
        const QSize least = m_window->minimumSize().expandedTo(QSize(1, 1));
        // Example: left at 100, right at 499, minimum width 200; dragging 350 to the right gives
        // min(450, 300) = 300, leaving a width of 200.
        if (m_edges & Qt::LeftEdge) g.setLeft(std::min(g.left() + d.x(), g.right() + 1 - least.width()));
        if (m_edges & Qt::RightEdge) g.setRight(std::max(g.right() + d.x(), g.left() + least.width() - 1));
        if (m_edges & Qt::TopEdge) g.setTop(std::min(g.top() + d.y(), g.bottom() + 1 - least.height()));
        if (m_edges & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + d.y(), g.top() + least.height() - 1));
        m_window->setGeometry(g);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // The edge keeps following until no button is held.
        if (event->buttons() == Qt::NoButton) m_following = false;
    }

private:
    Qt::Edges m_edges;
    QWidget* m_window;
    QPoint m_start;
    QRect m_startGeometry;
    bool m_following = false;
};

}  // namespace

// ---- the frame --------------------------------------------------------------------------------------------

WindowFrame::WindowFrame(QWidget* window) : QObject(window), m_window(window), m_drag(new WindowDrag(window)) {
    // The window's own events drive the grips and the maximise picture; see eventFilter.
    window->installEventFilter(this);
}

TitleBar* WindowFrame::addTitleBar(const QString& name, int height) {
    Q_ASSERT(!m_titleBar);
    m_titleBar = new TitleBar(name, height, m_window);
    m_drag->addBar(m_titleBar);
    return m_titleBar;
}

PictureButton* WindowFrame::addButton(Button role, PictureButton* button, int spaceRight) {
    m_titleBar->addButton(button, spaceRight);
    // m_buttons is indexed by the role's value, so button() and showMaximizeState find it; adding
    // a role twice keeps the later button.
    m_buttons[static_cast<int>(role)] = button;
    switch (role) {
        case Button::Minimize:
            connect(button, &PictureButton::clicked, this, &minimizeApplication);
            break;
        case Button::Maximize:
            connect(button, &PictureButton::clicked, this, &WindowFrame::toggleMaximized);
            break;
        case Button::Close:
            // When m_close is set it runs in place of closing the window.
            connect(button, &PictureButton::clicked, this, [this] {
                if (m_close)
                    m_close();
                else
                    m_window->close();
            });
            break;
    }
    return button;
}

void WindowFrame::addWindowButtons(const QString& imagesFolder, const int (&spaces)[3]) {
    const Button roles[] = {Button::Minimize, Button::Maximize, Button::Close};
    // Added in this order, so the close button ends up rightmost, because placeButtons lays out
    // from the last one.
    for (int i = 0; i < 3; ++i) addWindowButton(roles[i], imagesFolder, spaces[i]);
}

PictureButton* WindowFrame::addWindowButton(Button role, const QString& imagesFolder, int spaceRight) {
    // The object name picks the pictures: a button named imgClose shows imgClose_1.png,
    // imgClose_2.jpg on hover and imgClose_3.jpg when pressed.
    static const char* const names[] = {"imgMin", "imgMax", "imgClose"};
    // Every window button sits four pixels below the bar's top; addButton then places it
    // horizontally.
    m_titleBar->setButtonTop(4);
    auto* button = new PictureButton(QString::fromLatin1(names[static_cast<int>(role)]), m_titleBar);
    button->resize(27, 22);
    button->setNamedPictures(imagesFolder, QStringLiteral(".png"));
    return addButton(role, button, spaceRight);
}

PictureButton* WindowFrame::button(Button role) const { return m_buttons[static_cast<int>(role)]; }

StatusStrip* WindowFrame::addStatusStrip(const QString& name, const QString& panelsName, int height,
                                         const QVector<int>& widths) {
    Q_ASSERT(!m_status);
    m_status = new StatusStrip(name, panelsName, height, widths, m_window);
    m_drag->addBar(m_status);
    return m_status;
}

void WindowFrame::addDragBar(QWidget* bar) { m_drag->addBar(bar); }

void WindowFrame::setMaximizePictures(const QString& imagesFolder, const QString& normal, const QString& maximized) {
    m_images = imagesFolder;
    m_normalPicture = normal;
    m_maximizedPicture = maximized;
}

void WindowFrame::toggleMaximized() {
    if (m_window->isMaximized()) {
        m_window->showNormal();
    } else {
        // A gate returning false keeps the window unmaximised; restoring is never gated.
        if (m_maximizeGate && !m_maximizeGate()) return;
        m_window->showMaximized();
    }
    // eventFilter calls this again on the state change; the check against m_shownMaximized makes
    // that second call do nothing.
    showMaximizeState();
}

// The maximise button shows the window's state, also once the mouse has been over it, and also when the state
// changed some other way.
void WindowFrame::showMaximizeState() {
    PictureButton* button = m_buttons[static_cast<int>(Button::Maximize)];
    const bool maximized = m_window->isMaximized();
    // Does nothing until setMaximizePictures has been called, and reloads only when the state
    // differs from the one last shown.
    if (!button || m_maximizedPicture.isEmpty() || maximized == m_shownMaximized) return;
    m_shownMaximized = maximized;
    // The leave picture keeps the maximised look after the mouse leaves; an empty one gives the
    // button its own named picture back.
    button->setLeavePicture(maximized ? m_maximizedPicture : QString());
    button->loadNamedFile(maximized ? m_maximizedPicture : m_normalPicture);
}

void WindowFrame::setResizable(bool resizable) {
    // A repeated call with the current setting changes nothing, so grips are never doubled.
    if (resizable == this->resizable()) return;
    if (!resizable) {
        qDeleteAll(m_grips);
        m_grips.clear();
        return;
    }
    for (Qt::Edges edges : {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
                            Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                            Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
        m_grips.push_back(new EdgeGrip(edges, m_window));
    // Placing now covers a window that is already shown; later placements come from eventFilter.
    placeGrips();
}

void WindowFrame::placeGrips() {
    const int w = m_window->width();
    const int h = m_window->height();
    const int t = kGripThickness;
    const bool maximized = m_window->isMaximized();
    for (QWidget* grip : std::as_const(m_grips)) {
        const Qt::Edges e = static_cast<EdgeGrip*>(grip)->edges();
        // For an 800×600 window: the top-right grip is at (796, 0) and is 4×4, the left grip is at
        // (0, 4) and is 4×592, and the bottom grip is at (4, 596) and is 792×4.
        const int x = e & Qt::LeftEdge ? 0 : e & Qt::RightEdge ? w - t : t;
        const int y = e & Qt::TopEdge ? 0 : e & Qt::BottomEdge ? h - t : t;
        const int gw = e & (Qt::LeftEdge | Qt::RightEdge) ? t : w - 2 * t;
        const int gh = e & (Qt::TopEdge | Qt::BottomEdge) ? t : h - 2 * t;
        grip->setGeometry(x, y, gw, gh);
        // A maximised window has no edges to pull.
        grip->setVisible(!maximized);
        // Raised on each placement, so the grips stay above the title bar and client widgets that
        // reach the window's edges.
        grip->raise();
    }
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        if (event->type() == QEvent::WindowStateChange) {
            showMaximizeState();
            placeGrips();
        } else if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            placeGrips();
        }
    }
    // Events are never consumed; the window still handles them itself.
    return QObject::eventFilter(watched, event);
}

QWidget* frameTitledWindow(QWidget* window, const QString& barName, const QString& captionName, TitledKind kind) {
    // WA_Resized records whether the window had a size before framing; only then is it grown by
    // the bar's height, so the client keeps that size.
    const bool sized = window->testAttribute(Qt::WA_Resized);
    const QSize clientSize = window->size();
    window->setWindowFlag(Qt::FramelessWindowHint);
    const QString images = base::appPath(base::appFolder(), QStringLiteral("images"));
    auto* frame = new WindowFrame(window);
    TitleBar* bar = frame->addTitleBar(barName, kTitledWindowBarHeight);
    bar->setStyleSheet(QStringLiteral("#%1{background:#1d5fa5;}").arg(barName));
    bar->setPicture(images + QStringLiteral("/title_bar.png"));
    // An invalid rectangle leaves the caption unplaced; it is moved and sized to its text just
    // below, and again on every title change.
    QLabel* caption = bar->addCaption(captionName, window->windowTitle(), {});
    caption->setFont(tahoma(13, true));
    caption->setStyleSheet(QStringLiteral("color:white;"));
    caption->move(20, 8);
    caption->adjustSize();
    QObject::connect(window, &QWidget::windowTitleChanged, caption, [caption](const QString& title) {
        caption->setText(title);
        caption->adjustSize();
    });
    if (kind == TitledKind::Window) {
        // Spaces {0, 0, 4}: the three buttons touch, and close keeps four pixels from the right
        // edge.
        frame->addWindowButtons(images, {0, 0, 4});
        frame->setMaximizePictures(images, QStringLiteral("max1.png"), QStringLiteral("max2.png"));
        frame->setResizable(true);
    } else {
        // This kind gets only a close button: no maximise pictures and no resize grips.
        frame->addWindowButton(WindowFrame::Button::Close, images, 4);
    }

    auto* root = new QVBoxLayout(window);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(bar);
    auto* client = new QWidget(window);
    client->setObjectName(window->objectName() + QStringLiteral("_Client"));
    // Stretch 1 gives the client all the height the bar leaves.
    root->addWidget(client, 1);
    if (sized) window->resize(clientSize.width(), clientSize.height() + kTitledWindowBarHeight);
    return client;
}

}  // namespace examora::ui
