/*
 * Reads every correction recorded in tbl_question_corrections, newest first, and adds where each
 * question now stands in the bank. The rows are read in one pass, and the statement is closed
 * before a RecordsAside lookup fills in the current text and chapter title. A question the bank no
 * longer holds keeps both of those empty.
 */
#include "CorrectedQuestions.h"

#include "BankSchema.h"
#include "Database.h"
#include "RecordsAside.h"

namespace examora {

QVector<CorrectedQuestion> listCorrectedQuestions(Database& db) {
    QVector<CorrectedQuestion> out;
    // scalar gives an invalid QVariant when no row comes back, so a bank without the table returns
    // an empty list instead of failing in prepare.
    if (!db.scalar(QStringLiteral("select 1 from sqlite_master where type = 'table' and name = "
                                  "'tbl_question_corrections'"))
             .isValid())
        return out;
    {
        // CORRECTION_ID breaks ties between corrections stamped in the same millisecond, so their
        // order is fixed.
        Statement st = db.prepare(QStringLiteral(
            "select LEVEL_TYPE, LEVEL_ID, OLD_TEXT, OLD_KEY, NEW_KEY, VERDICTS_CHANGED, CORRECTED_AT from "
            "tbl_question_corrections order by CORRECTED_AT desc, CORRECTION_ID desc"));
        while (st.next()) {
            CorrectedQuestion c;
            c.itemKind = static_cast<int>(st.int64(0));
            c.itemId = st.int64(1);
            c.oldText = st.text(2);
            c.oldKey = st.text(3);
            c.newKey = st.text(4);
            c.verdictsChanged = st.int64(5);
            c.correctedAt = st.int64(6);
            out.push_back(c);
        }
    }
    RecordsAside lookup(db);
    for (CorrectedQuestion& c : out) {
        if (const std::optional<QuestionPlace> place = lookup.placeOf(c.itemKind, c.itemId)) {
            c.currentText = place->html;
            c.chapterTitle = place->chapterTitle;
        }
    }
    return out;
}

}  // namespace examora
