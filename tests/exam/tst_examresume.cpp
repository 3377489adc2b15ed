// Resuming the mock exam through the real windows: a paper left unsubmitted is offered when the candidate next
// enters the exam, and opens where it was with its answers and the time it had left; one whose time ran out is
// scored on resume; a submitted one is never offered. The program is also killed with SIGKILL in the middle of
// a timed exam and its paper resumed in a new run.

#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "app/ui/Startup.h"
#include "base/ui/MessageBox.h"
#include "browser/ui/PageView.h"
#include "exam/ExamResume.h"
#include "exam/ExamTexts.h"
#include "exam/ui/AnswerSheet.h"
#include "exam/ui/CandidateCard.h"
#include "exam/ui/ExamWindow.h"
#include "exam/ui/ScoreWindow.h"
#include "maint/BankBackup.h"
#include "store/BankCarry.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"

#include <QDateTime>
#include <QLabel>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <map>

using namespace examora;
using namespace examora::exam;
using namespace examora::ui;

namespace {

int intOf(Database& db, const QString& sql) { return db.scalar(sql).toInt(); }

QString examColumn(Database& db, const char* column, int position) {
    return db
        .scalar(QStringLiteral("select %1 from ICOM_Person_Machine where level_type<>3 and level_type<>7 and "
                               "LSID=%2")
                    .arg(QString::fromLatin1(column))
                    .arg(position))
        .toString();
}

// Whether the resume question was among the messages.
bool asksResume(const QStringList& texts) {
    return std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith(resumeQuestionLead()); });
}

bool showsQuestion(ExamWindow* w, int position) {
    return !w->view()->isLoadingPage() &&
           w->view()->pageBytes().contains(QStringLiteral("id=problem_%1>").arg(position).toLatin1());
}

}  // namespace

// Each test function has a folder of its own with a fresh bank, on which it opens the program as a run does.
class TestExamResume : public test::GuiTestCase {
    Q_OBJECT
public:
    TestExamResume() : GuiTestCase(test::Opens::Folder) {}

private slots:
    void init();
    void cleanup();

    void enter_unsubmittedExpiredSubmitted();
    void stateOfAnotherPaper_neverOffered_data();
    void stateOfAnotherPaper_neverOffered();
    void killedMidExam_resumesAnswersAndTime();
    void bankWithoutOwnTables_opensRestoresAndCarries();

private:
    // Opens the program on the folder, as a new run does.
    void openProgram(const QString& folder);
    // The candidate card's start; `answer` is what the resume question (if asked) gets.
    ExamWindow* enterExam(TitleLevel title, int answer);
    CandidateCard* card() const {
        return qobject_cast<CandidateCard*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineType")));
    }
    void answerOnScreen(ExamWindow* w, bool right);
};

void TestExamResume::init() { startWindowTest(); }

void TestExamResume::cleanup() {
    if (m_startup && card() && card()->examWindow()) {
        QPointer<ExamWindow> w = card()->examWindow();
        w->close();
        QTRY_VERIFY(!w);
    }
    endWindowTest();
}

void TestExamResume::openProgram(const QString& folder) {
    m_startup.reset();
    m_startup = std::make_unique<Startup>(folder);
    m_startup->createAll();
    QVERIFY(m_startup->data().isOpen());
}

ExamWindow* TestExamResume::enterExam(TitleLevel title, int answer) {
    card()->setTitleLevel(title);
    m_hooks.answer = answer;
    card()->startExam();
    m_hooks.answer = kAnswerOk;
    ExamWindow* w = card()->examWindow();
    if (w && !w->view()->waitForLoaded()) return nullptr;
    return w;
}

void TestExamResume::answerOnScreen(ExamWindow* w, bool right) {
    const int position = w->currentPosition();
    const QString letters =
        w->view()->elementValue(QStringLiteral("answer_result_%1").arg(position)).value_or(QString());
    QVERIFY(!letters.isEmpty());
    w->view()->runPageScript(
        QStringLiteral("(function(){var l='%1',right=%2,wrong=-1;"
                       "var ins=document.getElementsByName('answer_%3');"
                       "for(var i=0;i<ins.length;i++)if(wrong<0&&l.indexOf(ins[i].value)<0)wrong=i;"
                       "for(var i=0;i<ins.length;i++){var want=right?l.indexOf(ins[i].value)>=0:i==wrong;"
                       "if(want!=ins[i].checked)ins[i].click();}})()")
            .arg(letters, right ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(position));
    QTRY_COMPARE_WITH_TIMEOUT(examColumn(m_startup->data().db(), "IF_TRUE", position).toInt(), right ? 1 : 2, 15000);
}

void TestExamResume::enter_unsubmittedExpiredSubmitted() {
    const QString folder = m_folder;
    openProgram(folder);
    Database& db = m_startup->data().db();

    // A bank without a stored paper: nothing is offered.
    QPointer<ExamWindow> w = enterExam(TitleLevel::DeputySenior, kAnswerOk);
    QVERIFY(w);
    QVERIFY(!asksResume(m_hooks.messageTexts()));
    answerOnScreen(w, true);
    w->nextQuestion();
    QTRY_VERIFY(showsQuestion(w, 2));
    answerOnScreen(w, false);
    w->nextQuestion();
    QTRY_VERIFY(showsQuestion(w, 3));
    for (int i = 0; i < 3; ++i) w->countdownTick();
    const QString answer1 = examColumn(db, "USER_ANSWER", 1), answer2 = examColumn(db, "USER_ANSWER", 2);
    w->close();
    QTRY_VERIFY(!w);

    // Unsubmitted, continued: the same paper where it was, the answers on the sheet and the page, the time left,
    // and no start messages; the card's other title does not matter.
    m_hooks.messages.clear();
    w = enterExam(TitleLevel::FullSenior, kAnswerOk);
    QVERIFY(w);
    // It says what the paper has left: the minutes and the answers given.
    QCOMPARE(m_hooks.messageTexts(),
             QStringList{resumeQuestion(ResumeOffer::Unsubmitted, 117 * 60000, 2, w->questionCount())});
    QVERIFY(m_hooks.messageTexts().first().contains(QStringLiteral("剩余 117 分钟，已答 2 题")));
    QCOMPARE(m_hooks.messages.first().first, MessageKind::OkCancel);
    QCOMPARE(w->session().title(), TitleLevel::DeputySenior);
    QCOMPARE(w->currentPosition(), 3);
    QVERIFY(showsQuestion(w, 3));
    QCOMPARE(w->minutesLeft(), 117);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label9"))->text(), QStringLiteral("117"));
    QVERIFY(w->msLeft() > 116 * 60000 && w->msLeft() <= 117 * 60000);
    QCOMPARE(w->sheet()->colour(1), AnswerSheet::Colour::Green);
    QCOMPARE(w->sheet()->colour(2), AnswerSheet::Colour::Green);
    QCOMPARE(w->sheet()->colour(3), AnswerSheet::Colour::Red);
    QCOMPARE(w->sheet()->colour(4), AnswerSheet::Colour::Face);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Lbl_Curr_Total"))->text(), QStringLiteral("2"));
    QCOMPARE(examColumn(db, "USER_ANSWER", 1), answer1);
    QCOMPARE(examColumn(db, "USER_ANSWER", 2), answer2);
    // Going back shows the stored answer chosen.
    w->previousQuestion();
    QTRY_VERIFY(showsQuestion(w, 2));
    QVERIFY(w->view()->pageBytes().contains("checked=\"true\""));
    w->close();
    QTRY_VERIFY(!w);

    // Expired: the time ran out before the paper was submitted (a program killed as its countdown reached zero
    // leaves this): continuing submits and scores it at once, and the score window is shown.
    db.exec(QStringLiteral("update tbl_exam_session set MS_LEFT=0"));
    m_hooks.messages.clear();
    auto* score = qobject_cast<ScoreWindow*>(m_startup->window(QStringLiteral("TFrm_Knowledge")));
    w = enterExam(TitleLevel::DeputySenior, kAnswerOk);
    QVERIFY(w);
    QCOMPARE(m_hooks.messageTexts(), QStringList{resumeQuestion(ResumeOffer::Expired, 0, 2, w->questionCount())});
    QTRY_VERIFY(score->isVisible());
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from TBL_KNOWLEDGE_SCORE")), 4);
    QCOMPARE(intOf(db, QStringLiteral("select RIGHT_TOTAL from TBL_KNOWLEDGE_SCORE where SUBJECT_TYPE_ID=1")), 1);
    QCOMPARE(intOf(db, QStringLiteral("select SUBMITTED from tbl_exam_session")), 1);
    QCOMPARE(w->minutesLeft(), 0);
    score->findChild<QWidget*>(QStringLiteral("SpeedButton1"))->setFocus();
    QTest::mouseClick(score->findChild<QWidget*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    QTRY_VERIFY(w->session().reviewing());
    w->close();
    QTRY_VERIFY(!w);

    // Submitted: never offered; a new paper is drawn and introduced.
    m_hooks.messages.clear();
    w = enterExam(TitleLevel::FullSenior, kAnswerOk);
    QVERIFY(w);
    QCOMPARE(m_hooks.messageTexts(), examStartMessages(TitleLevel::FullSenior));
    QCOMPARE(w->session().title(), TitleLevel::FullSenior);
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE<>0")), 0);
    answerOnScreen(w, true);
    w->close();
    QTRY_VERIFY(!w);

    // Unsubmitted, declined: a new paper for the card's title, as at any start.
    m_hooks.messages.clear();
    w = enterExam(TitleLevel::DeputySenior, kAnswerCancel);
    QVERIFY(w);
    QCOMPARE(m_hooks.messageTexts().size(), 1 + examStartMessages(TitleLevel::DeputySenior).size());
    QVERIFY(m_hooks.messageTexts().first().startsWith(resumeQuestionLead()));
    QCOMPARE(m_hooks.messageTexts().mid(1), examStartMessages(TitleLevel::DeputySenior));
    QCOMPARE(w->session().title(), TitleLevel::DeputySenior);
    QCOMPARE(w->currentPosition(), 1);
    QCOMPARE(w->minutesLeft(), 120);
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE<>0")), 0);
    answerOnScreen(w, true);
    w->close();
    QTRY_VERIFY(!w);
}

// A stored state that is not that of the paper in the exam tables is never offered: a paper drawn since by an older
// build (which leaves the state as it was), or a state written before fingerprints were kept. It is discarded and
// logged, and a new paper is drawn and introduced.
void TestExamResume::stateOfAnotherPaper_neverOffered_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("paper drawn again") << "update ICOM_Person_Machine set LEVEL_ID=LEVEL_ID+1000000 where LSID=2 and "
                                          "level_type<>3 and level_type<>7";
    QTest::newRow("state without fingerprint") << "update tbl_exam_session set PAPER_FINGERPRINT=null";
}

void TestExamResume::stateOfAnotherPaper_neverOffered() {
    QFETCH(QString, change);
    const QString folder = m_folder;
    openProgram(folder);
    Database& db = m_startup->data().db();
    QPointer<ExamWindow> w = enterExam(TitleLevel::DeputySenior, kAnswerOk);
    QVERIFY(w);
    answerOnScreen(w, true);
    w->close();
    QTRY_VERIFY(!w);
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from tbl_exam_session where SUBMITTED=0")), 1);

    db.exec(change);
    m_hooks.messages.clear();
    w = enterExam(TitleLevel::FullSenior, kAnswerOk);
    QVERIFY(w);
    QCOMPARE(m_hooks.messageTexts(), examStartMessages(TitleLevel::FullSenior));
    QCOMPARE(w->session().title(), TitleLevel::FullSenior);
    QCOMPARE(w->currentPosition(), 1);
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE<>0")), 0);
    // The new paper's state is the only one, and it is that paper's.
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from tbl_exam_session")), 1);
    QCOMPARE(readStoredExam(db)->paperId, w->session().paperId());
}

void TestExamResume::killedMidExam_resumesAnswersAndTime() {
    const QString folder = m_folder;
    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    driver.setProcessEnvironment(env);
    driver.start(QStringLiteral(EXAMORA_EXAM_DRIVER), {folder});
    QVERIFY(driver.waitForStarted());
    QString output;
    auto answered = [&] {
        output += QString::fromUtf8(driver.readAllStandardOutput());
        return int(output.count(QStringLiteral("answer ")));
    };
    QTRY_COMPARE_WITH_TIMEOUT(answered(), 6, 90000);
    // The candidate reads on, past a time-left save or two, and the power goes.
    QTest::qWait(12000);
    const qint64 killedAt = QDateTime::currentMSecsSinceEpoch();
    ::kill(static_cast<pid_t>(driver.processId()), SIGKILL);
    QVERIFY(driver.waitForFinished(10000));
    output += QString::fromUtf8(driver.readAllStandardOutput());

    qint64 startedAt = 0;
    std::map<int, std::pair<int, QString>> answers;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f[0] == QLatin1String("started"))
            startedAt = f[1].toLongLong();
        else if (f[0] == QLatin1String("answer"))
            answers[f[1].toInt()] = {f[2].toInt(), f.value(3)};
    }
    QVERIFY(startedAt > 0);
    QCOMPARE(int(answers.size()), 6);
    const qint64 leftAtKill = ExamClock::kExamMs - (killedAt - startedAt);

    // A new run: the paper is offered and opens where it was.
    openProgram(folder);
    Database& db = m_startup->data().db();
    m_hooks.messages.clear();
    QPointer<ExamWindow> w = enterExam(TitleLevel::DeputySenior, kAnswerOk);
    QVERIFY(w);
    QCOMPARE(m_hooks.messageTexts().size(), 1);
    QVERIFY(asksResume(m_hooks.messageTexts()));
    QCOMPARE(w->session().title(), TitleLevel::FullSenior);
    QCOMPARE(w->currentPosition(), 6);
    QVERIFY(showsQuestion(w, 6));
    for (const auto& [position, state] : answers) {
        QCOMPARE(examColumn(db, "IF_TRUE", position).toInt(), state.first);
        QCOMPARE(examColumn(db, "USER_ANSWER", position), state.second);
        if (position != 6) QCOMPARE(w->sheet()->colour(position), AnswerSheet::Colour::Green);
    }
    QCOMPARE(w->sheet()->colour(6), AnswerSheet::Colour::Red);
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE<>0")), 6);
    // The time left of the moment of the kill, to within the save interval (and the driver's report lag).
    const qint64 left = w->msLeft();
    QVERIFY2(left >= leftAtKill - 2000 && left <= leftAtKill + ExamWindow::kSaveIntervalMs,
             qPrintable(QStringLiteral("left %1 ms, %2 ms at the kill").arg(left).arg(leftAtKill)));
    QCOMPARE(w->minutesLeft(), int((left + 59999) / 60000));
}

void TestExamResume::bankWithoutOwnTables_opensRestoresAndCarries() {
    const QString folder = m_folder;
    const QString bank = DataModule::bankPathFor(folder);
    // A publisher's bank (or one of an older build) has none of our tables.
    auto dropOwnTables = [](const QString& path) {
        Database db;
        openBank(db, path);
        db.exec(QStringLiteral("drop table tbl_exam_session; drop table tbl_feedback_outbox"));
    };
    dropOwnTables(bank);
    const QString olderBackup = m_tmp->filePath(QStringLiteral("older.db3"));
    QVERIFY(QFile::copy(bank, olderBackup));

    // It opens, gains the tables, and the exam starts as usual.
    openProgram(folder);
    Database& db = m_startup->data().db();
    QCOMPARE(intOf(db, QStringLiteral("select count(*) from sqlite_master where name in ('tbl_exam_session', "
                                      "'tbl_feedback_outbox')")),
             2);
    QPointer<ExamWindow> w = enterExam(TitleLevel::DeputySenior, kAnswerOk);
    QVERIFY(w);
    QVERIFY(!asksResume(m_hooks.messageTexts()));
    w->close();
    QTRY_VERIFY(!w);

    // A bank built from a newer shipped bank keeps the paper to resume.
    const QString carried = m_tmp->filePath(QStringLiteral("carried.db3"));
    const CarryReport report = carryBank(bank, test::sampleBank(), carried);
    QVERIFY(report.table(QStringLiteral("tbl_exam_session")));
    {
        Database c;
        openBank(c, carried);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from tbl_exam_session where SUBMITTED=0")).toInt(), 1);
    }

    // An older backup restores over it: the tables are there again and nothing is offered.
    maint::restoreBank(m_startup->data(), olderBackup);
    QCOMPARE(intOf(m_startup->data().db(), QStringLiteral("select count(*) from sqlite_master where name in "
                                                          "('tbl_exam_session', 'tbl_feedback_outbox')")),
             2);
    m_hooks.messages.clear();
    w = enterExam(TitleLevel::DeputySenior, kAnswerOk);
    QVERIFY(w);
    QVERIFY(!asksResume(m_hooks.messageTexts()));
}

EXAMORA_GUI_TEST_MAIN(TestExamResume)
#include "tst_examresume.moc"
