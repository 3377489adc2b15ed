#include "CandidateCard.h"

#include "ExamWindow.h"
#include "LoginWindow.h"
#include "ScoreWindow.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "base/ui/WindowChrome.h"
#include "exam/ExamTexts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

namespace examora::exam::ui {

using examora::ui::PictureButton;
using examora::ui::picture;

namespace {

// The card picture has a shadow margin: its face starts this far right of and below its corner.
constexpr int kPanelShadow = 8;
constexpr int kFirstLabelTop = 64;
constexpr int kLabelStep = 28;

}  // namespace

CandidateCard::CandidateCard(Database& db, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), m_db(db) {
    setObjectName(QStringLiteral("TFrm_PeopleMachineType"));
    setWindowTitle(QStringLiteral("卫生专业技术资格考试"));
    const QString images = appPath(currentAppFolder(), QStringLiteral("images")) + QLatin1Char('/');
    m_background = QPixmap(images + QStringLiteral("exam_login_bg.jpg"));

    m_image4 = picture(this, QStringLiteral("Image4"), images + QStringLiteral("exam_card_panel.png"));
    m_image2 = picture(this, QStringLiteral("Image2"), images + QStringLiteral("exam_card_photo.png"));
    m_image3 = picture(this, QStringLiteral("Image3"), images + QStringLiteral("exam_card_nameplate.png"));

    m_label12 = new QLabel(QStringLiteral("卫生专业技术资格考试"), this);
    m_label12->setObjectName(QStringLiteral("Label12"));
    m_label12->resize(760, 56);
    m_label12->setStyleSheet(QStringLiteral("color:white; font-size:32px; font-weight:bold;"));

    const QStringList texts = candidateCardLabels();
    for (int i = 0; i < texts.size(); ++i) {
        auto* l = new QLabel(texts.at(i), this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->resize(480, kLabelStep - 2);
        l->setStyleSheet(QStringLiteral("color:#23344a; font-size:15px;"));
        m_labels << l;
    }

    m_rzRadioGroup1 = new QGroupBox(QStringLiteral("选择职称"), this);
    m_rzRadioGroup1->setObjectName(QStringLiteral("RzRadioGroup1"));
    m_rzRadioGroup1->resize(330, 58);
    m_rzRadioGroup1->setStyleSheet(QStringLiteral(
        "QGroupBox{background:#f3f8fd; border:1px solid #b9cde3; border-radius:4px; margin-top:10px;"
        " font-size:14px; color:#12457f; font-weight:bold;}"
        "QGroupBox::title{subcontrol-origin:margin; left:10px; padding:0 4px;}"
        "QRadioButton{font-size:15px; color:#23344a; font-weight:normal;}"));
    auto* grid = new QGridLayout(m_rzRadioGroup1);
    grid->setContentsMargins(14, 14, 14, 6);
    m_titles = new QButtonGroup(this);
    for (const TitleLevel t : {TitleLevel::FullSenior, TitleLevel::DeputySenior}) {
        auto* r = new QRadioButton(titleCaption(t), m_rzRadioGroup1);
        r->setObjectName(QStringLiteral("RzRadioGroup1_Item%1").arg(int(t)));
        m_titles->addButton(r, int(t));
        grid->addWidget(r, 0, int(t));
    }
    setTitleLevel(TitleLevel::DeputySenior);

    auto button = [&](const QString& name, const QString& stem) {
        auto* b = new PictureButton(name, this);
        b->resize(110, 40);
        b->setStatePictures(images + stem + QStringLiteral("_1.png"), images + stem + QStringLiteral("_2.png"),
                            images + stem + QStringLiteral("_3.png"));
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    m_speedButton1 = button(QStringLiteral("SpeedButton1"), QStringLiteral("exam_card_back"));
    m_speedButton2 = button(QStringLiteral("SpeedButton2"), QStringLiteral("exam_card_start"));
    connect(m_speedButton1, &PictureButton::clicked, this, &CandidateCard::speedButton1Click);
    connect(m_speedButton2, &PictureButton::clicked, this, &CandidateCard::speedButton2Click);
}

void CandidateCard::setLoginWindow(LoginWindow* login) { m_login = login; }

void CandidateCard::setScoreWindow(ScoreWindow* score) { m_score = score; }

ExamWindow* CandidateCard::examWindow() const { return m_exam; }

TitleLevel CandidateCard::titleLevel() const {
    return m_titles->checkedId() == int(TitleLevel::FullSenior) ? TitleLevel::FullSenior : TitleLevel::DeputySenior;
}

void CandidateCard::setTitleLevel(TitleLevel title) { m_titles->button(int(title))->setChecked(true); }

void CandidateCard::showCard() {
    setWindowModality(Qt::ApplicationModal);
    showMaximisedOnScreen(this);
}

void CandidateCard::speedButton2Click() {
    if (m_login) m_login->close();
    close();
    // One paper at a time: a new start replaces the exam tables under an exam window still open.
    if (m_exam) m_exam->close();
    const TitleLevel title = titleLevel();
    auto* exam = new ExamWindow(m_db, title, m_score);
    m_exam = exam;
    showMaximisedOnScreen(exam);
    emit examStarted(exam);
    for (const QString& text : examStartMessages(title)) examora::ui::showInfo(text);
}

void CandidateCard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    placeControls();
}

void CandidateCard::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

void CandidateCard::placeControls() {
    const int x = screenAxisX(this);
    const int t = std::max(90, (height() - m_image4->height()) / 2);
    m_label12->move(x - 328, t - 72);
    m_image4->move(x - 106 - kPanelShadow, t);
    m_image2->move(x - 328, t + kPanelShadow);
    m_image3->move(x - 328, t + kPanelShadow + m_image2->height() + 6);
    for (int i = 0; i < m_labels.size(); ++i) m_labels.at(i)->move(x - 86, t + kFirstLabelTop + i * kLabelStep);
    const int below = t + kFirstLabelTop + int(m_labels.size()) * kLabelStep + 8;
    m_rzRadioGroup1->move(x + 65, below);
    m_speedButton1->move(x + 60, t + m_image4->height() + 14);
    m_speedButton2->move(x + 180, t + m_image4->height() + 14);
}

void CandidateCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), m_background);
}

}  // namespace examora::exam::ui
