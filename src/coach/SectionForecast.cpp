/*
 * Forecasts mock exam section scores from the review coach's memory states and checks them against
 * real scores. poolOfExamKind names the question pool of a section, UnseenRecall gives a recall
 * for never-reviewed questions, and forecastSection averages recall over the pool.
 * storeSectionForecasts writes one row per section for the open paper before the exam. Once the
 * paper is scored, linkSubmittedForecast ties those rows to its tbl_exam_paper row, and only
 * linked rows come back from forecastOutcomes for forecastError.
 */
#include "SectionForecast.h"

#include "CoachSettings.h"
#include "ReviewLog.h"
#include "store/BankCodes.h"
#include "store/Database.h"
#include "store/OwnTables.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace examora::coach {

double UnseenRecall::of(const std::vector<ReviewEvent>& events) {
    // The first review of each question: the events are not necessarily in order.
    struct First {
        std::int64_t atMs;
        bool right;
    };
    std::map<std::pair<int, std::int64_t>, First> first;
    for (const ReviewEvent& e : events) {
        const auto key = std::make_pair(e.itemKind, e.itemId);
        const auto it = first.find(key);
        // The strict < keeps the first-seen event among reviews at the same millisecond; anything
        // but Again (Hard included) counts as right.
        if (it == first.end() || e.atMs < it->second.atMs) first[key] = {e.atMs, e.rating != Rating::Again};
    }
    // For example, 19 first sights give 0.5 whatever their answers, while 25 with 15 right give
    // 0.6.
    if (first.size() < static_cast<std::size_t>(kMinimumFirstSights)) return kNoEvidenceRecall;
    const auto right = std::count_if(first.begin(), first.end(), [](const auto& f) { return f.second.right; });
    return static_cast<double>(right) / static_cast<double>(first.size());
}

SectionForecast forecastSection(const SectionShape& shape, std::int64_t poolSize,
                                const std::vector<MemoryState>& reviewedInPool, const Fsrs& model, std::int64_t atMs,
                                double unseenRecall) {
    SectionForecast f;
    f.subjectTypeId = shape.subjectTypeId;
    f.title = shape.title;
    f.fullPoints = shape.fullPoints;
    f.poolSize = std::max<std::int64_t>(poolSize, 0);
    // Memories beyond the pool size are ignored, and only the first `reviewed` of them are summed.
    f.reviewed = std::min<std::int64_t>(static_cast<std::int64_t>(reviewedInPool.size()), f.poolSize);
    // An empty or negative pool keeps predictedPoints at 0.
    if (f.poolSize == 0) return f;
    double recallSum = 0;
    for (std::int64_t i = 0; i < f.reviewed; ++i) recallSum += model.recallAt(reviewedInPool[i], atMs);
    // For example, with a pool of 100, 40 reviewed recalls summing to 30 and unseenRecall 0.6, the
    // sum is 30 + 0.6 × 60 = 66. With 20 full marks this predicts 20 × 66 / 100 = 13.2 points.
    recallSum += std::clamp(unseenRecall, 0.0, 1.0) * static_cast<double>(f.poolSize - f.reviewed);
    f.predictedPoints = shape.fullPoints * recallSum / static_cast<double>(f.poolSize);
    return f;
}

ForecastError forecastError(const std::vector<ForecastOutcome>& outcomes) {
    ForecastError e;
    std::set<std::int64_t> papers;
    double absolute = 0, signedSum = 0;
    for (const ForecastOutcome& o : outcomes) {
        const double d = o.predictedPoints - o.actualPoints;
        absolute += std::abs(d);
        signedSum += d;
        ++e.sections;
        papers.insert(o.paperId);
    }
    // Papers counts distinct paper ids; with no outcomes both means stay 0.
    e.papers = static_cast<int>(papers.size());
    if (e.sections > 0) {
        e.meanAbsolute = absolute / e.sections;
        e.meanSigned = signedSum / e.sections;
    }
    return e;
}

std::optional<PoolSource> poolOfExamKind(int examKind) {
    // The exam draws single and multiple choice from their own tables, the sub-questions of shared stems
    // (level_type 0) and of cases (level_type 1) from ICOM_ALL_LEVEL_TABLE under their stems.
    const auto subQuestions = [](int stemType) {
        // Selects the children of top-level stems (UPPER_LEVEL_ID = -1) of the given level_type,
        // not the stems themselves.
        return QStringLiteral(
                   "select LEVEL_ID from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID in (select LEVEL_ID from "
                   "ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID=-1 and level_type=%1)")
            .arg(stemType);
    };
    switch (examKind) {
        case 1:
            return PoolSource{static_cast<int>(ItemKind::Single),
                              QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE")};
        case 2:
            return PoolSource{static_cast<int>(ItemKind::Multiple),
                              QStringLiteral("select LEVEL_ID from ICOM_CHECK_LEVEL_TABLE")};
        case 99:
            // Kinds 99 and 88 both map to ItemKind::SharedStem and differ only in the stem type of
            // their pool.
            return PoolSource{static_cast<int>(ItemKind::SharedStem), subQuestions(0)};
        case 88:
            return PoolSource{static_cast<int>(ItemKind::SharedStem), subQuestions(1)};
        default:
            return std::nullopt;
    }
}

std::vector<SectionForecast> storeSectionForecasts(Database& db, const std::vector<SectionShape>& sections,
                                                   std::int64_t examDateMs, std::int64_t nowMs) {
    ensureOwnTables(db);
    // The paper is the newest unsubmitted session; without one nothing is written.
    const QVariant paper = db.scalar(QStringLiteral("select max(PAPER_ID) from tbl_exam_session where SUBMITTED=0"));
    if (!paper.isValid() || paper.isNull()) return {};
    const std::int64_t paperId = paper.toLongLong();
    // A paper with any stored forecast row returns an empty list and writes nothing, so its first
    // forecast stands.
    if (db.scalar(QStringLiteral("select 1 from tbl_section_forecast where PAPER_ID=?"), paperId).isValid()) return {};

    CoachSettings settings(db);
    ReviewLog log(db, settings.model());
    // The cache is rebuilt first so the memory rows read below match the log and the model's
    // weights.
    log.ensureMemoryStatesCurrent();
    const double unseen = UnseenRecall::of(log.events());
    // An exam date in the past is forecast at now.
    const std::int64_t atMs = std::max(examDateMs, nowMs);
    std::vector<SectionForecast> out;
    // Every section's row is written inside this one savepoint, released only after the last
    // section.
    Savepoint unit(db);
    Statement insert = db.prepare(
        QStringLiteral("insert into tbl_section_forecast (PAPER_ID, SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, SCORE_TOTAL, "
                       "PREDICTED_SCORE, POOL_SIZE, REVIEWED, FORECAST_FOR, FORECAST_AT) values (?,?,?,?,?,?,?,?,?)"));
    for (const SectionShape& shape : sections) {
        const std::optional<PoolSource> pool = poolOfExamKind(shape.examKind);
        std::int64_t poolSize = 0;
        std::vector<MemoryState> memories;
        if (pool) {
            // The pool's select is embedded as a subquery, so the count includes questions never
            // reviewed.
            poolSize = db.scalar(QStringLiteral("select count(*) from (%1)").arg(pool->idsSql)).toLongLong();
            Statement st =
                db.prepare(QStringLiteral("select STABILITY, DIFFICULTY, LAST_REVIEW_AT, DUE_AT, REVIEWS, LAPSES from "
                                          "tbl_memory_state where LEVEL_TYPE=? and LEVEL_ID in (%1)")
                               .arg(pool->idsSql));
            // The pool selects take no parameters, so the single placeholder is LEVEL_TYPE.
            st.bindAll(pool->itemKind);
            while (st.next()) {
                MemoryState m;
                m.stability = st.real(0);
                m.difficulty = st.real(1);
                m.lastReviewMs = st.int64(2);
                m.dueMs = st.int64(3);
                m.reviews = static_cast<int>(st.int64(4));
                m.lapses = static_cast<int>(st.int64(5));
                memories.push_back(m);
            }
        }
        // A section whose exam kind is unknown gets a pool of 0 and a 0-point forecast, but its
        // row is still stored.
        const SectionForecast f = forecastSection(shape, poolSize, memories, log.model(), atMs, unseen);
        insert.reset();
        insert
            .bindAll(paperId, f.subjectTypeId, f.title, f.fullPoints, f.predictedPoints, f.poolSize, f.reviewed, atMs,
                     nowMs)
            .exec();
        out.push_back(f);
    }
    unit.release();
    return out;
}

bool linkSubmittedForecast(Database& db) {
    ensureOwnTables(db);
    // It links the newest submitted session to the newest scored paper.
    const QVariant session = db.scalar(QStringLiteral("select max(PAPER_ID) from tbl_exam_session where SUBMITTED=1"));
    const QVariant scored = db.scalar(QStringLiteral("select max(PAPER_ID) from tbl_exam_paper"));
    if (!session.isValid() || session.isNull() || !scored.isValid() || scored.isNull()) return false;
    Statement st = db.prepare(
        QStringLiteral("update tbl_section_forecast set EXAM_PAPER_ID=? where PAPER_ID=? and EXAM_PAPER_ID is null"));
    st.bindAll(std::int64_t(scored.toLongLong()), std::int64_t(session.toLongLong())).exec();
    return db.changes() > 0;
}

std::vector<ForecastOutcome> forecastOutcomes(Database& db) {
    ensureOwnTables(db);
    // Inner joins drop forecasts that are not linked and sections with no score row for their
    // paper.
    Statement st = db.prepare(QStringLiteral(
        "select p.PAPER_ID, p.SUBMITTED_AT, f.SUBJECT_TYPE_ID, f.SUBJECT_TYPE_TITLE, f.SCORE_TOTAL, f.PREDICTED_SCORE, "
        "s.SCORE from tbl_section_forecast f join tbl_exam_paper p on p.PAPER_ID=f.EXAM_PAPER_ID "
        "join tbl_exam_paper_section s on s.PAPER_ID=f.EXAM_PAPER_ID and s.SUBJECT_TYPE_ID=f.SUBJECT_TYPE_ID "
        "order by p.SUBMITTED_AT, p.PAPER_ID, f.SUBJECT_TYPE_ID"));
    std::vector<ForecastOutcome> out;
    while (st.next()) {
        ForecastOutcome o;
        o.paperId = st.int64(0);
        o.submittedAtMs = st.int64(1);
        o.subjectTypeId = static_cast<int>(st.int64(2));
        o.title = st.text(3);
        o.fullPoints = st.real(4);
        o.predictedPoints = st.real(5);
        o.actualPoints = st.real(6);
        out.push_back(o);
    }
    return out;
}

}  // namespace examora::coach
