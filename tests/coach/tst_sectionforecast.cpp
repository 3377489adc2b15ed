// A section's expected points from its pool's recall on the exam date, the recall of questions never seen, and the
// error of forecasts against the scores the papers got.

#include "coach/SectionForecast.h"

#include <QtTest>

using namespace examora::coach;

namespace {
constexpr qint64 kBaseMs = 1772442000000;  // 2026-03-02 09:00 UTC
constexpr qint64 kDayMs = Fsrs::kDayMs;
}  // namespace

class TestSectionForecast : public QObject {
    Q_OBJECT
private slots:
    void forecast_poolRecallOnExamDate();
    void unseenRecall_firstSightsInTimeOrder();
    void error_meanOverSections();
};

void TestSectionForecast::forecast_poolRecallOnExamDate() {
    const Fsrs model;
    const SectionShape shape{1, QStringLiteral("A1型题"), 1, 20.0};
    // Two questions learnt well on the base day, two never seen.
    MemoryState known = model.review(std::nullopt, kBaseMs, Rating::Good);
    known = model.review(known, kBaseMs + 3 * kDayMs, Rating::Good);
    const std::vector<MemoryState> reviewed = {known, known};

    // On the day of the last review both are remembered for sure: (1 + 1 + 2 * 0.25) / 4 of the marks.
    const SectionForecast sameDay = forecastSection(shape, 4, reviewed, model, known.lastReviewMs + 1000, 0.25);
    QCOMPARE(sameDay.poolSize, 4);
    QCOMPARE(sameDay.reviewed, 2);
    QCOMPARE(sameDay.title, shape.title);
    QVERIFY(qFuzzyCompare(sameDay.predictedPoints, 20.0 * 2.5 / 4));

    // Forgetting: an exam further away predicts fewer points, never fewer than the unseen questions bring.
    const SectionForecast month = forecastSection(shape, 4, reviewed, model, known.lastReviewMs + 30 * kDayMs, 0.25);
    const SectionForecast year = forecastSection(shape, 4, reviewed, model, known.lastReviewMs + 365 * kDayMs, 0.25);
    QVERIFY(month.predictedPoints < sameDay.predictedPoints);
    QVERIFY(year.predictedPoints < month.predictedPoints);
    QVERIFY(year.predictedPoints > 20.0 * 0.5 / 4);
    const double recall30 = model.recallAt(known, known.lastReviewMs + 30 * kDayMs);
    QVERIFY(qFuzzyCompare(month.predictedPoints, 20.0 * (2 * recall30 + 0.5) / 4));

    // An empty pool predicts nothing; more memories than questions count as the whole pool.
    QCOMPARE(forecastSection(shape, 0, reviewed, model, kBaseMs, 0.25).predictedPoints, 0.0);
    QVERIFY(qFuzzyCompare(forecastSection(shape, 1, reviewed, model, known.lastReviewMs, 0.25).predictedPoints, 20.0));
    // A recall outside 0..1 is kept within it.
    QVERIFY(qFuzzyCompare(forecastSection(shape, 2, {}, model, kBaseMs, 1.5).predictedPoints, 20.0));
}

void TestSectionForecast::unseenRecall_firstSightsInTimeOrder() {
    std::vector<ReviewEvent> events;
    // 30 questions: the first sight of the first 12 right; each also answered again later the other way.
    for (int q = 0; q < 30; ++q) {
        const bool firstRight = q < 12;
        // The later review comes first in the log: the first sight is found by time.
        events.push_back({q, 1, kBaseMs + 5 * kDayMs, firstRight ? Rating::Again : Rating::Good});
        events.push_back({q, 1, kBaseMs, firstRight ? Rating::Good : Rating::Again});
    }
    QVERIFY(qFuzzyCompare(UnseenRecall::of(events), 12.0 / 30));
    // The same id under another kind is another question.
    events.push_back({0, 2, kBaseMs, Rating::Good});
    QVERIFY(qFuzzyCompare(UnseenRecall::of(events), 13.0 / 31));
    // Too few first sights: no evidence.
    events.resize(2 * (UnseenRecall::kMinimumFirstSights - 1));
    QCOMPARE(UnseenRecall::of(events), UnseenRecall::kNoEvidenceRecall);
    QCOMPARE(UnseenRecall::of({}), UnseenRecall::kNoEvidenceRecall);
}

void TestSectionForecast::error_meanOverSections() {
    QCOMPARE(forecastError({}).sections, 0);
    QCOMPARE(forecastError({}).meanAbsolute, 0.0);
    const std::vector<ForecastOutcome> outcomes = {
        {1, kBaseMs, 1, QStringLiteral("A1"), 20, 15, 12},           // 3 too high
        {1, kBaseMs, 2, QStringLiteral("X"), 20, 10, 11},            // 1 too low
        {2, kBaseMs + kDayMs, 1, QStringLiteral("A1"), 20, 14, 18},  // 4 too low
    };
    const ForecastError e = forecastError(outcomes);
    QCOMPARE(e.sections, 3);
    QCOMPARE(e.papers, 2);
    QVERIFY(qFuzzyCompare(e.meanAbsolute, 8.0 / 3));
    QVERIFY(qFuzzyCompare(e.meanSigned, -2.0 / 3));
}

QTEST_APPLESS_MAIN(TestSectionForecast)
#include "tst_sectionforecast.moc"
