// The mock exam's windows driven headless with the real page engine: login and candidate card, the exam window
// through a whole paper for both titles (section rules, prompts, answers stored at each click, the sheet, the
// countdown), submission by the button and by the countdown, the score window, the review and the error book.

#include "FakeClock.h"
#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "app/ui/MainWindow.h"
#include "app/ui/Startup.h"
#include "app/ui/UpdateCheck.h"
#include "base/AppValues.h"
#include "base/Log.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/Launcher.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "browser/ui/PageView.h"
#include "exam/ExamResume.h"
#include "exam/ExamTexts.h"
#include "exam/SectionGate.h"
#include "exam/ui/AnswerSheet.h"
#include "exam/ui/CandidateCard.h"
#include "exam/ui/ExamWindow.h"
#include "exam/ui/LoginWindow.h"
#include "exam/ui/ScoreWindow.h"
#include "print/ui/PrintWindow.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"

#include <QAbstractItemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

using namespace examora;
using namespace examora::exam;
using namespace examora::ui;
using examora::ui::PictureButton;

Q_DECLARE_METATYPE(examora::exam::TitleLevel)

namespace {

void click(QWidget* w) {
    QVERIFY2(w, "no such control");
    QVERIFY2(w->isEnabled(), qPrintable(w->objectName() + QStringLiteral(" is disabled")));
    QTest::mouseClick(w, Qt::LeftButton);
}

template <typename T = QWidget>
T* child(QObject* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

int intOf(Database& db, const QString& sql) { return db.scalar(sql).toInt(); }

int ifTrue(Database& db, int position) {
    return intOf(db, QStringLiteral("select IF_TRUE from ICOM_Person_Machine where level_type<>3 and level_type<>7 "
                                    "and LSID=%1")
                         .arg(position));
}

QString userAnswer(Database& db, int position) {
    return db
        .scalar(QStringLiteral("select USER_ANSWER from ICOM_Person_Machine where level_type<>3 and "
                               "level_type<>7 and LSID=%1")
                    .arg(position))
        .toString();
}

// The page on screen is the question at this position.
bool showsQuestion(ExamWindow* w, int position) {
    return !w->view()->isLoadingPage() &&
           w->view()->pageBytes().contains(QStringLiteral("id=problem_%1>").arg(position).toLatin1());
}

}  // namespace

// One program for the suite: each case starts its exam from the main window the earlier ones left.
class TestExamWindows : public test::GuiTestCase {
    Q_OBJECT
public:
    TestExamWindows() : GuiTestCase(test::Opens::Program, test::Pictures::Program, test::Lifetime::Suite) {}

private slots:
    void cleanup();

    void login_and_card_layoutTextsAndTitleKept();
    void wholeExam_fromMainWindow_data();
    void wholeExam_fromMainWindow();
    void close_duringExam_asksNothing_answersKept();
    void countdown_duringScoreWindow_submitsOnce();
    void calculator_appFolderFirst();

private:
    // The candidate clicks the options of the question on screen: the right letters, or one wrong letter.
    void answer(ExamWindow* w, bool right);
    ExamWindow* startExam(TitleLevel title);
    QStringList messagesSince(int from) const { return m_hooks.messageTexts().mid(from); }

    test::FakeClock m_clock;  // outlives every window given it: the program goes in cleanupTestCase()
};

void TestExamWindows::cleanup() {
    auto* card = qobject_cast<CandidateCard*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineType")));
    if (card && card->examWindow()) {
        card->examWindow()->close();
        QTRY_VERIFY(!card->examWindow());
    }
    for (const char* name : {"TFrm_Knowledge", "TFrm_PeopleMachineType", "TFrm_PeopleMachineLogin"})
        if (QWidget* w = m_startup->window(QString::fromLatin1(name))) w->hide();
    endWindowTest();
}

ExamWindow* TestExamWindows::startExam(TitleLevel title) {
    auto* card = qobject_cast<CandidateCard*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineType")));
    card->setTitleLevel(title);
    // A paper an earlier case left unsubmitted is not continued here (resume has its own suite).
    m_hooks.answer = kAnswerCancel;
    card->startExam();
    m_hooks.answer = kAnswerOk;
    m_hooks.messages.removeIf([](const auto& m) { return m.second.startsWith(resumeQuestionLead()); });
    ExamWindow* w = card->examWindow();
    if (w && !w->view()->waitForLoaded()) return nullptr;
    return w;
}

void TestExamWindows::answer(ExamWindow* w, bool right) {
    const int position = w->currentPosition();
    QVERIFY(w->view()->waitForLoaded());
    const QString letters =
        w->view()->elementValue(QStringLiteral("answer_result_%1").arg(position)).value_or(QString());
    QVERIFY2(!letters.isEmpty(), qPrintable(QStringLiteral("no answer block at %1").arg(position)));
    // Right: exactly the correct options chosen; wrong: only the first option that is not correct.
    w->view()->runPageScript(
        QStringLiteral("(function(){var l='%1',right=%2,wrong=-1;"
                       "var ins=document.getElementsByName('answer_%3');"
                       "for(var i=0;i<ins.length;i++)if(wrong<0&&l.indexOf(ins[i].value)<0)wrong=i;"
                       "for(var i=0;i<ins.length;i++){"
                       "var want=right?l.indexOf(ins[i].value)>=0:i==wrong;"
                       "if(ins[i].type=='radio'?(want&&!ins[i].checked):(want!=ins[i].checked))"
                       "ins[i].click();}})()")
            .arg(letters, right ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(position));
    Database& db = m_startup->data().db();
    QTRY_COMPARE_WITH_TIMEOUT(ifTrue(db, position), right ? 1 : 2, 15000);
    if (right) QTRY_COMPARE_WITH_TIMEOUT(userAnswer(db, position), letters, 15000);
}

// ---- login and candidate card -----------------------------------------------------------------------------

void TestExamWindows::login_and_card_layoutTextsAndTitleKept() {
    auto* main = m_startup->mainWindow();
    main->show();
    main->updateCheck()->timer()->stop();
    auto* login = qobject_cast<LoginWindow*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineLogin")));
    auto* card = qobject_cast<CandidateCard*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineType")));
    QVERIFY(login && card);

    click(child(main, "ImgPeopleMachine"));
    QTRY_VERIFY(login->isVisible());
    QVERIFY(login->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(login->windowState() & Qt::WindowMaximized);
    QTRY_COMPARE(login->size(), login->screen()->availableGeometry().size());
    const int x = login->screen()->geometry().width() / 2;
    const struct {
        const char* name;
        int left;
    } placed[] = {{"Label1", x - 190}, {"Image2", x - 380}, {"Image3", x - 379}, {"Image4", x + 10},
                  {"Label2", x - 77},  {"Edit1", x},        {"RzBitBtn1", x},    {"RzBitBtn2", x + 106}};
    for (const auto& p : placed) QCOMPARE(child(login, p.name)->x(), p.left);
    QCOMPARE(child<QLabel>(login, "Label1")->text(), QStringLiteral("卫生专业技术资格考试"));
    QCOMPARE(child<QLabel>(login, "Label2")->text(), QStringLiteral("准考证号："));
    auto* edit = child<QLineEdit>(login, "Edit1");
    QCOMPARE(edit->text(), QStringLiteral("00000000001"));

    // Any text, or none, leads to the card.
    edit->clear();
    click(child(login, "RzBitBtn1"));
    QTRY_VERIFY(card->isVisible());
    QVERIFY(card->isModal());
    QVERIFY(card->windowState() & Qt::WindowMaximized);
    QTRY_COMPARE(card->size(), card->screen()->availableGeometry().size());
    QCOMPARE(child(card, "Image4")->x() + 8, x - 106);  // the panel's face, inside its shadow margin
    for (const char* name : {"Image2", "Image3", "Label12"}) QCOMPARE(child(card, name)->x(), x - 328);
    QCOMPARE(child(card, "RzRadioGroup1")->x(), x + 65);
    QCOMPARE(child(card, "SpeedButton1")->x(), x + 60);
    QCOMPARE(child(card, "SpeedButton2")->x(), x + 180);
    QStringList labels;
    for (int i = 1; i <= 11; ++i) {
        auto* l = card->findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
        QCOMPARE(l->x(), x - 86);
        labels << l->text();
    }
    QCOMPARE(labels.mid(0, 6), (QStringList{"      姓名：测试考生", "      性别：男", "准考证号：00000001",
                                            "报考专业：测试专业", "报考级别：测试级别", "证件类型：身份证"}));
    QVERIFY(QRegularExpression(QStringLiteral("^证件编号：\\d{18}$")).match(labels.at(6)).hasMatch());
    QCOMPARE(labels.mid(7),
             (QStringList{"所在考场：XX大学考场", "当前场次：测试场次", "所在教室：01教室", "所在单位：测试单位"}));
    auto* group = child<QGroupBox>(card, "RzRadioGroup1");
    QCOMPARE(group->title(), QStringLiteral("选择职称"));
    auto* full = child<QRadioButton>(card, "RzRadioGroup1_Item0");
    auto* deputy = child<QRadioButton>(card, "RzRadioGroup1_Item1");
    QCOMPARE(full->text(), QStringLiteral("正高级职称"));
    QCOMPARE(deputy->text(), QStringLiteral("副高级职称"));
    QVERIFY(deputy->isChecked());
    QVERIFY(full->y() == deputy->y() && full->x() < deputy->x());  // two columns

    // Back: the card goes, the login stays; the next login shows the title chosen before.
    QTest::mouseClick(full, Qt::LeftButton);
    QCOMPARE(card->titleLevel(), TitleLevel::FullSenior);
    click(child(card, "SpeedButton1"));
    QTRY_VERIFY(!card->isVisible());
    QVERIFY(login->isVisible());
    click(child(login, "RzBitBtn1"));
    QTRY_VERIFY(card->isVisible());
    QVERIFY(full->isChecked());
    card->setTitleLevel(TitleLevel::DeputySenior);
    click(child(card, "SpeedButton1"));

    // "退出考场" hides the login window; it is kept for the next time.
    click(child(login, "RzBitBtn2"));
    QTRY_VERIFY(!login->isVisible());
    QCOMPARE(m_startup->window(QStringLiteral("TFrm_PeopleMachineLogin")), login);
    QCOMPARE(m_hooks.messageTexts(), QStringList());

    const QString shots = qEnvironmentVariable("EXAMORA_SHOT_DIR");
    if (!shots.isEmpty()) {
        login->showLogin();
        QTest::qWait(200);
        login->grab().save(shots + QStringLiteral("/login.png"));
        card->showCard();
        QTest::qWait(200);
        card->grab().save(shots + QStringLiteral("/card.png"));
        card->hide();
        login->hide();
    }
}

// ---- a whole exam -----------------------------------------------------------------------------------------

void TestExamWindows::wholeExam_fromMainWindow_data() {
    QTest::addColumn<TitleLevel>("title");
    QTest::addColumn<bool>("byCountdown");
    QTest::newRow("deputy, submit button") << TitleLevel::DeputySenior << false;
    QTest::newRow("full, countdown") << TitleLevel::FullSenior << true;
    QTest::newRow("deputy, countdown") << TitleLevel::DeputySenior << true;
    QTest::newRow("full, submit button") << TitleLevel::FullSenior << false;
}

void TestExamWindows::wholeExam_fromMainWindow() {
    QFETCH(TitleLevel, title);
    QFETCH(bool, byCountdown);
    Database& db = m_startup->data().db();
    db.exec(QStringLiteral("delete from tbl_collect where FUNCTION_TYPE=3"));
    db.exec(QStringLiteral("delete from COLLECT_TREE where FUNCTION_TYPE=3"));

    auto* main = m_startup->mainWindow();
    main->show();
    main->updateCheck()->timer()->stop();
    auto* login = qobject_cast<LoginWindow*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineLogin")));
    auto* card = qobject_cast<CandidateCard*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineType")));
    click(child(main, "ImgPeopleMachine"));
    QTRY_VERIFY(login->isVisible());
    click(child(login, "RzBitBtn1"));
    QTRY_VERIFY(card->isVisible());
    QTest::mouseClick(child(card, title == TitleLevel::FullSenior ? "RzRadioGroup1_Item0" : "RzRadioGroup1_Item1"),
                      Qt::LeftButton);
    click(child(card, "SpeedButton2"));

    // The start: both entry windows gone, the exam window maximised on page 1, and the two messages.
    QPointer<ExamWindow> w = card->examWindow();
    QVERIFY(w);
    QVERIFY(!login->isVisible() && !card->isVisible());
    QVERIFY(w->isVisible());
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    QVERIFY(!w->parent());
    QCOMPARE(m_hooks.messageTexts(), examStartMessages(title));
    QCOMPARE(m_hooks.messageTexts().first().count(QLatin1Char('\r')), title == TitleLevel::FullSenior ? 1 : 3);
    m_hooks.messages.clear();
    QVERIFY(w->view()->waitForLoaded());
    QTRY_VERIFY(showsQuestion(w, 1));
    QVERIFY(w->view()->pageBytes().contains("DISPLAY: none;background-color:#eff9ff"));  // answers hidden

    const int n = w->questionCount();
    const SectionCounts counts = readSectionCounts(db);
    QCOMPARE(n, counts.K);
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from ICOM_Person_Machine where LEVEL_TYPE = 1")),
             title == TitleLevel::FullSenior ? 0 : 20);
    auto* next = child(w, "btn_Next");
    auto* prev = child(w, "btn_Prev");
    auto* curr = child<QLabel>(w, "Lbl_Curr_Total");
    auto* progress = child<QProgressBar>(w, "ProgressBar1");
    QCOMPARE(child<QLabel>(w, "Lbl_Total")->text(), QStringLiteral("/%1").arg(n));
    QCOMPARE(progress->maximum(), n);
    QCOMPARE(curr->text(), QStringLiteral("0"));
    QCOMPARE(child<QLabel>(w, "Label9")->text(), QStringLiteral("120"));
    QVERIFY(!prev->isEnabled());
    QVERIFY(next->isEnabled());
    AnswerSheet* sheet = w->sheet();
    QCOMPARE(sheet->positions().size(), n);
    QCOMPARE(sheet->colour(1), AnswerSheet::Colour::Red);
    QCOMPARE(child<QLabel>(w, "Lbl_right")->text(), QStringLiteral("已答"));
    QCOMPARE(child<QLabel>(w, "Lbl_Error")->text(), QStringLiteral("在答"));
    QCOMPARE(child<QLabel>(w, "label3")->text(), QStringLiteral("未答"));
    // Captions are the questions' numbers; sub-questions read stem.index.
    QCOMPARE(sheet->button(1)->text(), QStringLiteral("1"));
    QVERIFY(sheet->button(counts.m + 1)->text().contains(QLatin1Char('.')));
    QCOMPARE(sheet->button(1)->property("tag").toInt(), 1);

    const QString shots = qEnvironmentVariable("EXAMORA_SHOT_DIR");

    // Leaving the first section by the sheet while it has open questions is refused; nothing moves.
    click(sheet->button(counts.m + 1));
    QCOMPARE(m_hooks.messageTexts(), QStringList{refusalMessage()});
    QCOMPARE(w->currentPosition(), 1);
    QCOMPARE(sheet->colour(1), AnswerSheet::Colour::Red);
    m_hooks.messages.clear();

    // The paper, question by question: odd positions right, even ones wrong. The last question of every
    // section is first left open and Next is refused.
    QSet<qint64> wrongIds;
    int refusals = 0;
    const QList<int> sectionEnds{counts.d, counts.m, counts.C};
    for (int p = 1;; ++p) {
        QCOMPARE(w->currentPosition(), p);
        QTRY_VERIFY_WITH_TIMEOUT(showsQuestion(w, p), 15000);
        if (p < n && sectionEnds.contains(p) && p > 0) {
            const int before = int(m_hooks.messageTexts().size());
            click(next);
            QCOMPARE(messagesSince(before), QStringList{refusalMessage()});
            QCOMPARE(w->currentPosition(), p);
            ++refusals;
        }
        const bool right = p % 2 == 1;
        answer(w, right);
        if (QTest::currentTestFailed()) return;
        if (!right)
            wrongIds << db.scalar(QStringLiteral("select LEVEL_ID from ICOM_Person_Machine where level_type<>3 and "
                                                 "level_type<>7 and LSID=%1")
                                      .arg(p))
                            .toLongLong();
        // Recorded at the click: the button turns green whatever the verdict; the count follows.
        QCOMPARE(sheet->colour(p), AnswerSheet::Colour::Green);
        QCOMPARE(curr->text(), QString::number(p));
        QCOMPARE(progress->value(), p);
        if (p == 2) {
            // Inside a section the candidate may go back and change an answer: the last click counts.
            click(prev);
            QTRY_VERIFY(showsQuestion(w, 1));
            QCOMPARE(sheet->colour(1), AnswerSheet::Colour::Red);
            QCOMPARE(sheet->colour(2), AnswerSheet::Colour::Green);
            QVERIFY(w->view()->pageBytes().contains("checked=\"true\""));  // the answer given shows chosen
            answer(w, false);
            answer(w, true);
            click(next);
            QTRY_VERIFY(showsQuestion(w, 2));
        }
        if (p == 3 && !shots.isEmpty()) {
            QTest::qWait(300);
            w->grab().save(shots + QStringLiteral("/exam.png"));
        }
        if (p == n) break;
        click(next);
    }
    QVERIFY(!next->isEnabled());
    QCOMPARE(refusals, title == TitleLevel::FullSenior ? 1 : 3);
    // Each section's prompt came up once, on crossing into it.
    QStringList prompts;
    for (const QString& m : m_hooks.messageTexts())
        if (m != refusalMessage()) prompts << m;
    if (title == TitleLevel::DeputySenior)
        QCOMPARE(prompts, (QStringList{promptText(SectionPrompt::Multiple), promptText(SectionPrompt::SharedStem),
                                       promptText(SectionPrompt::CaseAnalysis)}));
    else
        QCOMPARE(prompts, QStringList{promptText(SectionPrompt::CaseAnalysis)});
    QCOMPARE(m_hooks.messageTexts().count(refusalMessage()), refusals);
    m_hooks.messages.clear();

    // Submission, by the button or by the countdown through its timer.
    auto* score = qobject_cast<ScoreWindow*>(m_startup->window(QStringLiteral("TFrm_Knowledge")));
    QVERIFY(!score->isVisible());
    if (byCountdown) {
        QCOMPARE(w->minutesLeft(), 120);
        QVERIFY(w->countdownTimer()->isActive());
        // The exam's two hours pass on a clock the test moves; the timer wakes the window at once.
        w->setClock(m_clock);
        m_clock.advance(ExamClock::kExamMs);
        w->countdownTimer()->start(0);
        QTRY_VERIFY_WITH_TIMEOUT(score->isVisible(), 15000);
        QCOMPARE(w->minutesLeft(), 0);
        QCOMPARE(child<QLabel>(w, "Label9")->text(), QStringLiteral("0"));
        QVERIFY(!w->countdownTimer()->isActive());
    } else {
        click(child(w, "btn5"));
        QTRY_VERIFY(score->isVisible());
    }
    QVERIFY(score->isModal());
    QCOMPARE(m_hooks.messageTexts(), QStringList());

    // The score rows: one per section, the accuracy as a percentage.
    QAbstractItemModel* model = score->grid()->model();
    QCOMPARE(model->rowCount(), title == TitleLevel::FullSenior ? 2 : 4);
    QStringList headings;
    for (int c = 0; c < model->columnCount(); ++c) headings << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings, scoreHeadings());
    QVERIFY(score->grid()->isColumnHidden(0));
    int right = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const int total = model->index(r, 2).data().toInt();
        const int rightHere = model->index(r, 3).data().toInt();
        QVERIFY(total > 0);
        QCOMPARE(model->index(r, 6).data().toString(),
                 QString::number(accuracyPercent(rightHere, total)) + QLatin1Char('%'));
        right += rightHere;
    }
    QCOMPARE(right, (n + 1) / 2);
    QCOMPARE(model->index(0, 1).data().toString(),
             title == TitleLevel::FullSenior ? QStringLiteral("多选题") : QStringLiteral("单选题"));
    if (!shots.isEmpty()) {
        QTest::qWait(200);
        score->grab().save(shots + QStringLiteral("/score.png"));
    }

    // "打印试卷" opens the print window on the paper just scored, over the score window.
    click(child(score, "btnPrintPaper"));
    auto* print = m_startup->mainWindow()->findChild<PrintWindow*>(QStringLiteral("TFrm_Print"));
    QVERIFY(print);
    QTRY_VERIFY(print->isVisible());
    QCOMPARE(print->set().name, QStringLiteral("模拟考试试卷"));
    QCOMPARE(print->set().questionCount(), n);
    QVERIFY(print->document().contains(QStringLiteral("你的答案：")));
    print->reject();
    QVERIFY(score->isVisible());

    // The wrong answers are in the error book.
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=3")), int(wrongIds.size()));
    Statement st = db.prepare(QStringLiteral("select LEVEL_ID from tbl_collect where FUNCTION_TYPE=3"));
    while (st.next()) QVERIFY(wrongIds.contains(st.int64(0)));

    // The review: the sheet by result, the legend says so, every page shows its answer.
    click(child(score, "SpeedButton1"));
    QTRY_VERIFY(!score->isVisible());
    QVERIFY(w->session().reviewing());
    QCOMPARE(child<QLabel>(w, "Lbl_right")->text(), QStringLiteral("正确"));
    QCOMPARE(child<QLabel>(w, "Lbl_Error")->text(), QStringLiteral("错误"));
    for (int p = 1; p <= n; ++p)
        QCOMPARE(sheet->colour(p), p % 2 ? AnswerSheet::Colour::Green : AnswerSheet::Colour::Red);
    QTRY_VERIFY(showsQuestion(w, n));
    QVERIFY(w->view()->waitForLoaded());
    QVERIFY(w->view()->pageBytes().contains(
        QStringLiteral("<DIV style=\"background-color:#eff9ff\" id=answer_result_%1 ").arg(n).toLatin1()));
    // A sheet click in the review keeps the colours by result.
    click(sheet->button(n - 1));
    QTRY_VERIFY(showsQuestion(w, n - 1));
    QCOMPARE(sheet->colour(n - 1), (n - 1) % 2 ? AnswerSheet::Colour::Green : AnswerSheet::Colour::Red);
    QVERIFY(w->view()->pageBytes().contains("id=answer_result_"));
    QVERIFY(!w->view()->pageBytes().contains("DISPLAY: none;background-color:#eff9ff"));

    // In the review a click on an option records nothing, and the page stays.
    const QString before = userAnswer(db, n - 1);
    w->view()->runPageScript(QStringLiteral("document.getElementsByName('answer_%1')[0].click();").arg(n - 1));
    QTest::qWait(300);
    QCOMPARE(userAnswer(db, n - 1), before);
    QCOMPARE(w->view()->page()->url(), w->view()->pageUrl());
    QTRY_VERIFY(showsQuestion(w, n - 1));

    // A second submission is refused.
    click(child(w, "btn5"));
    QCOMPARE(m_hooks.messageTexts(), QStringList{ExamSession::repeatedSubmissionMessage()});
    QVERIFY(!score->isVisible());
}

// ---- closing, the countdown during the score window, the calculator ---------------------------------------

void TestExamWindows::close_duringExam_asksNothing_answersKept() {
    QPointer<ExamWindow> w = startExam(TitleLevel::FullSenior);
    QVERIFY(w);
    m_hooks.messages.clear();
    Database& db = m_startup->data().db();
    answer(w, true);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE in (1,2)")).toInt(), 1);
    click(child(w, "btn_Next"));
    QTRY_VERIFY(showsQuestion(w, 2));
    answer(w, false);
    // Unchecking every box of a multiple-choice question stores an empty answer, judged wrong.
    click(child(w, "btn_Next"));
    QTRY_VERIFY(showsQuestion(w, 3));
    answer(w, true);
    w->view()->runPageScript(
        QStringLiteral("(function(){var ins=document.getElementsByName('answer_3');"
                       "for(var i=0;i<ins.length;i++)if(ins[i].checked)ins[i].click();})()"));
    QTRY_COMPARE_WITH_TIMEOUT(userAnswer(db, 3), QString(), 15000);
    QCOMPARE(ifTrue(db, 3), 2);

    click(child(w, "img2"));
    QTRY_VERIFY(!w);
    QCOMPARE(m_hooks.messageTexts(), QStringList());
    // Every click was stored when it happened.
    QCOMPARE(ifTrue(db, 1), 1);
    QCOMPARE(ifTrue(db, 2), 2);
    QCOMPARE(ifTrue(db, 3), 2);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE in (1,2)")).toInt(), 3);
    QVERIFY(!userAnswer(db, 1).isEmpty());
}

void TestExamWindows::countdown_duringScoreWindow_submitsOnce() {
    QPointer<ExamWindow> w = startExam(TitleLevel::DeputySenior);
    QVERIFY(w);
    Database& db = m_startup->data().db();
    answer(w, false);
    m_hooks.messages.clear();
    // Ten minutes pass, one tick a minute.
    for (int i = 0; i < 10; ++i) w->countdownTick();
    QCOMPARE(child<QLabel>(w, "Label9")->text(), QStringLiteral("110"));

    auto* score = qobject_cast<ScoreWindow*>(m_startup->window(QStringLiteral("TFrm_Knowledge")));
    click(child(w, "btn5"));
    QTRY_VERIFY(score->isVisible());
    QCOMPARE(score->grid()->model()->rowCount(), 4);
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=3 and LEVEL_ID=(select "
                                      "LEVEL_ID from ICOM_Person_Machine where LSID=1 and LEVEL_TYPE=1)")),
             1);
    const int rows = intOf(db, QStringLiteral("select count(*) from TBL_KNOWLEDGE_SCORE"));
    const int errors = intOf(db, QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=3"));

    // The countdown reaches zero while the score window is open: the paper is already submitted.
    w->setClock(m_clock);
    m_clock.advance(ExamClock::kExamMs);
    w->countdownTimer()->start(0);
    QTRY_COMPARE_WITH_TIMEOUT(w->minutesLeft(), 0, 15000);
    QCOMPARE(m_hooks.messageTexts(), QStringList{ExamSession::repeatedSubmissionMessage()});
    QVERIFY(!w->countdownTimer()->isActive());
    QVERIFY(score->isVisible());
    QVERIFY(!w->session().reviewing());
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from TBL_KNOWLEDGE_SCORE")), rows);
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=3")), errors);

    // The close image of the score window reviews as its button does: the wrong answer red, the open question
    // keeps its colour.
    click(child(score, "imgClose"));
    QTRY_VERIFY(w->session().reviewing());
    QVERIFY(!score->isVisible());
    QCOMPARE(w->sheet()->colour(1), AnswerSheet::Colour::Red);
    QCOMPARE(w->sheet()->colour(2), AnswerSheet::Colour::Face);
    QCOMPARE(child<QLabel>(w, "Lbl_Error")->text(), QStringLiteral("错误"));
    QTRY_VERIFY(showsQuestion(w, 1));
    QVERIFY(w->view()->pageBytes().contains("<DIV style=\"background-color:#eff9ff\" id=answer_result_1 "));

    // A new exam in the same run starts unsubmitted with every prompt available again; the old window goes.
    QPointer<ExamWindow> again = startExam(TitleLevel::DeputySenior);
    QVERIFY(again && again != w);
    QTRY_VERIFY(!w);
    QVERIFY(!again->session().submitted());
    QCOMPARE(again->session().promptFlags(), PromptFlags{});
    QCOMPARE(again->minutesLeft(), 120);
    QVERIFY(again->view()->pageBytes().contains("DISPLAY: none;background-color:#eff9ff"));
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE<>0")), 0);
}

void TestExamWindows::calculator_appFolderFirst() {
    QPointer<ExamWindow> w = startExam(TitleLevel::FullSenior);
    QVERIFY(w);
    // Without a calculator in the program's folder the system's is asked for (if it has one).
    click(child(w, "btn3"));
    QVERIFY(m_hooks.launcher.programs.size() <= 1);
    if (!m_hooks.launcher.programs.isEmpty()) QVERIFY(!m_hooks.launcher.programs.first().startsWith(m_folder));
    m_hooks.launcher.programs.clear();

    const QString calc = m_folder + QStringLiteral(
#ifdef Q_OS_WIN
                                        "calc.exe"
#else
                                        "calc"
#endif
                                    );
    QFile f(calc);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    click(child(w, "btn3"));
    QCOMPARE(m_hooks.launcher.programs, QStringList{QFileInfo(calc).absoluteFilePath()});
    QFile::remove(calc);
    QCOMPARE(m_hooks.messageTexts().mid(2), QStringList());
}

EXAMORA_GUI_TEST_MAIN(TestExamWindows)
#include "tst_examwindows.moc"
