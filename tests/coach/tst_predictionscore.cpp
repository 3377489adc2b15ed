// Scoring a model's predictions on a log: which reviews count, log loss and RMSE over bins on a hand-worked log,
// and on a log drawn from the model itself, where the right model must score better than a wrong one.

#include "coach/PredictionScore.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace examora::coach;

namespace {
constexpr qint64 kBaseMs = 1772442000000;  // 2026-03-02 09:00 UTC
constexpr qint64 kDayMs = Fsrs::kDayMs;
}  // namespace

class TestPredictionScore : public QObject {
    Q_OBJECT
private slots:
    void score_handWorkedLog();
    void score_logDrawnFromModel_rightModelScoresBetter();
};

void TestPredictionScore::score_handWorkedLog() {
    const Fsrs model;
    const std::vector<ReviewEvent> events = {
        {2, 1, kBaseMs + 10 * kDayMs, Rating::Again},  // B forgotten after ten days
        {1, 1, kBaseMs, Rating::Good},
        {1, 1, kBaseMs + 3 * 3'600'000, Rating::Again},  // same day: not scored, not a lapse
        {2, 1, kBaseMs, Rating::Good},
        {1, 1, kBaseMs + 3 * kDayMs, Rating::Good},  // A recalled after three days
    };
    // What the model predicted before the scored reviews.
    const MemoryState a =
        model.review(model.review(std::nullopt, kBaseMs, Rating::Good), kBaseMs + 3 * 3'600'000, Rating::Again);
    const MemoryState b = model.review(std::nullopt, kBaseMs, Rating::Good);
    const double pa = model.recall(3, a.stability);
    const double pb = model.recall(10, b.stability);

    const PredictionScore all = scorePredictions(events, model);
    QCOMPARE(all.reviews, 2);
    QVERIFY(qFuzzyCompare(all.logLoss, (-std::log(pa) - std::log(1 - pb)) / 2));
    // Three and ten days fall in different bins.
    QVERIFY(qFuzzyCompare(all.rmseBins, std::sqrt(((1 - pa) * (1 - pa) + pb * pb) / 2)));

    // Only the later part of a log split by time is scored.
    const PredictionScore later = scorePredictions(events, model, kBaseMs + 5 * kDayMs);
    QCOMPARE(later.reviews, 1);
    QVERIFY(qFuzzyCompare(later.logLoss, -std::log(1 - pb)));
    QVERIFY(qFuzzyCompare(later.rmseBins, pb));
    QCOMPARE(scorePredictions({}, model).reviews, 0);
}

void TestPredictionScore::score_logDrawnFromModel_rightModelScoresBetter() {
    // Answers drawn with the default model's own recall, reviewed at its due dates give or take a few days.
    const Fsrs truth;
    QRandomGenerator rng(11);
    std::vector<ReviewEvent> events;
    for (int q = 0; q < 2000; ++q) {
        std::optional<MemoryState> s;
        std::int64_t at = kBaseMs + rng.bounded(30) * kDayMs;
        for (int r = 0; r < 8; ++r) {
            Rating rating = Rating::Good;
            if (s) rating = rng.generateDouble() < truth.recallAt(*s, at) ? Rating::Good : Rating::Again;
            events.push_back({q, 1, at, rating});
            s = truth.review(s, at, rating);
            at = s->dueMs + (rng.bounded(7) - 2) * kDayMs;
            at = std::max<std::int64_t>(at, s->lastReviewMs + kDayMs);
        }
    }
    FsrsWeights wrong = defaultFsrsWeights();
    wrong[2] = 20;    // a first right answer taken as remembered for weeks
    wrong[10] = 0.1;  // and recall hardly strengthening memory
    const PredictionScore right = scorePredictions(events, truth);
    const PredictionScore off = scorePredictions(events, Fsrs(wrong));
    QVERIFY(right.reviews > 10000);
    QCOMPARE(off.reviews, right.reviews);
    QVERIFY2(right.rmseBins < 0.03, qPrintable(QString::number(right.rmseBins)));
    QVERIFY2(right.logLoss < off.logLoss, qPrintable(QStringLiteral("%1 vs %2").arg(right.logLoss).arg(off.logLoss)));
    QVERIFY(right.rmseBins < off.rmseBins);
}

QTEST_GUILESS_MAIN(TestPredictionScore)
#include "tst_predictionscore.moc"
