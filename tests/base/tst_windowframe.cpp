// The shared window frame: buttons anchored to the right edge, maximise and restore with the button's picture,
// the close button, dragging by the bars with any mouse button, resizing by the edges; the titled frame of the
// program's plainer windows and dialogs.

#include "GuiTestMain.h"
#include "base/AppValues.h"
#include "base/ui/PictureButton.h"
#include "base/ui/WindowFrame.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace examora::ui;

namespace {

// Every picture is 27 by 22, the size the frame gives its buttons. A solid colour then identifies
// which picture a button shows.
QImage filled(QColor colour) {
    QImage image(27, 22, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Converting to RGB32 makes comparisons ignore whatever format the button stored its pixmap in.
QImage pictureOf(const QLabel* label) { return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }

// A window as the program's windows build theirs: the title bar on top, a client area, the status strip below.
struct FramedWindow {
    QWidget window{nullptr, Qt::Window | Qt::FramelessWindowHint};
    // The frame is a child of window, which owns and deletes it. It is declared after window, so
    // the window already exists when the frame is made.
    WindowFrame* frame = new WindowFrame(&window);

    // spaces holds the gap to the right of minimise, maximise and close, in that order, as
    // buttons_anchoredToRightEdge traces.
    FramedWindow(const QString& images, const int (&spaces)[3]) {
        window.resize(600, 400);
        auto* root = new QVBoxLayout(&window);
        root->setContentsMargins(0, 0, 0, 0);
        root->setSpacing(0);
        root->addWidget(frame->addTitleBar(QStringLiteral("rzpnlTop"), 34));
        frame->addWindowButtons(images, spaces);
        // Max1.png is the picture shown while the window is normal and max2.png the one shown
        // while it is maximised, as maximize_swapsPictureAndState checks.
        frame->setMaximizePictures(images, QStringLiteral("Max1.png"), QStringLiteral("max2.png"));
        root->addWidget(new QWidget(&window), 1);
        root->addWidget(frame->addStatusStrip(QStringLiteral("Pnl_Bottom"), QStringLiteral("StatusBar1"), 33, {440}));
    }
    // Buttons are found by their object names: imgMin, imgMax and imgClose.
    PictureButton* button(const char* name) const {
        return window.findChild<PictureButton*>(QString::fromLatin1(name));
    }
};

}  // namespace

class TestWindowFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void buttons_anchoredToRightEdge_data();
    void buttons_anchoredToRightEdge();
    void maximize_swapsPictureAndState();
    void close_closesOrRunsAction();
    void bars_dragWithAnyButton_data();
    void bars_dragWithAnyButton();
    void edges_resizeOnlyWhenResizable();
    void fromStem_threeStatePictures();
    void titledFrame_captionButtonsAndSize_data();
    void titledFrame_captionButtonsAndSize();

private:
    QTemporaryDir m_tmp;
    QString m_images;
};

void TestWindowFrame::initTestCase() {
    QVERIFY(m_tmp.isValid());
    // The pictures are written once into the temporary folder, under the names the frame and
    // fromStem look for. The suffix _1 is the normal picture, _2 hover and _3 pressed.
    m_images = m_tmp.path();
    const struct {
        const char* file;
        QColor colour;
    } files[] = {{"imgMin_1.png", Qt::gray},   {"imgMax_1.png", Qt::darkGray}, {"imgClose_1.png", Qt::red},
                 {"imgMax_2.jpg", Qt::yellow}, {"imgMax_3.jpg", Qt::cyan},     {"Max1.png", Qt::green},
                 {"max2.png", Qt::blue},       {"stem_1.png", Qt::white},      {"stem_2.png", Qt::magenta},
                 {"stem_3.png", Qt::darkGreen}};
    for (const auto& f : files) QVERIFY(filled(f.colour).save(m_images + QLatin1Char('/') + f.file));
    // The hover and pressed pictures of the other buttons (a missing one would be reported in a box).
    for (const char* name : {"imgMin_2.jpg", "imgMin_3.jpg", "imgClose_2.jpg", "imgClose_3.jpg"})
        QVERIFY(filled(Qt::black).save(m_images + QLatin1Char('/') + name));
}

void TestWindowFrame::buttons_anchoredToRightEdge_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QVector<int>>("spaces");
    // The main window's spacing and the practice window's, at their widths and at other ones.
    QTest::newRow("flush, 1033") << 1033 << QVector<int>{0, 0, 4};
    QTest::newRow("flush, 700") << 700 << QVector<int>{0, 0, 4};
    QTest::newRow("gaps, 1050") << 1050 << QVector<int>{1, 2, 0};
    QTest::newRow("gaps, 1600") << 1600 << QVector<int>{1, 2, 0};
}

void TestWindowFrame::buttons_anchoredToRightEdge() {
    QFETCH(int, width);
    QFETCH(QVector<int>, spaces);
    FramedWindow w(m_images, {spaces[0], spaces[1], spaces[2]});
    w.window.resize(width, 500);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // The loop walks left from the right edge: close, then maximise, then minimise, each at y 4
    // and 27 wide, each after its own gap. With width 1050 and gaps {1, 2, 0}, close sits at
    // 1050-0-27=1023, maximise at 1023-2-27=994 and minimise at 994-1-27=966.
    int right = width;
    for (int i = 2; i >= 0; --i) {
        const PictureButton* b = w.button(i == 0 ? "imgMin" : i == 1 ? "imgMax" : "imgClose");
        right -= spaces[i];
        QCOMPARE(b->geometry(), QRect(right - 27, 4, 27, 22));
        right -= 27;
    }
    // The practice window's layout at its own width: 966, 994 and 1023.
    if (width == 1050 && spaces == QVector<int>{1, 2, 0}) {
        QCOMPARE(w.button("imgMin")->x(), 966);
        QCOMPARE(w.button("imgMax")->x(), 994);
        QCOMPARE(w.button("imgClose")->x(), 1023);
    }
}

void TestWindowFrame::maximize_swapsPictureAndState() {
    FramedWindow w(m_images, {0, 0, 4});
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    PictureButton* max = w.button("imgMax");
    // Loads a saved picture back through the same RGB32 conversion, so a jpg compares with what
    // the button shows after the same decoding.
    auto file = [&](const char* name) {
        return QImage(m_images + QLatin1Char('/') + QLatin1String(name)).convertToFormat(QImage::Format_RGB32);
    };
    QCOMPARE(pictureOf(max), file("imgMax_1.png"));

    QTest::mouseClick(max, Qt::LeftButton);
    QTRY_VERIFY(w.window.isMaximized());
    QCOMPARE(pictureOf(max), file("max2.png"));
    // The mouse passing over the button leaves the picture of the state.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(max, &enter);
    QCOMPARE(pictureOf(max), file("imgMax_2.jpg"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(max, &leave);
    QCOMPARE(pictureOf(max), file("max2.png"));

    QTest::mouseClick(max, Qt::LeftButton);
    QTRY_VERIFY(!w.window.isMaximized());
    QCOMPARE(pictureOf(max), file("Max1.png"));
    // A state changed another way shows too.
    w.window.showMaximized();
    QTRY_COMPARE(pictureOf(max), file("max2.png"));
    w.window.showNormal();
    QTRY_COMPARE(pictureOf(max), file("Max1.png"));

    // A gate that refuses keeps the window as it is and the picture with it.
    int asked = 0;
    w.frame->setMaximizeGate([&] {
        ++asked;
        return false;
    });
    // The refusing gate is asked once for the click, and the window stays normal.
    QTest::mouseClick(max, Qt::LeftButton);
    QCOMPARE(asked, 1);
    QVERIFY(!w.window.isMaximized());
    // A leave event first clears any hover picture left by the click, so the picture that remains
    // is the normal-state one.
    QCoreApplication::sendEvent(max, &leave);
    QCOMPARE(pictureOf(max), file("imgMax_1.png"));
}

void TestWindowFrame::close_closesOrRunsAction() {
    FramedWindow plain(m_images, {0, 0, 4});
    plain.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain.window));
    QTest::mouseClick(plain.button("imgClose"), Qt::LeftButton);
    // With no close action set, the close button closes the window.
    QVERIFY(!plain.window.isVisible());

    FramedWindow asking(m_images, {0, 0, 4});
    int actions = 0;
    // With a close action set, the click runs the action instead, and the window stays open.
    asking.frame->setCloseAction([&] { ++actions; });
    asking.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&asking.window));
    QTest::mouseClick(asking.button("imgClose"), Qt::LeftButton);
    QCOMPARE(actions, 1);
    QVERIFY(asking.window.isVisible());
    // Only a left click is a click.
    QTest::mouseClick(asking.button("imgClose"), Qt::RightButton);
    QCOMPARE(actions, 1);
}

void TestWindowFrame::bars_dragWithAnyButton_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("bar");
    // Both bars are tried with the left, right and middle button.
    for (const char* bar : {"rzpnlTop", "Pnl_Bottom"}) {
        QTest::addRow("left, %s", bar) << Qt::LeftButton << QString::fromLatin1(bar);
        QTest::addRow("right, %s", bar) << Qt::RightButton << QString::fromLatin1(bar);
        QTest::addRow("middle, %s", bar) << Qt::MiddleButton << QString::fromLatin1(bar);
    }
}

void TestWindowFrame::bars_dragWithAnyButton() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, bar);
    FramedWindow w(m_images, {0, 0, 4});
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QWidget* handle = w.window.findChild<QWidget*>(bar);
    QVERIFY(handle);
    const QPoint start = w.window.pos();
    // A press inside the bar, one move of (30, 20) with the held button in buttons(), and a
    // release. The window must move by exactly that offset.
    const QPoint at(200, 10);
    QTest::mousePress(handle, button, {}, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 20)), QPointF(handle->mapToGlobal(at + QPoint(30, 20))),
                     Qt::NoButton, button, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, button, {}, at + QPoint(30, 20));
    QTRY_COMPARE(w.window.pos(), start + QPoint(30, 20));
}

void TestWindowFrame::edges_resizeOnlyWhenResizable() {
    FramedWindow w(m_images, {0, 0, 4});
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(!w.frame->resizable());
    // While not resizable, the pixel on the right edge belongs to a widget with no name, not to a
    // frameGrip.
    QCOMPARE(w.window.childAt(w.window.width() - 1, w.window.height() / 2)->objectName(), QString());

    w.frame->setResizable(true);
    const QRect before = w.window.geometry();
    // Once resizable, the bottom-right pixel must belong to a grip named frameGrip.
    QWidget* grip = w.window.childAt(w.window.width() - 1, w.window.height() - 1);
    QVERIFY(grip);
    QCOMPARE(grip->objectName(), QStringLiteral("frameGrip"));
    // A drag from (1, 1) to (41, 31) inside the grip is a pull of 40 by 30. The window must grow
    // by exactly that while its top-left corner stays put.
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(1, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(41, 31), QPointF(grip->mapToGlobal(QPoint(41, 31))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(41, 31));
    QTRY_COMPARE(w.window.geometry(), QRect(before.topLeft(), before.size() + QSize(40, 30)));
    // The buttons follow the new right edge.
    QCOMPARE(w.button("imgClose")->geometry().right(), w.window.width() - 4 - 1);
    // A maximised window has no edges to pull.
    w.window.showMaximized();
    QTRY_VERIFY(w.window.isMaximized());
    // A maximised window hides the grip.
    QVERIFY(!grip->isVisible());
}

void TestWindowFrame::fromStem_threeStatePictures() {
    QWidget parent;
    // The stem plus _1, _2 and _3 gives the normal, hover and pressed pictures, here white,
    // magenta and dark green.
    PictureButton* b = PictureButton::fromStem(QStringLiteral("btnStem"), m_images + QStringLiteral("/stem"), &parent);
    QCOMPARE(b->objectName(), QStringLiteral("btnStem"));
    QCOMPARE(b->parentWidget(), &parent);
    QCOMPARE(pictureOf(b), filled(Qt::white));
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(b, &enter);
    QCOMPARE(pictureOf(b), filled(Qt::magenta));
    QTest::mousePress(b, Qt::LeftButton);
    QCOMPARE(pictureOf(b), filled(Qt::darkGreen));
}

EXAMORA_GUI_TEST_MAIN(TestWindowFrame)
void TestWindowFrame::titledFrame_captionButtonsAndSize_data() {
    // A window gets minimise, maximise and a resize grip. A dialog gets only the close button.
    QTest::addColumn<TitledKind>("kind");
    QTest::addColumn<bool>("sized");
    QTest::newRow("window given a size") << TitledKind::Window << true;
    QTest::newRow("dialog sized by its content") << TitledKind::Dialog << false;
}

void TestWindowFrame::titledFrame_captionButtonsAndSize() {
    QFETCH(TitledKind, kind);
    QFETCH(bool, sized);
    // The frame's pictures come from the program's images folder.
    examora::base::appValues().appFolder = QStringLiteral(EXAMORA_APP_DIR "/");
    // The guard clears the folder even when a check fails and returns early, so later tests find
    // no folder set.
    const auto restore = qScopeGuard([] { examora::base::appValues().appFolder.clear(); });
    QWidget window(nullptr, Qt::Window);
    window.setObjectName(QStringLiteral("TFrm_Plain"));
    window.setWindowTitle(QStringLiteral("今日复习"));
    if (sized) window.resize(520, 480);
    // The layout is placed on the widget that frameTitledWindow returns, and the content goes into
    // it.
    auto* layout =
        new QVBoxLayout(frameTitledWindow(&window, QStringLiteral("pnlTitle"), QStringLiteral("lblTitle"), kind));
    auto* content = new QWidget;
    content->setMinimumSize(300, 200);
    layout->addWidget(content);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    auto* caption = window.findChild<QLabel*>(QStringLiteral("lblTitle"));
    QVERIFY(caption);
    QCOMPARE(caption->text(), QStringLiteral("今日复习"));
    window.setWindowTitle(QStringLiteral("模拟考试错题本"));
    QCOMPARE(caption->text(), QStringLiteral("模拟考试错题本"));
    QVERIFY(caption->width() >= caption->sizeHint().width());  // the longer title is not clipped

    QWidget* client = window.findChild<QWidget*>(QStringLiteral("TFrm_Plain_Client"));
    QVERIFY(client);
    QCOMPARE(client->geometry().top(), kTitledWindowBarHeight);
    // A size given before framing ends up as the client's size.
    if (sized) QCOMPARE(client->size(), QSize(520, 480));
    // A dialog sized by its content still leaves the client room for the content's 300 by 200
    // minimum.
    QVERIFY(client->width() >= 300 && client->height() >= 200);

    const bool isWindow = kind == TitledKind::Window;
    QCOMPARE(window.findChild<PictureButton*>(QStringLiteral("imgMin")) != nullptr, isWindow);
    QCOMPARE(window.findChild<PictureButton*>(QStringLiteral("imgMax")) != nullptr, isWindow);
    QWidget* corner = window.childAt(window.width() - 1, window.height() - 1);
    QCOMPARE(corner && corner->objectName() == QStringLiteral("frameGrip"), isWindow);
    auto* close = window.findChild<PictureButton*>(QStringLiteral("imgClose"));
    QVERIFY(close);
    // In both kinds, the close button keeps a 4-pixel gap from the window's right edge.
    QCOMPARE(close->geometry().right(), window.width() - 4 - 1);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

#include "tst_windowframe.moc"
