// The review coach on the large bank, its 200,000 practice answers taken as the review log: every memory state
// rebuilt from the log against reading the log alone (coach.replay.200k); today's review queue, weakest first
// (coach.due); the plan to an exam 90 days away over the 100,000 questions with the default budget (coach.plan).
// usage: bench_coach BANK.db3 [name-prefix]

#include "BenchSupport.h"
#include "coach/PredictionScore.h"
#include "coach/ReviewLog.h"
#include "coach/StudyPlanner.h"
#include "coach/WeightFit.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

using namespace examora;

namespace {

// Taken as the bank's question total: in the plan, each question without a memory state counts as
// new.
constexpr std::int64_t kBankQuestions = 100'000;

// The practice history as the review log would have recorded it: wrong answers Again, right ones Good.
void fillReviewLog(Database& db) {
    // A log that already holds rows is kept as it is, so the practice answers are never added
    // twice.
    if (db.scalar(QStringLiteral("select count(*) from tbl_review_log")).toLongLong() > 0) return;
    // One transaction for the whole insert of about 200,000 rows.
    Transaction tx(db);
    // Each review gets 32 lowercase hex characters from 16 random bytes as its id, rating 3 when
    // right and 1 when wrong, no time spent and source 0, inserted in answer order.
    db.exec(QStringLiteral(
        "insert into tbl_review_log (REVIEW_ID, LEVEL_ID, LEVEL_TYPE, REVIEWED_AT, RATING, MS_SPENT, SOURCE) "
        "select lower(hex(randomblob(16))), level_id, level_type, answered_at, case when if_right then 3 else 1 end, "
        "0, 0 from tbl_practice_answer order by answered_at"));
    tx.commit();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_coach BANK.db3 [name-prefix]\n");
        return 2;
    }
    const std::string prefix = argc > 2 ? argv[2] : "";
    if (!bench::selected("coach.", prefix) && !bench::selected(prefix, "coach.")) return 0;
    try {
        // The bank is copied into a temporary folder because the log is written to it; the folder
        // goes away with `tmp`, also when an exception leaves the block.
        QTemporaryDir tmp;
        const QString bank = tmp.filePath(QStringLiteral("bank.db3"));
        if (!QFile::copy(QString::fromLocal8Bit(argv[1]), bank)) throw std::runtime_error("cannot copy the bank");
        Database db;
        openBank(db, bank);
        fillReviewLog(db);
        coach::ReviewLog log(db);
        const std::int64_t reviews = log.size();
        if (bench::selected("coach.replay.200k", prefix)) {
            // The reference only reads the events and throws if their count differs from the log's
            // size.
            const double reference = bench::medianMs([&] {
                if (static_cast<std::int64_t>(log.events().size()) != reviews) throw std::runtime_error("short log");
            });
            const double replay = bench::medianMs([&] { log.rebuildMemoryStates(); });
            bench::report("coach.replay.200k", replay, reference);
        } else {
            // Without the replay figure the states are still rebuilt once, as the due queue and
            // the plan read them.
            log.rebuildMemoryStates();
        }
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        // The last millisecond of today in local time: midnight of tomorrow minus one.
        const std::int64_t endOfDay = QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)).toMSecsSinceEpoch() - 1;
        if (bench::selected("coach.due", prefix)) {
            std::size_t due = 0;
            // The count kept is the one from the last timed run.
            bench::report("coach.due", bench::medianMs([&] { due = log.dueQuestions(now, endOfDay).size(); }));
            std::fprintf(stderr, "coach.due: %zu questions due of %lld reviewed\n", due,
                         static_cast<long long>(log.memoryStates().size()));
        }
        if (bench::selected("coach.fit", prefix)) {
            // Personal weights fitted on the first 20,000 reviews of the log, as the background fit runs.
            std::vector<coach::ReviewEvent> events = log.events();
            // Sorted by time so that the first 20,000 are the earliest reviews; a shorter log is
            // taken whole.
            std::sort(events.begin(), events.end(),
                      [](const coach::ReviewEvent& a, const coach::ReviewEvent& b) { return a.atMs < b.atMs; });
            events.resize(std::min<std::size_t>(events.size(), 20'000));
            coach::WeightFit fit;
            // With one run, medianMs fits twice: once to warm up, once timed.
            bench::report("coach.fit", bench::medianMs([&] { fit = coach::fitWeights(events); }, 1));
            std::fprintf(stderr, "coach.fit: held-out log loss default %.4f fitted %.4f\n", fit.defaults.logLoss,
                         fit.fitted.logLoss);
        }
        if (bench::selected("coach.score", prefix)) {
            // Not a time: how well the default weights predict the synthetic history (its later fifth).
            const std::vector<coach::ReviewEvent> events = log.events();
            // `first` starts at the largest value so that any event lowers it; with no events it
            // stays there and `last` stays 0.
            std::int64_t first = std::numeric_limits<std::int64_t>::max(), last = 0;
            for (const coach::ReviewEvent& e : events) {
                first = std::min(first, e.atMs);
                last = std::max(last, e.atMs);
            }
            const coach::PredictionScore all = coach::scorePredictions(events, log.model());
            // The cut falls four fifths of the way through the history: events from 1,000 to 6,000
            // ms put it at 5,000.
            const coach::PredictionScore later =
                coach::scorePredictions(events, log.model(), first + (last - first) * 4 / 5);
            std::fprintf(stderr,
                         "coach.score: default weights, %lld reviews: log loss %.4f, RMSE(bins) %.4f; later fifth, "
                         "%lld reviews: log loss %.4f, RMSE(bins) %.4f\n",
                         static_cast<long long>(all.reviews), all.logLoss, all.rmseBins,
                         static_cast<long long>(later.reviews), later.logLoss, later.rmseBins);
        }
        if (bench::selected("coach.plan", prefix)) {
            coach::StudyPlan plan;
            bench::report("coach.plan", bench::medianMs([&] {
                              // The input is built inside the timed run, so copying the memory
                              // states counts in the figure.
                              coach::PlanInput input;
                              input.nowMs = now;
                              input.daysToExam = 90;
                              input.reviewed = log.memoryStates();
                              // With 30,000 questions reviewed, 70,000 are planned as new.
                              input.newQuestions = kBankQuestions - static_cast<std::int64_t>(input.reviewed.size());
                              plan = coach::StudyPlanner(log.model()).plan(input);
                          }));
            std::fprintf(stderr, "coach.plan: %s\n", plan.summaryText().toUtf8().constData());
        }
    } catch (const std::exception& e) {
        // Any failure prints its message and exits with 1.
        std::fprintf(stderr, "bench_coach: %s\n", e.what());
        return 1;
    }
    return 0;
}
