/*
 * Builds the frameless main window. The title bar and status strip come from a WindowFrame, the
 * toolbar is a row of picture buttons, and four function panels (home, outline, chapter practice,
 * records) sit stacked in one grid cell with only one visible at a time. The show slots switch the
 * visible panel, record m_mainPanel and emit signals, and outside code answers by filling the
 * panels and placing its trees and views once through the place methods. On first show the window
 * centres itself, reads its start state from the bank, and starts the update timer. Every close,
 * from the program's button or from outside, passes the same quit confirmation, and
 * m_quitConfirmed keeps it from being asked twice.
 */
#include "MainWindow.h"

#include "UpdateCheck.h"
#include "app/AppLogging.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ShellConfig.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/Launcher.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "base/ui/RightClickFilter.h"
#include "base/ui/WindowChrome.h"
#include "base/ui/WindowFrame.h"
#include "maint/Countdown.h"
#include "store/BankCodes.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>
#include "browser/ui/PageView.h"

#include <cfenv>

namespace examora::ui {

namespace {

// Pixel heights of the title bar, toolbar (also the height of every tool button) and status strip.
constexpr int kTitleHeight = 34;
constexpr int kToolHeight = 113;
constexpr int kBottomHeight = 33;

// With stretch set, the picture scales to whatever geometry the caller or the resize filter later
// gives the label.
QLabel* pictureLabel(QWidget* parent, const QString& name, const QString& file, bool stretch = true) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setScaledContents(stretch);
    l->setPixmap(QPixmap(file));
    return l;
}

}  // namespace

MainWindow::MainWindow(const QString& appFolder, DataModule& data, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_appFolder(appFolder),
      m_images(base::appPath(appFolder, QStringLiteral("images"))),
      m_data(data) {
    // The page scripts' host must not trap on floating-point exceptions.
    std::fenv_t env;
    // Saves the floating-point environment, clears the exception flags and switches to non-stop
    // mode. The saved environment is not restored in this constructor.
    std::feholdexcept(&env);
    // The shared application folder is set before any panel or picture is built.
    base::appValues().appFolder = appFolder;

    setObjectName(QStringLiteral("TFrm_Main"));
    setWindowTitle(QStringLiteral("Quillary"));
    setWindowIcon(QIcon(base::appPath(appFolder, QStringLiteral("Images/examora.png"))));
    resize(1033, 706);
    // Closing does not delete the window; its owner keeps the object after it is hidden.
    setAttribute(Qt::WA_DeleteOnClose, false);

    for (int i = 0; i < 5; ++i) m_treeImages << QIcon(m_images + QStringLiteral("/tree_%1.png").arg(i));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The title bar must be built first, because it creates m_frame, which buildStatusBar uses
    // later.
    root->addWidget(buildTitleBar());
    root->addWidget(buildToolBar());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* stack = new QGridLayout(client);
    stack->setContentsMargins(0, 0, 0, 0);
    m_home = buildHomePanel();
    // The outline, chapter and record panels build their own trees and views and place them here.
    m_outline = buildSplitPanel(QStringLiteral("rzpnlKaoSDG"), m_outlineSplitter);
    m_practice = buildSplitPanel(QStringLiteral("rzpnlKaoSProblem"), m_practiceSplitter);
    m_common = buildSplitPanel(QStringLiteral("rzpnlCommon"), m_commonSplitter);
    // All four panels occupy grid cell (0, 0) and overlap; showFunctionPanel decides which one is
    // visible.
    for (QWidget* panel : {m_home, m_outline, m_practice, m_common}) {
        panel->setParent(client);
        stack->addWidget(panel, 0, 0);
    }
    root->addWidget(client, 1);
    root->addWidget(buildStatusBar());

    // The window-scoped shortcuts only emit signals; other code opens the matching views.
    auto* mistakes = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    mistakes->setContext(Qt::WindowShortcut);
    connect(mistakes, &QShortcut::activated, this, &MainWindow::mistakeSetsRequested);
    auto* review = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    review->setContext(Qt::WindowShortcut);
    connect(review, &QShortcut::activated, this, &MainWindow::reviewTodayRequested);
    auto* ownQuestions = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    ownQuestions->setContext(Qt::WindowShortcut);
    connect(ownQuestions, &QShortcut::activated, this, &MainWindow::ownQuestionsRequested);
    auto* recordsAside = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), this);
    recordsAside->setContext(Qt::WindowShortcut);
    connect(recordsAside, &QShortcut::activated, this, &MainWindow::recordsAsideRequested);

    // m_update is created after the toolbar, but the update button's lambda reads m_update only
    // when clicked.
    m_update = new UpdateCheck(appFolder, this);

    // Whatever is shown first, the home panel is the only panel visible after construction.
    hideFunctionPanels();
    showFunctionPanel(m_home);
}

// ---- building ---------------------------------------------------------------------------------------------

QWidget* MainWindow::buildTitleBar() {
    m_frame = new WindowFrame(this);
    TitleBar* titleBar = m_frame->addTitleBar(QStringLiteral("rzpnlTop"), kTitleHeight);
    titleBar->setStyleSheet(QStringLiteral("#rzpnlTop{background:#1d5fa5;}"));
    titleBar->addBackground(QStringLiteral("Img_Right"), m_images + QStringLiteral("/title_bar.png"));
    titleBar->addPicture(QStringLiteral("Image4"), m_images + QStringLiteral("/logo_title.png"), {4, 3, 28, 28});
    m_title = titleBar->addCaption(QStringLiteral("Label1"), QStringLiteral("Quillary"), {40, 0, 600, kTitleHeight});
    m_title->setStyleSheet(QStringLiteral("color:white; font-weight:bold; font-size:15px;"));
    m_frame->addWindowButtons(m_images, {0, 0, 4});
    m_frame->setMaximizePictures(m_images, QStringLiteral("max1.png"), QStringLiteral("max2.png"));
    // The gate refuses to maximize while the home panel is current, showing a message instead.
    m_frame->setMaximizeGate([this] {
        if (m_mainPanel != MainPanel::Home) return true;
        showInfo(QStringLiteral("首页不允许最大化！"));
        return false;
    });
    m_frame->setCloseAction([this] { confirmQuit(); });
    return titleBar;
}

QWidget* MainWindow::buildToolBar() {
    auto* toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("pnlTool"));
    toolBar->setFixedHeight(kToolHeight);
    toolBar->setStyleSheet(QStringLiteral("#pnlTool{background:#2a73bd;}"));
    pictureLabel(toolBar, QStringLiteral("Img_ToolBack"), m_images + QStringLiteral("/toolbar_bg.png"));
    auto* bar = new QWidget(toolBar);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // Each tool pairs an object name with a slot. A null slot marks the update button, which
    // starts a manual update check.
    const struct {
        const char* name;
        void (MainWindow::*click)();
    } tools[] = {{"Img_HomePage", &MainWindow::showHome},          {"Img_KaoSTK", &MainWindow::showChapterPractice},
                 {"Img_KaoSTG", &MainWindow::showOutline},         {"Img_MySC", &MainWindow::showCollections},
                 {"ImgPeopleMachine", &MainWindow::openMockExam},  {"Img_ProblemSearch", &MainWindow::showSearch},
                 {"Img_ErrorProblem", &MainWindow::showErrorBook}, {"Img_SoftUpdate", nullptr}};
    int x = 0;
    for (const auto& t : tools) {
        auto* button = new PictureButton(QString::fromLatin1(t.name), bar);
        // The first button is 110 pixels wide and the others 111, so the eight buttons end at x =
        // 110 + 7 × 111 = 887.
        const int w = x == 0 ? 110 : 111;
        button->setGeometry(x, 0, w, kToolHeight);
        button->setNamedPictures(m_images, QStringLiteral(".jpg"));
        x += w;
        if (t.click)
            connect(button, &PictureButton::clicked, this, t.click);
        else
            connect(button, &PictureButton::clicked, this, [this] { m_update->manualCheck(); });
        if (button->objectName() == QLatin1String("Img_KaoSTK")) button->setToolTip(QStringLiteral("这是我的提示"));
    }
    bar->setGeometry(0, 0, x, kToolHeight);
    // The toolbar filter stretches its background picture on every resize.
    toolBar->installEventFilter(this);
    return toolBar;
}

QWidget* MainWindow::buildHomePanel() {
    auto* home = new QWidget(this);
    home->setObjectName(QStringLiteral("rzpnlMain_Home"));
    home->setStyleSheet(QStringLiteral("#rzpnlMain_Home{background:#eef4fb;}"));
    pictureLabel(home, QStringLiteral("Img_HomeBack"), m_images + QStringLiteral("/home_bg.png"));

    // The click is connected only when a slot is given. Tiles passed nullptr get their own
    // connection from the caller.
    auto tile = [&](const char* name, const char* stem, QRect where, void (MainWindow::*click)()) {
        auto* b = PictureButton::fromStem(QString::fromLatin1(name),
                                          m_images + QLatin1Char('/') + QString::fromLatin1(stem), home);
        b->setGeometry(where);
        if (click) connect(b, &PictureButton::clicked, this, click);
        return b;
    };
    // The dialog member is read at click time, so dialogs assigned later through
    // setMaintenanceWindows are used, and a null one does nothing.
    auto modal = [this](QDialog* MainWindow::*window) { return [this, window] { openModal(this->*window); }; };
    // The address function is called on each click, not once while building.
    auto link = [this](QString (*url)()) { return [this, url] { openLink(url()); }; };

    tile("Img_Mnks", "home_practice", {40, 30, 400, 210}, &MainWindow::showChapterPractice);
    tile("img_study_notes", "home_notes", {480, 30, 150, 110}, &MainWindow::showNotes);
    connect(tile("Image1", "home_backup", {650, 30, 150, 110}, nullptr), &PictureButton::clicked, this,
            modal(&MainWindow::m_backupWindow));
    connect(tile("Image12", "home_restore", {820, 30, 150, 110}, nullptr), &PictureButton::clicked, this,
            modal(&MainWindow::m_restoreWindow));
    connect(tile("on_line_problem", "home_online", {480, 154, 150, 110}, nullptr), &PictureButton::clicked, this,
            link(&base::onlineBankUrl));
    connect(tile("Img_phone", "home_phone", {650, 154, 150, 110}, nullptr), &PictureButton::clicked, this,
            link(&base::mobileSiteUrl));
    // The study report, in the free place beside "手机学习".
    connect(tile("Img_report", "home_report", {820, 154, 150, 110}, nullptr), &PictureButton::clicked, this,
            &MainWindow::reportRequested);
    connect(tile("Image14", "home_site", {480, 310, 140, 38}, nullptr), &PictureButton::clicked, this,
            link(&base::mainSiteUrl));
    connect(tile("Image15", "home_field", {636, 310, 140, 38}, nullptr), &PictureButton::clicked, this,
            link(&base::fieldSiteUrl));

    // The separator lines open the backup window too.
    auto* sepV = new PictureButton(QStringLiteral("Image10"), home);
    sepV->setGeometry(460, 36, 2, 330);
    sepV->setStatePictures(m_images + QStringLiteral("/home_sep_v.png"), {}, {});
    connect(sepV, &PictureButton::clicked, this, modal(&MainWindow::m_backupWindow));
    auto* sepH = new PictureButton(QStringLiteral("Image17"), home);
    sepH->setGeometry(480, 290, 490, 2);
    sepH->setStatePictures(m_images + QStringLiteral("/home_sep_h.png"), {}, {});
    connect(sepH, &PictureButton::clicked, this, modal(&MainWindow::m_backupWindow));

    pictureLabel(home, QStringLiteral("Img_CountdownBack"), m_images + QStringLiteral("/home_countdown_bg.png"))
        ->setGeometry(40, 262, 400, 96);
    pictureLabel(home, QStringLiteral("imgImg_WenZi"), m_images + QStringLiteral("/countdown_before.png"))
        ->setGeometry(62, 278, 160, 48);
    // Starts at "0" until loadStartState sets the real countdown through setCountdown.
    m_showDate = new QLabel(QStringLiteral("0"), home);
    m_showDate->setObjectName(QStringLiteral("lbl_showDate"));
    m_showDate->setGeometry(222, 272, 100, 60);
    m_showDate->setAlignment(Qt::AlignCenter);
    m_showDate->setStyleSheet(QStringLiteral("color:#e8890c; font-size:40px; font-weight:bold;"));
    pictureLabel(home, QStringLiteral("Image13"), m_images + QStringLiteral("/countdown_after.png"))
        ->setGeometry(330, 278, 40, 48);

    auto* setDate = new QLabel(QStringLiteral("在这里设置[考试]天数"), home);
    setDate->setObjectName(QStringLiteral("Label2"));
    setDate->setGeometry(62, 368, 240, 24);
    setDate->setCursor(Qt::PointingHandCursor);
    setDate->setStyleSheet(QStringLiteral("color:#1d5fa5; font-size:14px; text-decoration:underline;"));
    // The filter opens the set-date dialog when this label is released with the left button.
    setDate->installEventFilter(this);

    auto* support =
        new QLabel(QStringLiteral("客服热线：400-000-0000    客服QQ：10000\n工作时间：周一至周五 9:00-17:30"), home);
    support->setObjectName(QStringLiteral("lblSupport"));
    support->setGeometry(484, 368, 500, 48);
    support->setStyleSheet(QStringLiteral("color:#4a5a6a; font-size:13px;"));

    home->installEventFilter(this);
    return home;
}

QWidget* MainWindow::buildSplitPanel(const QString& name, QSplitter*& splitter) {
    auto* panel = new QWidget(this);
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter = new QSplitter(Qt::Horizontal, panel);
    splitter->setObjectName(name + QStringLiteral("_Splitter"));
    layout->addWidget(splitter);
    return panel;
}

void MainWindow::placeInSplitter(QSplitter* splitter, QWidget* tree, QWidget* right) {
    // Each panel places its widgets once.
    Q_ASSERT(splitter->count() == 0);
    splitter->addWidget(tree);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // 256 + 777 = 1033, the window's initial width.
    splitter->setSizes({256, 777});
}

void MainWindow::placeOutline(QTreeView* tree, browser::PageView* page) {
    placeInSplitter(m_outlineSplitter, tree, page);
}

void MainWindow::placeChapters(QTreeView* tree, QTableView* grid) { placeInSplitter(m_practiceSplitter, tree, grid); }

void MainWindow::placeRecords(QTreeView* tree, browser::PageView* page) {
    placeInSplitter(m_commonSplitter, tree, page);
    // The record view is remembered for clearRecordPage, which does nothing until this has run.
    m_recordView = page;
}

QWidget* MainWindow::buildStatusBar() {
    StatusStrip* strip = m_frame->addStatusStrip(QStringLiteral("Pnl_Bottom"), QStringLiteral("StatusBar1"),
                                                 kBottomHeight, {440, 250, 50});
    strip->setStyleSheet(QStringLiteral("#Pnl_Bottom{background:#dfe8f3; border-top:1px solid #b7c6d8;}"));
    // Panel 0 holds only a label here; loadStartState replaces it with the question total.
    const QString texts[] = {QStringLiteral(" 正式版试题量："), base::siteLine(), base::slogan()};
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = strip->panel(i);
        m_statusPanels[i]->setText(texts[i]);
        m_statusPanels[i]->setStyleSheet(QStringLiteral("color:#23344a; font-size:13px;"));
    }
    m_statusPanels[2]->setAlignment(Qt::AlignCenter);
    return strip;
}

// ---- panels and switches ----------------------------------------------------------------------------------

QString MainWindow::statusText(int panel) const {
    // A panel index outside 0 to 2 yields an empty string.
    return panel >= 0 && panel < 3 ? m_statusPanels[panel]->text() : QString();
}

QString MainWindow::questionTotalText(qint64 total) {
    return QStringLiteral("                         正式版试题量：") + QString::number(total);
}

void MainWindow::setMaintenanceWindows(QDialog* backup, QDialog* restore, QDialog* setDate) {
    m_backupWindow = backup;
    m_restoreWindow = restore;
    m_setDateWindow = setDate;
}

void MainWindow::hideFunctionPanels() {
    for (QWidget* panel : {m_home, m_outline, m_practice, m_common}) panel->hide();
}

void MainWindow::showFunctionPanel(QWidget* panel) {
    hideFunctionPanels();
    panel->show();
}

// Returns the first panel not explicitly hidden, in a fixed order, or null when all are hidden.
QWidget* MainWindow::visibleFunctionPanel() const {
    for (QWidget* panel : {m_home, m_outline, m_practice, m_common})
        if (!panel->isHidden()) return panel;
    return nullptr;
}

void MainWindow::clearRecordPage() {
    // Loading an empty page blanks the record view when switching away from it.
    if (m_recordView) m_recordView->loadQuestionPage(appFolder(), QString());
}

void MainWindow::setCountdown(int days) { m_showDate->setText(QString::number(days)); }

// Text that is not a number reads as 0.
int MainWindow::countdownDays() const { return m_showDate->text().toInt(); }

void MainWindow::showHome() {
    // The home panel refuses to maximize, so the window leaves the maximized state before showing
    // it.
    if (isMaximized()) showNormal();
    m_mainPanel = MainPanel::Home;
    showFunctionPanel(m_home);
}

void MainWindow::showChapterPractice() {
    clearRecordPage();
    m_mainPanel = MainPanel::ChapterPractice;
    showFunctionPanel(m_practice);
    emit chapterPracticeShown();
}

void MainWindow::showOutline() {
    clearRecordPage();
    showFunctionPanel(m_outline);
    // Unlike the other switches this leaves m_mainPanel unchanged. With an empty outline the panel
    // is shown, but no signal is sent to fill it.
    if (m_data.outline().isEmpty()) return;
    emit outlineShown();
}

void MainWindow::showCollections() {
    clearRecordPage();
    m_mainPanel = MainPanel::Collections;
    showFunctionPanel(m_common);
    emit recordViewShown(Collection);
}

// Notes keep the current record page; the other record views clear it first.
void MainWindow::showNotes() {
    m_mainPanel = MainPanel::Notes;
    showFunctionPanel(m_common);
    emit recordViewShown(Note);
}

void MainWindow::showErrorBook() {
    clearRecordPage();
    m_mainPanel = MainPanel::ErrorBook;
    showFunctionPanel(m_common);
    emit recordViewShown(ErrorBook);
}

void MainWindow::showSearch() {
    clearRecordPage();
    m_mainPanel = MainPanel::SearchHits;
    showFunctionPanel(m_common);
    clearRecordPage();
    emit searchRequested();
}

void MainWindow::openMockExam() { emit examLoginRequested(); }

void MainWindow::minimizeAllWindows() { minimizeApplication(); }

void MainWindow::toggleMaximized() { m_frame->toggleMaximized(); }

void MainWindow::confirmQuit() {
    if (askOkCancel(QStringLiteral("确定退出系统？")) != kAnswerOk) return;
    // Marking the quit as confirmed lets closeEvent accept without asking a second time.
    m_quitConfirmed = true;
    hide();
    close();
}

void MainWindow::openModal(QDialog* dialog) {
    // exec blocks in a modal loop until the dialog closes; a dialog not yet assigned is ignored.
    if (dialog) dialog->exec();
}

void MainWindow::openLink(const QString& url) { launcher().openUrl(QUrl(url)); }

// ---- show, close, events ----------------------------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
    // Centring and loading happen only on the first show; later shows just show the window.
    if (!m_shownOnce) {
        m_shownOnce = true;
        centreOnScreen(this);
        loadStartState();
    }
    QWidget::showEvent(event);
}

void MainWindow::loadStartState() {
    RightClickFilter::installOnce();
    // Each bank read runs in its own guarded call under the shell's log category.
    guarded(lcApp(), this, [&] {
        Statement st = m_data.db().prepare(QStringLiteral("select * from kemu "));
        // Only the first kemu row is used: its mz value builds the marker address and its ID
        // becomes the title. With no row the address is built from an empty name and the title is
        // cleared.
        if (st.next()) {
            m_update->setUpdateUrl(base::updateMarkerUrl(st.text(u"mz")));
            m_title->setText(st.text(u"ID"));
        } else {
            m_update->setUpdateUrl(base::updateMarkerUrl(QString()));
            m_title->clear();
        }
    });
    // The shared value is copied after the guarded block, so it holds whatever address was set
    // there.
    base::appValues().updateUrl = m_update->updateUrl();
    guarded(lcApp(), this, [&] {
        const auto exam = maint::loadExamDate(m_data.db());
        const QDateTime now = base::appNow();
        // With no stored exam date, now is used as the exam date.
        setCountdown(maint::countdown(exam.value_or(now), now));
    });
    guarded(lcApp(), this, [&] { m_statusPanels[0]->setText(questionTotalText(m_data.questionTotal())); });
    m_mainPanel = MainPanel::Home;
    // The update timer starts only here, after the marker address has been set.
    m_update->timer()->start();
    // The product title is taken from the title label, so it is empty when kemu had no row.
    m_productTitle = m_title->text();
    base::appValues().productTitle = m_productTitle;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A close from outside the program's own button asks the same question.
    if (!m_quitConfirmed && askOkCancel(QStringLiteral("确定退出系统？")) != kAnswerOk) {
        event->ignore();
        return;
    }
    // The flag is reset, so a later close asks again.
    m_quitConfirmed = false;
    QWidget::closeEvent(event);
    // closed is emitted only for a close that was accepted.
    emit closed();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    // Both filtered panels stretch their background picture over their full size. Returning false
    // lets the widget handle its resize as usual.
    if (event->type() == QEvent::Resize && w) {
        const QSize size = w->size();
        if (w->objectName() == QLatin1String("pnlTool")) {
            w->findChild<QLabel*>(QStringLiteral("Img_ToolBack"))->setGeometry(0, 0, size.width(), size.height());
        } else if (w == m_home) {
            w->findChild<QLabel*>(QStringLiteral("Img_HomeBack"))->setGeometry(0, 0, size.width(), size.height());
        }
        return false;
    }
    // A left-button release on the set-date label opens the set-date dialog, and the event is
    // consumed.
    if (w && w->objectName() == QLatin1String("Label2") && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openModal(m_setDateWindow);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace examora::ui
