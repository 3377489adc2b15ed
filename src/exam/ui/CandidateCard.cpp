/*
 * Shows a full-screen, frameless start card where the candidate picks a title level and starts the
 * exam. The constructor builds the pictures, heading, labels, title radio buttons and the back and
 * start buttons. placeControls arranges them around the screen axis whenever the card is shown or
 * resized. startExam offers any stored unsubmitted paper, then builds and fills an ExamWindow for
 * the stored or chosen title. Only when that succeeds does it close the login window and the card,
 * show the exam and emit examStarted.
 */
#include "CandidateCard.h"

#include "ExamWindow.h"
#include "LoginWindow.h"
#include "ScoreWindow.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "base/ui/WindowChrome.h"
#include "exam/AnswerRecorder.h"
#include "exam/ExamLogging.h"
#include "exam/ExamResume.h"
#include "exam/ExamTexts.h"
#include "store/Database.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

#include <memory>

namespace examora::ui {

namespace {

// The card picture has a shadow margin: its face starts this far right of and below its corner.
constexpr int kPanelShadow = 8;
// Label i is placed at t + 64 + 28·i; each label is 26 px high, which leaves 2 px between rows.
constexpr int kFirstLabelTop = 64;
constexpr int kLabelStep = 28;

}  // namespace

CandidateCard::CandidateCard(Database& db, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), m_db(db) {
    setObjectName(QStringLiteral("TFrm_PeopleMachineType"));
    setWindowTitle(QStringLiteral("卫生专业技术资格考试"));
    const QString images = base::appPath(base::appFolder(), QStringLiteral("images")) + QLatin1Char('/');
    m_background = QPixmap(images + QStringLiteral("exam_login_bg.jpg"));

    m_panel = picture(this, QStringLiteral("Image4"), images + QStringLiteral("exam_card_panel.png"));
    m_photo = picture(this, QStringLiteral("Image2"), images + QStringLiteral("exam_card_photo.png"));
    m_nameplate = picture(this, QStringLiteral("Image3"), images + QStringLiteral("exam_card_nameplate.png"));

    m_heading = new QLabel(QStringLiteral("卫生专业技术资格考试"), this);
    m_heading->setObjectName(QStringLiteral("Label12"));
    m_heading->resize(760, 56);
    m_heading->setStyleSheet(QStringLiteral("color:white; font-size:32px; font-weight:bold;"));

    const QStringList texts = exam::candidateCardLabels();
    for (int i = 0; i < texts.size(); ++i) {
        auto* l = new QLabel(texts.at(i), this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->resize(480, kLabelStep - 2);
        l->setStyleSheet(QStringLiteral("color:#23344a; font-size:15px;"));
        m_labels << l;
    }

    m_titleGroup = new QGroupBox(QStringLiteral("选择职称"), this);
    m_titleGroup->setObjectName(QStringLiteral("RzRadioGroup1"));
    m_titleGroup->resize(330, 58);
    m_titleGroup->setStyleSheet(
        QStringLiteral("QGroupBox{background:#f3f8fd; border:1px solid #b9cde3; border-radius:4px; margin-top:10px;"
                       " font-size:14px; color:#12457f; font-weight:bold;}"
                       "QGroupBox::title{subcontrol-origin:margin; left:10px; padding:0 4px;}"
                       "QRadioButton{font-size:15px; color:#23344a; font-weight:normal;}"));
    auto* grid = new QGridLayout(m_titleGroup);
    grid->setContentsMargins(14, 14, 14, 6);
    m_titles = new QButtonGroup(this);
    // Each radio button's group id and grid column are the level's own value, so titleLevel and
    // setTitleLevel go from a level to its button and back.
    for (const exam::TitleLevel t : {exam::TitleLevel::FullSenior, exam::TitleLevel::DeputySenior}) {
        auto* r = new QRadioButton(exam::titleCaption(t), m_titleGroup);
        r->setObjectName(QStringLiteral("RzRadioGroup1_Item%1").arg(int(t)));
        m_titles->addButton(r, int(t));
        grid->addWidget(r, 0, int(t));
    }
    // Checked at start so the group never begins with nothing selected.
    setTitleLevel(exam::TitleLevel::DeputySenior);

    auto button = [&](const QString& name, const QString& stem) {
        auto* b = PictureButton::fromStem(name, images + stem, this);
        b->resize(110, 40);
        return b;
    };
    m_backButton = button(QStringLiteral("SpeedButton1"), QStringLiteral("exam_card_back"));
    m_startButton = button(QStringLiteral("SpeedButton2"), QStringLiteral("exam_card_start"));
    connect(m_backButton, &PictureButton::clicked, this, &QWidget::close);
    connect(m_startButton, &PictureButton::clicked, this, &CandidateCard::startExam);
}

void CandidateCard::setLoginWindow(LoginWindow* login) { m_login = login; }

void CandidateCard::setScoreWindow(ScoreWindow* score) { m_score = score; }

ExamWindow* CandidateCard::examWindow() const { return m_exam; }

// Anything other than FullSenior, including no checked button (checkedId gives -1), reads as
// DeputySenior.
exam::TitleLevel CandidateCard::titleLevel() const {
    return m_titles->checkedId() == int(exam::TitleLevel::FullSenior) ? exam::TitleLevel::FullSenior
                                                                      : exam::TitleLevel::DeputySenior;
}

void CandidateCard::setTitleLevel(exam::TitleLevel title) { m_titles->button(int(title))->setChecked(true); }

void CandidateCard::showCard() {
    // Set before showing, since Qt applies a window's modality when the window is shown.
    setWindowModality(Qt::ApplicationModal);
    showMaximisedOnScreen(this);
}

void CandidateCard::startExam() {
    exam::TitleLevel title = titleLevel();
    // An exam window still open keeps its paper's state up to date when it closes: close it before the stored
    // paper is read.
    if (m_exam) {
        m_exam->close();
        m_exam.clear();
    }
    // A paper left unsubmitted is offered first; one that cannot be read is treated as none.
    std::optional<exam::StoredExam> stored;
    // A failure is only logged, and stored then stays empty.
    try {
        stored = exam::readStoredExam(m_db);
    } catch (const std::exception& e) {
        base::logCaught(lcExam(), QStringLiteral("reading the stored exam paper"), e);
    }
    const exam::ResumeOffer offer = exam::resumeOfferOf(stored);
    bool resume = false;
    if (offer != exam::ResumeOffer::None) {
        // The question says what there is to go back to: the time left and the answers given.
        int answered = 0, total = 0;
        // If counting fails, both counts stay 0 and the question is still asked.
        try {
            answered = exam::answeredCount(m_db);
            total = static_cast<int>(m_db.scalar(exam::countQuery()).toLongLong());
        } catch (const std::exception& e) {
            base::logCaught(lcExam(), QStringLiteral("counting the stored exam paper's answers"), e);
        }
        resume = askOkCancel(exam::resumeQuestion(offer, stored->msLeft, answered, total)) == kAnswerOk;
    }
    // A resumed paper keeps the title it was drawn for, whatever the radio buttons show.
    if (resume) title = stored->title;
    // The paper is drawn (or read) before anything closes: one that cannot be drawn (its writes are rolled
    // back) leaves the candidate on the card with the reason in front of it, and no exam window or countdown
    // behind it.
    std::unique_ptr<ExamWindow> drawn;
    try {
        // The unique_ptr holds the window until the paper is in it, so a throw from the
        // constructor, resumePaper or drawPaper destroys the window.
        drawn.reset(new ExamWindow(m_db, title, m_score));
        if (resume)
            drawn->resumePaper(*stored);
        else
            drawn->drawPaper();
    } catch (const std::exception& e) {
        drawn.reset();
        reportFailure(
            lcExam(), e, this,
            resume ? QStringLiteral("opening the stored exam paper") : QStringLiteral("drawing the exam paper"));
        // Returning here leaves the login window and the card open.
        return;
    }
    if (m_login) m_login->close();
    close();
    // Released from the unique_ptr only after every step succeeded; m_exam keeps it so the next
    // startExam closes it first.
    ExamWindow* exam = drawn.release();
    m_exam = exam;
    showMaximisedOnScreen(exam);
    emit examStarted(exam);
    // A resumed paper has been introduced already.
    if (!resume)
        for (const QString& text : exam::examStartMessages(title)) showInfo(text);
}

void CandidateCard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Positions depend on the card's height and the screen axis, so they are set again on every
    // show and resize.
    placeControls();
}

void CandidateCard::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

void CandidateCard::placeControls() {
    const int x = screenAxisX(this);
    // The panel is centred vertically but kept at least 90 px from the top, so the heading 72 px
    // above it stays on screen: a 1080 px card with a 600 px panel gives t = 240 and the heading
    // at 168.
    const int t = std::max(90, (height() - m_panel->height()) / 2);
    m_heading->move(x - 328, t - 72);
    // Shifting the picture left by its shadow puts the panel's face edge at x - 106; the photo is
    // lowered by the same margin to line up with the face.
    m_panel->move(x - 106 - kPanelShadow, t);
    m_photo->move(x - 328, t + kPanelShadow);
    m_nameplate->move(x - 328, t + kPanelShadow + m_photo->height() + 6);
    for (int i = 0; i < m_labels.size(); ++i) m_labels.at(i)->move(x - 86, t + kFirstLabelTop + i * kLabelStep);
    // The title group sits 8 px below the last label row; the two buttons sit 14 px below the
    // panel and 120 px apart.
    const int below = t + kFirstLabelTop + int(m_labels.size()) * kLabelStep + 8;
    m_titleGroup->move(x + 65, below);
    m_backButton->move(x + 60, t + m_panel->height() + 14);
    m_startButton->move(x + 180, t + m_panel->height() + 14);
}

void CandidateCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background is stretched over the whole card, whatever its proportions.
    p.drawPixmap(rect(), m_background);
}

}  // namespace examora::ui
