// One exam as the window runs it, without the window: answers recorded per click, the state reset at start,
// a submission that happens once only (also when the countdown ends during the score window), a failed
// submission that leaves the paper open, and the countdown.

#include "ExamFixture.h"
#include "FakeClock.h"
#include "TestSupport.h"
#include "exam/ExamClock.h"
#include "exam/ExamSession.h"
#include "store/BankSchema.h"

#include <QtTest>

using namespace examora;
using namespace examora::exam;

// Each test function runs on a bank of its own: init() rebuilds it, so answers, scores and
// error-book rows from one test never reach the next.
class TestExamSession : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and before every data row of recordAnswer, so
    // each row also starts from a freshly filled bank.
    void init();
    void recordAnswer_data();
    void recordAnswer();
    void start_resetsState();
    void submission_onceOnly();
    void submission_failed_staysOpen();
    void countdown_expiresOnceAtZero();

private:
    // Reads IF_TRUE and USER_ANSWER of the question row at a position, skipping the level types 3
    // and 7 rows, as "verdict:answer". A null answer gives "null" and a missing row gives "none",
    // so a right click on A reads "1:A".
    QString state(int position);
    // Outlives every test function, so each bank file stays valid until the suite ends.
    QTemporaryDir m_tmp;
    Database m_db;
};

void TestExamSession::init() {
    // Closing the previous connection first lets openBank reuse the same Database object for the
    // new file.
    m_db.close();
    // The file is named after the running test function, for example recordAnswer.db3, inside the
    // one temporary folder.
    openBank(m_db, test::makeEmptyBank(m_tmp.path(), QStringLiteral("%1.db3").arg(QTest::currentTestFunction())));
    test::fillExamBank(m_db, 20, 10, QVector<int>(8, 2), QVector<int>(8, 3));
    test::fillExamSections(m_db);
    // Adds a second tree node with no level type next to the ones fillExamSections writes.
    m_db.exec(QStringLiteral(
        "insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID) "
        "values (2, -1, '其他', null, 2, 1)"));
}

QString TestExamSession::state(int position) {
    Statement st = m_db.prepare(QStringLiteral(
        "select IF_TRUE, USER_ANSWER from ICOM_Person_Machine where LEVEL_TYPE<>3 and LEVEL_TYPE<>7 and LSID=?"));
    st.bindAll(position);
    return st.next() ? QStringLiteral("%1:%2").arg(st.int64(0)).arg(st.isNull(1) ? QStringLiteral("null") : st.text(1))
                     : QStringLiteral("none");
}

void TestExamSession::recordAnswer_data() {
    // Each click is split on single spaces, so "25 error " gives an empty answer and the expected
    // state "2:".
    QTest::addColumn<QStringList>("clicks");  // "position verdict answer"
    QTest::addColumn<QString>("state");       // IF_TRUE:USER_ANSWER of the last position clicked
    QTest::addColumn<int>("answered");
    QTest::newRow("right") << QStringList{QStringLiteral("3 right A")} << "1:A" << 1;
    QTest::newRow("wrong") << QStringList{QStringLiteral("3 error B")} << "2:B" << 1;
    QTest::newRow("wrong, then right: the last click counts")
        << QStringList{QStringLiteral("3 error B"), QStringLiteral("3 right A")} << "1:A" << 1;
    QTest::newRow("last box unchecked: empty answer, wrong")
        << QStringList{QStringLiteral("25 right AC"), QStringLiteral("25 error ")} << "2:" << 1;
    // A verdict other than right or error still stores the letters but leaves IF_TRUE at 0, and
    // the question is not counted as answered.
    QTest::newRow("no verdict in the page: not answered")
        << QStringList{QStringLiteral("5 right A"), QStringLiteral("5 none X")} << "0:X" << 0;
    QTest::newRow("answered count spans the sections")
        << QStringList{QStringLiteral("1 right A"), QStringLiteral("21 error AB"), QStringLiteral("31 right A"),
                       QStringLiteral("60 error CD")}
        << "2:CD" << 4;
    QTest::newRow("a stem's number is no question: the sub-question there is written")
        << QStringList{QStringLiteral("39 right A")} << "1:A" << 1;
}

// Replays the row's clicks on a freshly started paper and keeps only the result and position of
// the last one, which the expected columns describe.
void TestExamSession::recordAnswer() {
    QFETCH(QStringList, clicks);
    ExamSession session(m_db, TitleLevel::DeputySenior);
    session.start();
    std::optional<RecordedAnswer> last;
    int position = 0;
    for (const QString& c : clicks) {
        const QStringList f = c.split(QLatin1Char(' '));
        position = f[0].toInt();
        last = session.recordAnswer(position, f[1], f[2]);
    }
    QVERIFY(last && last->found);
    QTEST(state(position), "state");
    QTEST(last->answeredCount, "answered");
    // The state the session reports must match the stored IF_TRUE, for example "2:B" gives 2.
    QCOMPARE(storedAnswerState(last->state), state(position).section(QLatin1Char(':'), 0, 0).toInt());
    // Nothing else was touched: the stems stay unanswered.
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where LEVEL_TYPE in (3, 7) and "
                                        "(IF_TRUE <> 0 or USER_ANSWER is not null)"))
                 .toInt(),
             0);
}

void TestExamSession::start_resetsState() {
    ExamSession session(m_db, TitleLevel::DeputySenior);
    // The deputy paper has 70 questions in all, and start() returns that count.
    QCOMPARE(session.start(), 30 + 16 + 24);
    QCOMPARE(session.subQuestionCountS(), 16);
    for (int p = 1; p <= 20; ++p) session.recordAnswer(p, QStringLiteral("right"), QStringLiteral("A"));
    // With positions 1 to 20 answered, the first crossing from 20 to 21 brings the Multiple
    // prompt. The identical second call brings none, so each prompt comes up only once.
    QCOMPARE(session.gate(20, 21).prompts, QVector<SectionPrompt>{SectionPrompt::Multiple});
    QVERIFY(session.gate(20, 21).prompts.isEmpty());
    session.setCurrentPosition(21);
    // Submission takes two steps: beginSubmission scores, and finishSubmission switches to review.
    QVERIFY(session.beginSubmission());
    session.finishSubmission();
    QVERIFY(session.reviewing());

    // The next exam starts unsubmitted, on a fresh paper, with every prompt available again.
    QCOMPARE(session.start(), 70);
    QCOMPARE(session.phase(), ExamSession::Phase::Answering);
    QCOMPARE(session.currentPosition(), 1);
    QCOMPARE(session.promptFlags(), PromptFlags{});
    QCOMPARE(answeredCount(m_db), 0);
    // start() cleared every answer, so the first section has open questions again and the same
    // crossing is refused.
    QVERIFY(!session.gate(20, 21).allowed);
}

// From the start of the first submission the paper counts as submitted: the countdown reaching zero while the
// score window is open, or a second click, changes nothing; answers are no longer recorded.
void TestExamSession::submission_onceOnly() {
    ExamSession session(m_db, TitleLevel::FullSenior);
    QCOMPARE(session.start(), 10 + 24);  // the fixture holds 10 multiple-choice items
    session.recordAnswer(1, QStringLiteral("right"), QStringLiteral("AC"));
    session.recordAnswer(2, QStringLiteral("error"), QStringLiteral("A"));
    // beginSubmission returns the score rows, two here. The session then counts as submitted but
    // is not yet reviewing until finishSubmission.
    const auto scores = session.beginSubmission();
    QVERIFY(scores);
    QCOMPARE(scores->size(), 2);
    QCOMPARE(session.phase(), ExamSession::Phase::Submitting);
    QVERIFY(session.submitted());
    QVERIFY(!session.reviewing());

    // Joins the score totals, the error-book row count and every IF_TRUE into one string, so any
    // write by a refused call shows up as a difference.
    auto snapshot = [&]() -> QString {
        return m_db.scalar(QStringLiteral(
                               "select group_concat(RIGHT_TOTAL || '/' || PROBLEM_TOTAL) from TBL_KNOWLEDGE_SCORE"))
                   .toString() +
               QLatin1Char(' ') + m_db.scalar(QStringLiteral("select count(*) from tbl_collect")).toString() +
               QLatin1Char(' ') +
               m_db.scalar(QStringLiteral("select group_concat(IF_TRUE, '') from ICOM_Person_Machine")).toString();
    };
    const QString before = snapshot();
    // While in the Submitting phase, both a click and a second submission return empty and write
    // nothing.
    QVERIFY(!session.recordAnswer(3, QStringLiteral("right"), QStringLiteral("AC")));  // score window is modal anyway
    QVERIFY(!session.beginSubmission());                                               // the countdown at zero
    QCOMPARE(snapshot(), before);

    session.finishSubmission();
    QVERIFY(session.reviewing());
    QVERIFY(!session.recordAnswer(3, QStringLiteral("right"), QStringLiteral("AC")));
    QVERIFY(!session.beginSubmission());
    QCOMPARE(snapshot(), before);
    QCOMPARE(ExamSession::repeatedSubmissionMessage(), QStringLiteral("已交卷，不允许重复交卷！"));
}

void TestExamSession::submission_failed_staysOpen() {
    ExamSession session(m_db, TitleLevel::DeputySenior);
    session.start();
    session.recordAnswer(1, QStringLiteral("error"), QStringLiteral("B"));
    // Hiding tbl_collect makes the submission fail partway through, which shows how the session
    // behaves when a database write throws.
    m_db.exec(QStringLiteral("alter table tbl_collect rename to moved_away"));
    QVERIFY_THROWS_EXCEPTION(DbError, session.beginSubmission());
    // After the throw the paper is still in the Answering phase, so the answer can be changed and
    // submission tried again.
    QCOMPARE(session.phase(), ExamSession::Phase::Answering);
    QVERIFY(session.recordAnswer(1, QStringLiteral("right"), QStringLiteral("A")));
    m_db.exec(QStringLiteral("alter table moved_away rename to tbl_collect"));
    const auto scores = session.beginSubmission();
    QVERIFY(scores);
    // The retry scores the corrected answer, so the first row counts one right.
    QCOMPARE(scores->first().rightTotal, 1);
}

void TestExamSession::countdown_expiresOnceAtZero() {
    test::FakeClock now;
    // The countdown reads time only from the fake clock, so advancing it by kMinuteMs is exactly
    // one minute.
    ExamClock countdown(now);
    countdown.start();
    QCOMPARE(countdown.label(), QStringLiteral("120"));
    QVERIFY(countdown.running());
    QStringList labels;
    int expiries = 0;
    for (int minute = 1; minute <= 125; ++minute) {
        now.advance(ExamClock::kMinuteMs);
        const ExamClock::Update t = countdown.update();
        labels << countdown.label();
        // The expired flag must come exactly once, at minute 120, and not again during the five
        // minutes after it.
        if (t.expired) {
            ++expiries;
            QCOMPARE(minute, 120);
        }
    }
    QCOMPARE(expiries, 1);
    // labels[i] is taken after minute i+1: index 0 shows 119, index 118 shows 1 and index 119
    // shows 0. The label then stays at 0.
    QCOMPARE(labels.first(), QStringLiteral("119"));
    QCOMPARE(labels.at(118), QStringLiteral("1"));
    QCOMPARE(labels.at(119), QStringLiteral("0"));
    QCOMPARE(labels.last(), QStringLiteral("0"));
    QVERIFY(!countdown.running());
    QCOMPARE(ExamClock::leadText() + QStringLiteral("120") + ExamClock::unitText(),
             QStringLiteral("考试总时间是120分钟，剩余时间是：120分钟"));
}

QTEST_APPLESS_MAIN(TestExamSession)
#include "tst_examsession.moc"
