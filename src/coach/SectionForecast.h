#pragma once

#include "Fsrs.h"
#include "ReviewReplay.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace examora {
class Database;
}

namespace examora::coach {

// A section of a mock exam paper as the exam draws it: its question type (SUBJECT_TYPE_ID), heading, the exam kind
// of its questions (Real_Type_id: 1, 2, 99 or 88, which names the pool it draws from) and its full marks.
struct SectionShape {
    int subjectTypeId = 0;
    QString title;
    int examKind = 0;
    double fullPoints = 0;
};

// A section's expected points: its full marks times the mean predicted recall of its question pool on the exam
// date. Every question of the pool is as likely to be drawn, so this is the expected score of a random paper.
struct SectionForecast {
    int subjectTypeId = 0;
    QString title;
    double fullPoints = 0;
    double predictedPoints = 0;
    std::int64_t poolSize = 0;  // questions the section draws from
    std::int64_t reviewed = 0;  // of them, those with a memory in the review log
};

// The predicted recall of a question never reviewed: the share of first reviews in the log answered right (what the
// candidate knows of a question on first sight), kNoEvidenceRecall while the log has fewer than kMinimumFirstSights
// first reviews.
struct UnseenRecall {
    static constexpr double kNoEvidenceRecall = 0.5;
    static constexpr int kMinimumFirstSights = 20;
    static double of(const std::vector<ReviewEvent>& events);
};

// The expected points of a section from the memories of its pool's reviewed questions at `atMs`; the other
// questions of the pool (poolSize minus the memories) count with `unseenRecall`. An empty pool predicts nothing.
SectionForecast forecastSection(const SectionShape& shape, std::int64_t poolSize,
                                const std::vector<MemoryState>& reviewedInPool, const Fsrs& model, std::int64_t atMs,
                                double unseenRecall);

// A stored forecast beside the section score the paper then got.
struct ForecastOutcome {
    std::int64_t paperId = 0;  // tbl_exam_paper's PAPER_ID
    std::int64_t submittedAtMs = 0;
    int subjectTypeId = 0;
    QString title;
    double fullPoints = 0;
    double predictedPoints = 0;
    double actualPoints = 0;
};

// How far forecasts were from the scores: the mean absolute difference per section, the mean signed one
// (positive: the forecast was too high) and the number of sections and papers compared.
struct ForecastError {
    int sections = 0;
    int papers = 0;
    double meanAbsolute = 0;
    double meanSigned = 0;
};
ForecastError forecastError(const std::vector<ForecastOutcome>& outcomes);

// The pool of questions a section of this exam kind draws from, as the review log names them (ItemKind and id);
// empty for an unknown kind. Reads the bank's item tables.
struct PoolSource {
    int itemKind = 0;
    QString idsSql;  // a select of the pool's LEVEL_IDs
};
std::optional<PoolSource> poolOfExamKind(int examKind);

// Before a mock exam: the forecast of every section of the paper now in the exam tables (tbl_exam_session's
// PAPER_ID), on `examDateMs` (the stored exam date; now when there is none), with the memory model in use. A paper
// forecast already keeps its first forecast (a resumed paper is not forecast again with what was learnt since).
// Returns the forecasts stored; none without a paper.
std::vector<SectionForecast> storeSectionForecasts(Database& db, const std::vector<SectionShape>& sections,
                                                   std::int64_t examDateMs, std::int64_t nowMs);

// After a paper is scored: ties the submitted paper's forecast to its row of tbl_exam_paper (the newest one).
// Returns whether there was a forecast to tie.
bool linkSubmittedForecast(Database& db);

// Every forecast with the score its paper got, oldest paper first.
std::vector<ForecastOutcome> forecastOutcomes(Database& db);

}  // namespace examora::coach
