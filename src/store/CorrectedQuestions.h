#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

namespace examora {

class Database;

// A question a carry found corrected (tbl_question_corrections): the same question with another answer key or other
// options, on which the stored answers were judged again.
struct CorrectedQuestion {
    int itemKind = 0;
    std::int64_t itemId = 0;
    QString oldText;       // the question's text before the correction (HTML)
    QString currentText;   // its text in the bank now (HTML); empty when the bank no longer has it
    QString chapterTitle;  // its chapter in the bank now
    QString oldKey;
    QString newKey;
    std::int64_t verdictsChanged = 0;
    std::int64_t correctedAt = 0;  // ms since 1970 (UTC)
};

// Every corrected question, the latest correction first; none in a bank without the table.
QVector<CorrectedQuestion> listCorrectedQuestions(Database& db);

}  // namespace examora
