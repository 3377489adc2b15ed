// Personal weights: fitted on the earlier part of a log drawn from known weights, they must predict its later part
// better than the defaults; the threshold for a fit; a fit stopped part way is no fit.

#include "coach/WeightFit.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace examora::coach;

namespace {
constexpr qint64 kBaseMs = 1772442000000;  // 2026-03-02 09:00 UTC
constexpr qint64 kDayMs = Fsrs::kDayMs;

// A candidate who forgets faster than the defaults expect, reviewing near (not at) the due dates, every answer
// drawn with the true model's recall.
std::vector<ReviewEvent> syntheticLog(const Fsrs& truth, int questions, int days, quint32 seed) {
    QRandomGenerator rng(seed);
    std::vector<ReviewEvent> events;
    for (int q = 0; q < questions; ++q) {
        std::int64_t at = kBaseMs + rng.bounded(days / 4) * kDayMs + rng.bounded(3600000);
        std::optional<MemoryState> state;
        while (at < kBaseMs + days * kDayMs) {
            const double p = state ? truth.recallAt(*state, at) : 0.6;
            const Rating r = rng.generateDouble() < p ? Rating::Good : Rating::Again;
            events.push_back({q, 1, at, r});
            state = truth.review(state, at, r);
            const double jitter = 0.5 + 1.5 * rng.generateDouble();
            at += std::max<std::int64_t>(1, std::llround(state->intervalDays * jitter)) * kDayMs;
        }
    }
    return events;
}

FsrsWeights forgetfulWeights() {
    FsrsWeights w = defaultFsrsWeights();
    w[0] = 0.1;
    w[1] = 0.4;
    w[2] = 0.8;
    w[3] = 2.5;
    w[8] = 1.2;
    w[20] = 0.4;
    return w;
}
}  // namespace

class TestWeightFit : public QObject {
    Q_OBJECT
private slots:
    void fit_predictsHeldOutPartBetter();
    void threshold_reviewsAndDays();
    void fit_cancelledIsNoFit();
};

void TestWeightFit::fit_predictsHeldOutPartBetter() {
    const std::vector<ReviewEvent> events = syntheticLog(Fsrs(forgetfulWeights()), 1500, 240, 7);
    QVERIFY(FitThreshold::reached(events));
    int told = 0;
    const WeightFit fit = fitWeights(events, 40, [&told](int done, int total) {
        told = done;
        return total == 40;
    });
    QCOMPARE(told, 40);
    qInfo(
        "reviews %zu, trained on %lld; held-out log loss default %.4f fitted %.4f; RMSE(bins) default %.4f "
        "fitted %.4f",
        events.size(), static_cast<long long>(fit.trainReviews), fit.defaults.logLoss, fit.fitted.logLoss,
        fit.defaults.rmseBins, fit.fitted.rmseBins);
    QVERIFY(fit.defaults.reviews > 500);
    QCOMPARE(fit.fitted.reviews, fit.defaults.reviews);
    QVERIFY(fit.fitted.logLoss < fit.defaults.logLoss - 0.01);
    QVERIFY(fit.better());
    for (std::size_t i = 0; i < fit.weights.size(); ++i) {
        QVERIFY(fit.weights[i] >= fsrsWeightRange(i)[0]);
        QVERIFY(fit.weights[i] <= fsrsWeightRange(i)[1]);
    }
    // The split is by time: everything trained on comes before everything judged.
    std::int64_t before = 0;
    for (const ReviewEvent& e : events) before += e.atMs < fit.splitMs ? 1 : 0;
    QCOMPARE(before, fit.trainReviews);
}

void TestWeightFit::threshold_reviewsAndDays() {
    std::vector<ReviewEvent> events;
    // Enough reviews on too few days, then enough days.
    for (int i = 0; i < FitThreshold::kMinimumReviews; ++i)
        events.push_back({i, 1, kBaseMs + (i % (FitThreshold::kMinimumDays - 1)) * kDayMs, Rating::Good});
    QVERIFY(!FitThreshold::reached(events));
    events.back().atMs = kBaseMs + 30 * kDayMs;
    QVERIFY(FitThreshold::reached(events));
    // Enough days with one review too few.
    events.erase(events.begin());
    QVERIFY(!FitThreshold::reached(events));
}

void TestWeightFit::fit_cancelledIsNoFit() {
    const std::vector<ReviewEvent> events = syntheticLog(Fsrs(forgetfulWeights()), 200, 120, 3);
    const WeightFit fit = fitWeights(events, 40, [](int done, int) { return done < 2; });
    QVERIFY(fit.cancelled);
    QVERIFY(!fit.better());
}

QTEST_APPLESS_MAIN(TestWeightFit)
#include "tst_weightfit.moc"
