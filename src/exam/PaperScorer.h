#pragma once

#include "ExamTypes.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

namespace examora {
class Database;
}

namespace examora::exam {

// A row of problem_type_config: one section of the paper.
struct SectionRow {
    int subjectTypeId = 0;
    QString title;
    int problemNo = 0;
    int realTypeId = 0;
};

// The sections of a title's paper in table order: every row for DeputySenior, sections 2 and 7 for FullSenior.
// The answer sheet and the scoring walk the same rows.
QVector<SectionRow> readSectionRows(Database& db, TitleLevel title);

// A result row of TBL_KNOWLEDGE_SCORE.
struct SectionScore {
    int subjectTypeId = 0;
    QString title;
    int problemTotal = 0;
    int rightTotal = 0;
    double scoreTotal = 0;
    double score = 0;
    double accuracy = 0;
    bool operator==(const SectionScore&) const = default;
};

// Points per question in hundredths of a point: 1 for single choice, 2 for multiple choice, 24 (shared stem)
// or 36 / 50 (case analysis, DeputySenior / FullSenior) spread over the section and rounded to two decimals
// with halves away from zero; any other section keeps the previous section's value.
int pointsPerQuestionCents(int subjectTypeId, int problemTotal, TitleLevel title, int previousCents);

// The percentage of right answers as a whole number: the ratio rounded to two decimals, halves to even.
int accuracyPercent(int rightTotal, int problemTotal);

// When a paper was submitted and how long the candidate took, for the exam history.
struct PaperStamp {
    std::int64_t submittedAtMs = 0;  // milliseconds since 1970, UTC; 0 takes the current time
    int minutesUsed = 0;
};

// Scores the answers of the exam table, section by section, in one transaction: replaces the rows of
// TBL_KNOWLEDGE_SCORE, enters every wrongly answered question in the error book, and adds the paper with its
// sections to the exam history (a paper without questions is not kept). The walk ends at the first section
// without questions. On an error nothing of it stays (the previous scores included).
// `alsoInTransaction` runs last, inside the same transaction (marking the paper submitted).
QVector<SectionScore> scorePaper(Database& db, TitleLevel title, const PaperStamp& stamp = {},
                                 const std::function<void()>& alsoInTransaction = {});

// A section of the paper now in the exam tables with its number of questions and its full marks, as the scoring
// will count them (the walk ends at the first section without questions).
struct SectionMarks {
    SectionRow row;
    int problemTotal = 0;
    double fullPoints = 0;
};
QVector<SectionMarks> drawnPaperMarks(Database& db, TitleLevel title);

// Adds a scored paper to the exam history (tbl_exam_paper and its sections); nothing for a paper without sections.
void recordPaperHistory(Database& db, TitleLevel title, const PaperStamp& stamp, const QVector<SectionScore>& scores);

}  // namespace examora::exam
