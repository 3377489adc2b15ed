#include "ExamWindow.h"

#include "AnswerSheet.h"
#include "ScoreWindow.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/Launcher.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "browser/ui/PageView.h"
#include "exam/AnswerSheetLayout.h"
#include "exam/Calculator.h"
#include "exam/ExamLogging.h"
#include "exam/ExamPage.h"
#include "exam/ExamTexts.h"
#include "pages/PageCommand.h"
#include "pages/PageScripts.h"
#include "store/Database.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace examora::exam::ui {

using examora::ui::guarded;
using examora::ui::PictureButton;
using examora::ui::showInfo;

namespace {

constexpr int kTitleHeight = 34;
constexpr int kHeaderHeight = 64;
constexpr int kBottomHeight = 56;
constexpr int kReadAttempts = 6;
constexpr int kReadTimeoutMs = 1500;

// A panel that paints its picture stretched over itself, under its children.
class PicturePanel final : public QWidget {
public:
    PicturePanel(const QString& name, const QString& picture, QWidget* parent)
        : QWidget(parent), m_picture(picture) {
        setObjectName(name);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
};

QLabel* textLabel(QWidget* parent, const QString& name, const QString& text, const QString& style) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(style);
    return l;
}

PictureButton* pictureButton(QWidget* parent, const QString& name, const QString& stem) {
    auto* b = new PictureButton(name, parent);
    b->setFixedSize(104, 38);
    b->setStatePictures(stem + QStringLiteral("_1.png"), stem + QStringLiteral("_2.png"), stem + QStringLiteral("_3.png"));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

ExamWindow::ExamWindow(Database& db, TitleLevel title, ScoreWindow* scoreWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_db(db),
      m_session(db, title),
      m_scoreWindow(scoreWindow) {
    setObjectName(QStringLiteral("TFrm_PeopleMachineMain"));
    setWindowTitle(QStringLiteral("人机对话"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1024, 700);
    const QString images = appPath(currentAppFolder(), QStringLiteral("images"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTitleBar(images));
    root->addWidget(buildHeader(images));
    root->addWidget(buildQuestionArea(images), 1);
    root->addWidget(buildBottomBar(images));

    if (!m_scoreWindow) {
        m_scoreWindow = new ScoreWindow(m_db, this);
        m_scoreWindow->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    }

    // FormCreate: the countdown runs from the creation of the window.
    m_tmr1 = new QTimer(this);
    m_tmr1->setObjectName(QStringLiteral("tmr1"));
    m_tmr1->setInterval(ExamCountdown::kTickMs);
    connect(m_tmr1, &QTimer::timeout, this, &ExamWindow::tmrtime1Timer);
    m_tmr1->start();
}

ExamWindow::~ExamWindow() = default;

// ---- building ---------------------------------------------------------------------------------------------

QWidget* ExamWindow::buildTitleBar(const QString& images) {
    auto* pnl1 = new PicturePanel(QStringLiteral("pnl1"), images + QStringLiteral("/dlg_title.png"), this);
    pnl1->setFixedHeight(kTitleHeight);
    auto* layout = new QHBoxLayout(pnl1);
    layout->setContentsMargins(14, 0, 6, 0);
    layout->addWidget(textLabel(pnl1, QStringLiteral("lbl_pnl1"), windowTitle(),
                                QStringLiteral("color:white; font-weight:bold; font-size:15px;")));
    layout->addStretch(1);
    auto* img2 = new PictureButton(QStringLiteral("img2"), pnl1);
    img2->setFixedSize(27, 22);
    img2->setStatePictures(images + QStringLiteral("/msg_close_1.png"), images + QStringLiteral("/msg_close_2.png"),
                           images + QStringLiteral("/msg_close_3.png"));
    img2->setCursor(Qt::PointingHandCursor);
    connect(img2, &PictureButton::clicked, this, &ExamWindow::img2Click);
    layout->addWidget(img2);
    return pnl1;
}

QWidget* ExamWindow::buildHeader(const QString& images) {
    auto* pnl7 = new PicturePanel(QStringLiteral("pnl7"), images + QStringLiteral("/exam_header_bg.png"), this);
    pnl7->setFixedHeight(kHeaderHeight);
    auto* grid = new QGridLayout(pnl7);
    grid->setContentsMargins(28, 6, 28, 6);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(2);
    const QStringList texts = examHeaderLabels();
    const QString style = QStringLiteral("color:#1d3f66; font-size:14px;");
    for (int i = 0; i < texts.size(); ++i)
        grid->addWidget(textLabel(pnl7, QStringLiteral("Label%1").arg(i + 1), texts.at(i), style), i / 3, i % 3);
    grid->setColumnStretch(3, 1);
    return pnl7;
}

QWidget* ExamWindow::buildQuestionArea(const QString& images) {
    auto* middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("pnlMiddle"));
    middle->setStyleSheet(QStringLiteral("#pnlMiddle{background:#eaf1f9;}"));
    auto* layout = new QHBoxLayout(middle);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pnl6 = new QWidget(middle);
    m_pnl6->setObjectName(QStringLiteral("pnl6"));
    m_image3 = new QLabel(m_pnl6);
    m_image3->setObjectName(QStringLiteral("Image3"));
    m_image3->setScaledContents(true);
    m_image3->setPixmap(QPixmap(images + QStringLiteral("/exam_question_bg.png")));
    m_wb1 = new browser::PageView(m_pnl6);
    m_wb1->setObjectName(QStringLiteral("wb1"));
    m_wb1->setCommandPrefixes(pages::examCommandPrefixes());
    connect(m_wb1, &browser::PageView::pageCommand, this, &ExamWindow::onPageCommand);
    // wb1DocumentComplete: in the review every page shows its answers.
    connect(m_wb1, &browser::PageView::pageLoaded, this, [this](bool ok) {
        if (ok && m_session.reviewing()) m_wb1->runPageScript(pages::showAllAnswersScript());
    });
    m_pnl6->installEventFilter(this);
    layout->addWidget(m_pnl6, 1);

    m_scrollBox1 = new QScrollArea(middle);
    m_scrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox1->setFrameShape(QFrame::NoFrame);
    m_scrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollBox1->setWidgetResizable(true);
    m_sheet = new AnswerSheet(images);
    m_scrollBox1->setWidget(m_sheet);
    // The sheet is 219 wide; its scroll bar comes on top of that.
    m_scrollBox1->setFixedWidth(AnswerSheet::kWidth + m_scrollBox1->verticalScrollBar()->sizeHint().width());
    connect(m_sheet, &AnswerSheet::buttonClicked, this, &ExamWindow::sheetButtonClick);
    layout->addWidget(m_scrollBox1);
    return middle;
}

QWidget* ExamWindow::buildBottomBar(const QString& images) {
    auto* pnl8 = new PicturePanel(QStringLiteral("pnl8"), images + QStringLiteral("/exam_bottom_bg.png"), this);
    pnl8->setFixedHeight(kBottomHeight);
    auto* layout = new QHBoxLayout(pnl8);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(8);

    m_btnPrev = pictureButton(pnl8, QStringLiteral("btn_Prev"), images + QStringLiteral("/exam_prev"));
    m_btnNext = pictureButton(pnl8, QStringLiteral("btn_Next"), images + QStringLiteral("/exam_next"));
    auto* btn3 = pictureButton(pnl8, QStringLiteral("btn3"), images + QStringLiteral("/exam_calc"));
    auto* btn5 = pictureButton(pnl8, QStringLiteral("btn5"), images + QStringLiteral("/exam_submit"));
    connect(m_btnPrev, &PictureButton::clicked, this, &ExamWindow::btn_PrevClick);
    connect(m_btnNext, &PictureButton::clicked, this, &ExamWindow::btn_NextClick);
    connect(btn3, &PictureButton::clicked, this, &ExamWindow::btn3Click);
    connect(btn5, &PictureButton::clicked, this, &ExamWindow::btn5Click);

    const QString plain = QStringLiteral("color:#23344a; font-size:14px;");
    const QString figure = QStringLiteral("color:#d6301f; font-size:17px; font-weight:bold;");
    m_label9 = textLabel(pnl8, QStringLiteral("Label9"), m_countdown.label(), figure);
    m_lblCurrTotal = textLabel(pnl8, QStringLiteral("Lbl_Curr_Total"), QStringLiteral("0"),
                               QStringLiteral("color:#1d7a3a; font-size:15px; font-weight:bold;"));
    m_lblTotal = textLabel(pnl8, QStringLiteral("Lbl_Total"), QStringLiteral("/0"),
                           QStringLiteral("color:#23344a; font-size:15px; font-weight:bold;"));
    m_progressBar1 = new QProgressBar(pnl8);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setFixedSize(160, 12);
    m_progressBar1->setTextVisible(false);
    m_progressBar1->setRange(0, 1);
    m_progressBar1->setValue(0);
    m_progressBar1->setStyleSheet(QStringLiteral(
        "QProgressBar{background:white; border:1px solid #9fb3c8; border-radius:3px;}"
        "QProgressBar::chunk{background:#2fae4e; border-radius:2px;}"));

    // Time and progress in two short lines between the move buttons and the calculator and submit buttons.
    auto* status = new QWidget(pnl8);
    status->setObjectName(QStringLiteral("pnlStatus"));
    auto* lines = new QGridLayout(status);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setHorizontalSpacing(4);
    lines->setVerticalSpacing(0);
    auto* time = new QHBoxLayout;
    time->setSpacing(4);
    time->addWidget(textLabel(status, QStringLiteral("Label7"), ExamCountdown::leadText(), plain));
    time->addWidget(m_label9);
    time->addWidget(textLabel(status, QStringLiteral("Label10"), ExamCountdown::unitText(), plain));
    time->addStretch(1);
    auto* count = new QHBoxLayout;
    count->setSpacing(4);
    count->addWidget(textLabel(status, QStringLiteral("Label11"), QStringLiteral("总题数："), plain));
    count->addWidget(m_lblCurrTotal);
    count->addWidget(m_lblTotal);
    count->addSpacing(8);
    count->addWidget(m_progressBar1, 0, Qt::AlignVCenter);
    count->addStretch(1);
    lines->addLayout(time, 0, 0);
    lines->addLayout(count, 1, 0);
    for (QLabel* l : {m_label9, m_lblCurrTotal, m_lblTotal}) l->setParent(status);
    m_progressBar1->setParent(status);

    layout->addWidget(m_btnPrev);
    layout->addWidget(m_btnNext);
    layout->addSpacing(16);
    layout->addWidget(status, 1);
    layout->addSpacing(16);
    layout->addWidget(btn3);
    layout->addWidget(btn5);
    return pnl8;
}

// ---- showing ----------------------------------------------------------------------------------------------

void ExamWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    formShow();
}

void ExamWindow::formShow() {
    const bool ok = guarded(lcExam(), [&] {
        const int n = m_session.start();
        m_sheet->build(readAnswerSheet(m_db, m_session.title()), readSheetCaptions(m_db));
        m_sheet->setLegend(QStringLiteral("已答"), QStringLiteral("在答"));
        m_lblTotal->setText(QStringLiteral("/") + QString::number(n));
        m_lblCurrTotal->setText(QString::number(answeredCount(m_db)));
        m_progressBar1->setMaximum(std::max(n, 1));
        m_progressBar1->setValue(0);
    });
    if (ok && showPage(1)) m_sheet->setColour(1, AnswerSheet::Colour::Red);
    m_btnNext->setEnabled(m_session.currentPosition() < m_session.questionCount());
    m_btnPrev->setEnabled(m_session.currentPosition() >= 2);
    placeView();
}

bool ExamWindow::showPage(int position) {
    try {
        m_wb1->loadExamPage(appFolder(), readExamPageBody(m_db, position, m_session.reviewing()));
        return true;
    } catch (const std::exception& e) {
        logCaught(lcExam(), QStringLiteral("exam page %1").arg(position), e);
        return false;
    }
}

void ExamWindow::refreshSheet() {
    const int position = m_session.currentPosition();
    m_btnNext->setEnabled(position != m_session.questionCount());
    m_btnPrev->setEnabled(position >= 2);
    guarded(lcExam(), [&] {
        const QHash<int, int> states = readAnswerStates(m_db);
        for (auto it = states.cbegin(); it != states.cend(); ++it) {
            const bool answered = it.value() == 1 || it.value() == 2;
            m_sheet->setColour(it.key(), answered ? AnswerSheet::Colour::Green : AnswerSheet::Colour::Face);
        }
        m_sheet->setColour(position, AnswerSheet::Colour::Red);
    });
}

void ExamWindow::placeView() {
    const QSize size = m_pnl6->size();
    m_image3->setGeometry(8, 8, size.width() - 16, size.height() - 16);
    m_wb1->setGeometry(20, m_image3->y(), size.width() - 40, m_image3->height());
}

bool ExamWindow::eventFilter(QObject* watched, QEvent* event) {
    // FormResize: the page keeps the background's height.
    if (watched == m_pnl6 && event->type() == QEvent::Resize) placeView();
    return QWidget::eventFilter(watched, event);
}

// ---- moves ------------------------------------------------------------------------------------------------

void ExamWindow::btn_NextClick() { moveTo(m_session.currentPosition() + 1, false); }

void ExamWindow::btn_PrevClick() { moveTo(m_session.currentPosition() - 1, false); }

void ExamWindow::sheetButtonClick(int position) { moveTo(position, true); }

void ExamWindow::moveTo(int to, bool sheetClick) {
    if (to < 1 || to > m_session.questionCount()) return;
    const QPointer<ExamWindow> self(this);
    GateResult gate;
    if (!guarded(lcExam(), [&] { gate = m_session.gate(m_session.currentPosition(), to); })) return;
    if (!gate.allowed) {
        showInfo(refusalMessage());
        return;
    }
    for (const SectionPrompt prompt : gate.prompts) {
        showInfo(promptText(prompt));
        if (!self) return;
    }
    if (sheetClick) {
        m_session.setCurrentPosition(to);
        showPage(to);
        // In the review a sheet click leaves the colours by result alone.
        if (!m_session.reviewing()) refreshSheet();
        return;
    }
    if (!showPage(to)) return;
    m_session.setCurrentPosition(to);
    refreshSheet();
}

// ---- answers ----------------------------------------------------------------------------------------------

void ExamWindow::onPageCommand(const pages::PageCommand& command) {
    if (command.prefix != QLatin1String("scbt")) return;
    // Once the paper is submitted a click on an option records nothing (the view has kept the page).
    if (m_session.submitted()) return;
    recordAnswer(command.argument);
}

void ExamWindow::recordAnswer(const QString& lsid) {
    // Reading the page waits for the engine, and more clicks can arrive meanwhile: they are folded into one
    // more reading, so the last state of the page is the one stored.
    if (m_recording) {
        m_recordAgain = true;
        return;
    }
    const int position = m_session.currentPosition();
    if (lsid != QString::number(position)) return;
    const QPointer<ExamWindow> self(this);
    m_recording = true;
    do {
        m_recordAgain = false;
        const std::optional<QStringList> values = readAnswerValues(lsid, position);
        if (!self) return;
        // The page went away meanwhile (a move, or the view closed): nothing to read from.
        if (!values || m_session.currentPosition() != position) break;
        std::optional<RecordedAnswer> recorded;
        guarded(lcExam(), [&] { recorded = m_session.recordAnswer(position, values->at(1), values->at(0).toUpper()); });
        if (!recorded || !recorded->found) break;
        if (recorded->ifTrue == 1 || recorded->ifTrue == 2) m_sheet->setColour(position, AnswerSheet::Colour::Green);
        m_lblCurrTotal->setText(QString::number(recorded->answeredCount));
        m_progressBar1->setValue(recorded->answeredCount);
    } while (m_recordAgain);
    m_recording = false;
}

std::optional<QStringList> ExamWindow::readAnswerValues(const QString& lsid, int position) {
    // Both values in one reading, so they belong to the same click.
    const QString script = QStringLiteral(
        "(function(){function v(i){var e=document.getElementById(i);return e===null?null:e.getAttribute('value');}"
        "return [v('useranswer_%1'),v('result_%2')];})()")
                               .arg(lsid)
                               .arg(position);
    const QPointer<ExamWindow> self(this);
    // The engine can drop the answer to a script sent while it winds up the cancelled command navigation;
    // the page is still there, so ask again rather than wait long or lose the click.
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const std::optional<QVariant> result = m_wb1->evaluate(script, kReadTimeoutMs);
        if (!self || m_session.currentPosition() != position) return std::nullopt;
        if (result) {
            const QVariantList list = result->toList();
            if (list.size() != 2 || list.at(0).isNull() || list.at(1).isNull()) return std::nullopt;
            return QStringList{list.at(0).toString(), list.at(1).toString()};
        }
        if (m_wb1->isLoadingPage()) return std::nullopt;
    }
    return std::nullopt;
}

// ---- countdown, calculator, submission --------------------------------------------------------------------

void ExamWindow::tmrtime1Timer() {
    const ExamCountdown::Tick tick = m_countdown.tick();
    m_label9->setText(tick.label);
    if (!tick.expired) return;
    m_tmr1->stop();
    submitPaper();
}

void ExamWindow::btn3Click() {
    const QString program = calculatorProgram(currentAppFolder());
    if (!program.isEmpty()) examora::ui::launcher().startProgram(program);
}

void ExamWindow::submitPaper() {
    std::optional<QVector<SectionScore>> scores;
    if (!guarded(lcExam(), [&] { scores = m_session.beginSubmission(); })) return;
    if (!scores) {
        showInfo(ExamSession::repeatedSubmissionMessage());
        return;
    }
    const QPointer<ExamWindow> self(this);
    m_scoreWindow->present(
        [self] {
            if (self) self->showAnswerReview();
        },
        [self] {
            if (self) self->beginReview();
        });
}

void ExamWindow::showAnswerReview() {
    guarded(lcExam(), [&] {
        const QHash<int, int> states = readAnswerStates(m_db);
        for (auto it = states.cbegin(); it != states.cend(); ++it) {
            if (it.value() == 1) m_sheet->setColour(it.key(), AnswerSheet::Colour::Green);
            else if (it.value() == 2) m_sheet->setColour(it.key(), AnswerSheet::Colour::Red);
        }
    });
    m_sheet->setLegend(QStringLiteral("正确"), QStringLiteral("错误"));
}

void ExamWindow::beginReview() {
    m_session.finishSubmission();
    // The question on screen shows its answer at once, like every page from now on.
    showPage(m_session.currentPosition());
    emit reviewStarted();
}

}  // namespace examora::exam::ui
