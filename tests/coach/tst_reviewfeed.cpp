// What feeds the review log: a practice attempt once it is final (the window moves on or ends), rated by what the
// candidate recalled; a submitted mock exam's answers once per paper; and what the log gives back: today's review by
// chapter, weakest first, and the coach's settings.

#include "TestSupport.h"
#include "coach/CoachSettings.h"
#include "coach/ReviewFeed.h"
#include "coach/ReviewQueue.h"
#include "store/AnswerStore.h"
#include "store/AttemptRecorder.h"
#include "store/BankCodes.h"
#include "store/BankSchema.h"

#include <QtTest>

#include <stdexcept>

using namespace examora;
using namespace examora::coach;

namespace {
// 2026-03-02 09:00 UTC
constexpr std::int64_t kMorningMs = 1772442000000;
constexpr std::int64_t kDayMs = Fsrs::kDayMs;

// Installs an attempt feed for one scope and clears it again on exit, so a feed set by one test
// never reaches the next.
struct FeedGuard {
    explicit FeedGuard(AttemptFeed feed) { setAttemptFeed(std::move(feed)); }
    ~FeedGuard() { setAttemptFeed({}); }
};
}  // namespace

class TestReviewFeed : public QObject {
    Q_OBJECT
private slots:
    void init();
    void attempt_loggedOnceFinal_ratedByRecall_data();
    void attempt_loggedOnceFinal_ratedByRecall();
    void feedFailure_keepsTheAttempt();
    void submittedPaper_loggedOnce_unansweredLeftOut();
    void reviewChapters_weakestChapterFirst_goneQuestionLeftOut();
    void settings_budgetAndPersonalWeights();

private:
    // Collects every logged event of one item id, whatever its kind.
    std::vector<ReviewEvent> eventsOf(std::int64_t itemId) {
        std::vector<ReviewEvent> out;
        for (const ReviewEvent& e : ReviewLog(m_db).events())
            if (e.itemId == itemId) out.push_back(e);
        return out;
    }
    QTemporaryDir m_tmp;
    // Before every test, init reopens this connection on the bank that test::makeSmallBank builds
    // in m_tmp.
    Database m_db;
};

void TestReviewFeed::init() {
    m_db.close();
    openBank(m_db, test::makeSmallBank(m_tmp.path()));
    // This also clears any feed, so only the tests that install one through FeedGuard log practice
    // attempts.
    setAttemptFeed({});
}

// Verdicts are the successive judgements of one question. The expected ratings show three rules. A
// single or matching question with a wrong judgement before the right one is Again. A multiple
// question built up through wrong judgements to a right one is still Good. Any question whose last
// judgement is wrong is Again.
void TestReviewFeed::attempt_loggedOnceFinal_ratedByRecall_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("verdicts");
    QTest::addColumn<int>("rating");
    const auto v = [](const char* s) { return QString::fromLatin1(s).split(QLatin1Char(',')); };
    QTest::newRow("single right") << 1 << v("right") << int(Rating::Good);
    QTest::newRow("single wrong, then the right pick") << 1 << v("error,right") << int(Rating::Again);
    QTest::newRow("single right, then a wrong pick") << 1 << v("right,error") << int(Rating::Again);
    QTest::newRow("matching wrong, then right") << 8 << v("error,right") << int(Rating::Again);
    QTest::newRow("multiple built up box by box") << 2 << v("error,error,right") << int(Rating::Good);
    QTest::newRow("multiple left wrong") << 2 << v("error,right,error") << int(Rating::Again);
}

void TestReviewFeed::attempt_loggedOnceFinal_ratedByRecall() {
    QFETCH(int, kind);
    QFETCH(QStringList, verdicts);
    QFETCH(int, rating);
    FeedGuard feed(&logPracticeAttempt);
    AnswerStore store(m_db);
    std::int64_t now = kMorningMs;
    {
        // The recorder takes its time from now, so each judgement below is stamped 15 seconds
        // after the previous one.
        AttemptRecorder recorder(store, [&now] { return now; });
        recorder.pageShown();
        for (const QString& verdict : verdicts) {
            now += 15'000;
            recorder.judged({1001, kind, 100, 1, QStringLiteral("A"), verdict == u"right"});
        }
        // Still open: nothing in the log until the window moves on.
        QCOMPARE(ReviewLog(m_db).size(), 0);
        // Judging another question moves the window on, which makes the attempt at 1001 final and
        // logs it.
        now += 20'000;
        recorder.judged({1002, kind, 100, 2, QStringLiteral("B"), true});
        const std::vector<ReviewEvent> first = eventsOf(1001);
        QCOMPARE(first.size(), std::size_t(1));
        QCOMPARE(int(first.front().rating), rating);
        // The event carries the time of the last judgement; for example, two verdicts give
        // kMorningMs + 30,000.
        QCOMPARE(first.front().atMs, kMorningMs + 15'000 * verdicts.size());
        QCOMPARE(first.front().itemKind, kind);
        QCOMPARE(ReviewLog(m_db).size(), 1);
    }
    // The window's end makes its last attempt final.
    QCOMPARE(eventsOf(1002).size(), std::size_t(1));
    QCOMPARE(ReviewLog(m_db).size(), 2);
    // One attempt row per question, one event per attempt, and the memory cache follows each event.
    QCOMPARE(store.historySize(), 2);
    QVERIFY(ReviewLog(m_db).memoryStatesCurrent());
    QVERIFY(ReviewLog(m_db).memoryOf(kind, 1001));
}

// A feed that throws on every call must not lose any attempts: both are still stored, including
// the last one, made final when the recorder is destroyed.
void TestReviewFeed::feedFailure_keepsTheAttempt() {
    int calls = 0;
    FeedGuard feed([&calls](Database&, const FinishedAttempt&) {
        ++calls;
        throw std::runtime_error("log unavailable");
    });
    AnswerStore store(m_db);
    {
        AttemptRecorder recorder(store, [] { return kMorningMs; });
        recorder.judged({1001, 1, 100, 1, QStringLiteral("A"), false});
        recorder.judged({1002, 1, 100, 2, QStringLiteral("B"), true});
    }
    // The feed is called once per final attempt: for 1001 when 1002 is judged, and for 1002 when
    // the recorder goes out of scope.
    QCOMPARE(calls, 2);
    QCOMPARE(store.historySize(), 2);
    // Only the wrong answer, 1001, is kept as a mistake.
    QCOMPARE(store.mistakeItems(1, 100), QVector<std::int64_t>{1001});
}

void TestReviewFeed::submittedPaper_loggedOnce_unansweredLeftOut() {
    // IF_TRUE 1 is logged as Good and 2 as Again, while 0 leaves the answer out, as happens for
    // 1003 and 2001; the session row marks paper 4 as submitted.
    m_db.exec(QStringLiteral(
        "insert into ICOM_Person_Machine (LEVEL_ID, LEVEL_TYPE, LSID, IF_TRUE) values (1001, 1, 1, 1), (1002, 1, 2, "
        "2), "
        "(1003, 1, 3, 0), (2001, 3, 4, 0), (2002, 99, 5, 2);"
        "insert into tbl_exam_session (PAPER_ID, TITLE_LEVEL, MS_LEFT, SUBMITTED, SAVED_AT) values (4, 0, 0, 1, 0)"));
    // Three answers are logged: 1001, 1002 and 2002.
    QCOMPARE(logSubmittedPaper(m_db, kMorningMs), 3);
    // The same submitted paper logs nothing a second time, even at a later time.
    QCOMPARE(logSubmittedPaper(m_db, kMorningMs + 1000), 0);  // the same paper again
    const std::vector<ReviewEvent> events = ReviewLog(m_db).events();
    QCOMPARE(events.size(), std::size_t(3));
    QCOMPARE(int(eventsOf(1001).front().rating), int(Rating::Good));
    QCOMPARE(int(eventsOf(1002).front().rating), int(Rating::Again));
    // The exam's sub-question is the practice item of the table it came from.
    QCOMPARE(eventsOf(2002).front().itemKind, int(ItemKind::SharedStem));
    QCOMPARE(eventsOf(2002).front().atMs, kMorningMs);
    QVERIFY(eventsOf(1003).empty());
    // All three exam events carry SOURCE 1.
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from tbl_review_log where SOURCE=1")).toInt(), 3);

    // The next paper is logged.
    m_db.exec(QStringLiteral("update tbl_exam_session set PAPER_ID=5"));
    // Changing the session's PAPER_ID to 5 is enough for the same answers to be logged again,
    // adding three events.
    QCOMPARE(logSubmittedPaper(m_db, kMorningMs + kDayMs), 3);
}

// Each chapter lists its due questions, and chapters come ordered by weakest recall first.
void TestReviewFeed::reviewChapters_weakestChapterFirst_goneQuestionLeftOut() {
    ReviewLog log(m_db);
    // Chapter 110's question was missed a week ago, chapter 100's two yesterday; 1003 was right yesterday.
    log.append({1101, 1, kMorningMs - 7 * kDayMs, false, 0, ReviewSource::Practice});
    log.append({1001, 1, kMorningMs - kDayMs, false, 0, ReviewSource::Practice});
    log.append({1002, 1, kMorningMs - kDayMs, false, 0, ReviewSource::Practice});
    log.append({1003, 1, kMorningMs - kDayMs, true, 0, ReviewSource::Practice});
    log.append({2002, 3, kMorningMs - kDayMs, false, 0, ReviewSource::Practice});
    // A question the bank no longer has.
    log.append({999999, 1, kMorningMs - 9 * kDayMs, false, 0, ReviewSource::Practice});
    // 09:00 plus 15 hours puts the end of the window at the next UTC midnight.
    const std::int64_t dayEnd = kMorningMs + 15 * 3600 * 1000;
    // The miss on 999999, which the bank lacks, gives no chapter, so only three chapters remain.
    const std::vector<ReviewChapter> chapters = reviewChapters(m_db, Fsrs(), kMorningMs, dayEnd);
    QCOMPARE(chapters.size(), std::size_t(3));
    QCOMPARE(chapters[0].treeId, 110);
    QVERIFY(!chapters[0].title.isEmpty());
    QCOMPARE(chapters[0].itemIds, QVector<std::int64_t>{1101});
    // A miss from a week ago has decayed further than yesterday's misses, which puts chapter 110
    // first.
    QVERIFY(chapters[0].weakestRecall < chapters[1].weakestRecall);
    QCOMPARE(chapters[1].treeId, 100);
    QCOMPARE(chapters[1].itemIds.size(), 2);  // 1003 was right: not due yet
    QCOMPARE(chapters[2].treeId, 101);
    QCOMPARE(chapters[2].itemKind, int(ItemKind::SharedStem));
    // The due questions are 1101, 1001, 1002 and 2002.
    QCOMPARE(reviewCount(chapters), 4);

    // A right answer now moves 1101 out of today's review.
    log.append({1101, 1, kMorningMs, true, 0, ReviewSource::Practice});
    const std::vector<ReviewChapter> after = reviewChapters(m_db, Fsrs(), kMorningMs, dayEnd);
    QCOMPARE(reviewCount(after), 3);
    // With 1101 gone from the queue, chapter 100 is now the weakest.
    QCOMPARE(after.front().treeId, 100);
}

void TestReviewFeed::settings_budgetAndPersonalWeights() {
    CoachSettings settings(m_db);
    // The budget defaults to 100, and a budget set to 0 reads back as 1.
    QCOMPARE(settings.dailyBudget(), 100);
    settings.setDailyBudget(0);
    QCOMPARE(settings.dailyBudget(), 1);
    settings.setDailyBudget(250);
    // A new CoachSettings on the same database sees 250, so the budget is stored in the database
    // and not only held by the object.
    QCOMPARE(CoachSettings(m_db).dailyBudget(), 250);
    settings.setValue(QStringLiteral("DAILY_BUDGET"), QStringLiteral("lots"));
    // A stored value that cannot be parsed falls back to the default of 100.
    QCOMPARE(settings.dailyBudget(), 100);

    QVERIFY(!settings.personalWeights());
    // Without personal weights, the model uses the default weights.
    QCOMPARE(settings.model().weights(), defaultFsrsWeights());
    FsrsWeights mine = defaultFsrsWeights();
    mine[0] = 0.3;
    mine[20] = 0.2;
    settings.setPersonalWeights(mine);
    // Two weights are changed, and a new settings object reads back the same list.
    QCOMPARE(CoachSettings(m_db).model().weights(), mine);
    settings.setValue(QStringLiteral("PERSONAL_WEIGHTS"), QStringLiteral("0.3,nan,1"));
    // A stored list that does not parse as a full set of weights, here with a nan in it, falls
    // back to the defaults.
    QCOMPARE(settings.model().weights(), defaultFsrsWeights());
    settings.setPersonalWeights(std::nullopt);
    // Setting nullopt removes the stored key instead of saving an empty value.
    QVERIFY(!settings.value(QStringLiteral("PERSONAL_WEIGHTS")));
}

QTEST_GUILESS_MAIN(TestReviewFeed)
#include "tst_reviewfeed.moc"
