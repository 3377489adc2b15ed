#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

#include <optional>

namespace examora {
class Database;
}

namespace examora::exam {

// The row of an exam question as the page needs it.
struct ExamPageQuestion {
    std::int64_t levelId = 0;
    int levelType = 0;      // exam item kind
    std::int64_t lsid = 0;  // position
    QString levelCode;      // number (kinds 1, 2) or index within the stem (99, 88)
    QString levelValue;
    QString explainValue;
    QString upperLevelId;  // as text; "-1" marks a row without stem
    QString userAnswer;
};

struct ExamPageStem {
    QString levelCode;
    QString levelValue;
};

struct ExamPageOption {
    std::int64_t questionId = 0;
    QString code;
    QString value;
    bool right = false;
};

// The body of the exam page for one question: the question (with its stem above a sub-question), one input
// per option with the candidate's choice checked, and the answer block — hidden with the explanation while
// the paper is answered, visible without it in the review. Options in QUESTION_CODE order; bank texts go in
// unchanged.
QString examPageBody(const ExamPageQuestion& q, const ExamPageStem& stem, const QVector<ExamPageOption>& options,
                     bool review);

// The exam question at a position (1-based) as the page query pages it; nullopt past the end.
std::optional<ExamPageQuestion> readExamQuestion(Database& db, int position);

// The body for the question at a position, read from the exam tables; empty past the end.
QString readExamPageBody(Database& db, int position, bool review);

}  // namespace examora::exam
