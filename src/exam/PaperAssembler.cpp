/*
 * Draws a new mock exam paper from the bank tables into ICOM_Person_Machine and
 * ICOM_Person_Machine_Answer. assemblePaper empties both tables inside one transaction. It then
 * calls drawItems for each section's top-level items in paper order, and drawSubQuestions for the
 * sub-questions of the drawn stems. Each call takes the last position given out and returns the
 * new last one, which the next call continues from.
 */
#include "PaperAssembler.h"

#include "store/Database.h"

#include <QVector>
#include <cstdint>

#include <optional>

namespace examora::exam {

namespace {

// Kinds 1 and 2 have their own bank tables; stems and sub-questions come from
// ICOM_ALL_LEVEL_TABLE.
QString itemSource(int kind) {
    return kind == ExamItemKind::Single     ? QStringLiteral("ICOM_RADIO_LEVEL_TABLE")
           : kind == ExamItemKind::Multiple ? QStringLiteral("ICOM_CHECK_LEVEL_TABLE")
                                            : QStringLiteral("ICOM_ALL_LEVEL_TABLE");
}

QString optionSource(int kind) {
    switch (kind) {
        case ExamItemKind::Single:
            return QStringLiteral("ICOM_RADIO_QUESTION_TABLE");
        case ExamItemKind::Multiple:
            return QStringLiteral("ICOM_CHECK_QUESTION_TABLE");
        case ExamItemKind::SharedSub:
        case ExamItemKind::CaseSub:
            return QStringLiteral("ICOM_ALL_QUESTION_TABLE");
        default:
            return QString();  // stems have no options
    }
}

// The draw itself picks ids only: ordering whole rows (with their texts) by RANDOM() would carry every text of
// the source through the sorter. The rows are then copied by key, in the drawn order.
QString drawStatement(int kind) {
    switch (kind) {
        case ExamItemKind::Single:
        case ExamItemKind::Multiple:
            return QStringLiteral("select LEVEL_ID from %1 order by RANDOM() limit ?").arg(itemSource(kind));
        case ExamItemKind::SharedStem:
        case ExamItemKind::CaseStem:
            // Only top-level bank rows (UPPER_LEVEL_ID -1) of one bank level_type can be drawn as
            // stems.
            return QStringLiteral(
                "select LEVEL_ID from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID =-1 and level_type=? "
                "order by RANDOM() limit ?");
        default:
            return QString();
    }
}

QString copyOptionsStatement(int kind) {
    // Copies every option of one item, keyed by LEVEL_ID, with its texts and IF_RIGHT unchanged.
    return QStringLiteral(
               "insert into ICOM_Person_Machine_Answer (LEVEL_ID, QUESTION_ID, QUESTION_VALUE, IF_RIGHT, "
               "QUESTION_CODE) select LEVEL_ID, QUESTION_ID, QUESTION_VALUE, IF_RIGHT, QUESTION_CODE "
               "from %1 where LEVEL_ID=?")
        .arg(optionSource(kind));
}

}  // namespace

int PaperAssembler::assemblePaper(TitleLevel title) {
    using namespace ExamItemKind;
    int lastQuestion = 0;  // last position given to an exam question
    int lastSharedStem = 0;
    int subQuestionCountS = 0;
    // One transaction for the whole paper: a failure part way (a full disk, say) must not leave stems without
    // their sub-questions behind; the previous paper then stays as it was.
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("delete from ICOM_Person_Machine"));
    m_db.exec(QStringLiteral("delete from ICOM_Person_Machine_Answer"));
    // DeputySenior draws 20 single, 10 multiple, 8 shared stems and 8 case stems. FullSenior draws
    // 25 multiple and 10 case stems, so its subQuestionCountS stays 0.
    if (title == TitleLevel::DeputySenior) {
        lastQuestion = drawItems(Single, 20, 0);
        lastQuestion = drawItems(Multiple, 10, lastQuestion);
        lastSharedStem = drawItems(SharedStem, 8, lastQuestion);
        drawItems(CaseStem, 8, lastSharedStem);
        // Sub-question positions continue from the last choice question, not from the stems.
        // Example: 30 choice questions and 8 shared stems of 3 subs each give the shared subs
        // positions 31–54, subQuestionCountS 24, and case subs from 55.
        const int afterShared = drawSubQuestions(SharedStem, SharedSub, lastQuestion);
        subQuestionCountS = afterShared - lastQuestion;
        drawSubQuestions(CaseStem, CaseSub, afterShared);
    } else {
        lastQuestion = drawItems(Multiple, 25, 0);
        drawItems(CaseStem, 10, lastQuestion);
        drawSubQuestions(CaseStem, CaseSub, lastQuestion);
    }
    tx.commit();
    return subQuestionCountS;
}

int PaperAssembler::drawItems(int kind, int count, int n) {
    const QString drawSql = drawStatement(kind);
    // An unknown kind or a count of 0 or less leaves n unchanged.
    if (drawSql.isEmpty() || count <= 0) return n;
    QVector<std::int64_t> ids;
    {
        // All ids are collected first; the draw statement is finished before any copy runs.
        Statement draw = m_db.prepare(drawSql);
        // Shared stems are drawn with bank level_type 0 and case stems with 1.
        if (kind == ExamItemKind::SharedStem || kind == ExamItemKind::CaseStem)
            draw.bindAll(kind == ExamItemKind::SharedStem ? 0 : 1, count);
        else
            draw.bindAll(count);
        while (draw.next()) ids.push_back(draw.int64(0));
    }
    // The copy sets UPPER_LEVEL_ID to null. LEVEL_CODE and serino become the position as text,
    // LEVEL_TYPE the exam kind and LSID the position. The first multiple after 20 singles gets 21
    // and "21".
    Statement copy = m_db.prepare(
        QStringLiteral(
            "insert into ICOM_Person_Machine (LEVEL_ID, SUBJECT_ID, TREE_ID, UPPER_LEVEL_ID, LEVEL_VALUE, "
            "EXPLAIN_VALUE, LEVEL_CODE, LEVEL_TYPE, LSID, serino) select LEVEL_ID, SUBJECT_ID, TREE_ID, null, "
            "LEVEL_VALUE, EXPLAIN_VALUE, ?, ?, ?, ? from %1 where LEVEL_ID=?")
            .arg(itemSource(kind)));
    // Stems have no option table, so no option copy is prepared for them.
    const bool hasOptions = !optionSource(kind).isEmpty();
    std::optional<Statement> options;
    if (hasOptions) options.emplace(m_db.prepare(copyOptionsStatement(kind)));
    // A bank with fewer rows than count yields fewer positions, and n grows only by the rows
    // drawn.
    for (const std::int64_t id : ids) {
        ++n;
        const QString number = QString::number(n);
        // Each prepared statement is reset before it is bound again.
        copy.reset();
        copy.bindAll(number, kind, n, number, id).exec();
        if (options) {
            options->reset();
            options->bindAll(id).exec();
        }
    }
    return n;
}

int PaperAssembler::drawSubQuestions(int stemKind, int subKind, int n) {
    struct Stem {
        std::int64_t levelId;
        std::int64_t lsid;
    };
    QVector<Stem> stems;
    {
        // Stems are taken in rowid order, which is the order drawItems inserted them.
        Statement st = m_db.prepare(
            QStringLiteral("select LEVEL_ID, LSID from ICOM_Person_Machine where level_type =? order by rowid"));
        st.bindAll(stemKind);
        while (st.next()) stems.push_back({st.int64(0), st.int64(1)});
    }
    Statement subs = m_db.prepare(
        QStringLiteral("select LEVEL_ID from ICOM_ALL_LEVEL_TABLE where upper_level_id=? order by LEVEL_CODE"));
    Statement copy = m_db.prepare(QStringLiteral(
        "insert into ICOM_Person_Machine (LEVEL_ID, SUBJECT_ID, TREE_ID, UPPER_LEVEL_ID, LEVEL_VALUE, EXPLAIN_VALUE, "
        "LEVEL_CODE, LEVEL_TYPE, LSID, serino) select LEVEL_ID, SUBJECT_ID, TREE_ID, UPPER_LEVEL_ID, LEVEL_VALUE, "
        "EXPLAIN_VALUE, ?, ?, ?, ? from ICOM_ALL_LEVEL_TABLE where LEVEL_ID=?"));
    Statement options = m_db.prepare(copyOptionsStatement(subKind));
    for (const Stem& stem : stems) {
        QVector<std::int64_t> ids;
        subs.reset();
        subs.bindAll(stem.levelId);
        while (subs.next()) ids.push_back(subs.int64(0));
        int k = 0;
        for (const std::int64_t id : ids) {
            ++n;
            ++k;
            copy.reset();
            // LEVEL_CODE is the index k within the stem, LSID the running position and serino
            // "stem LSID.k": the second sub of the stem at LSID 33 gets "33.2". UPPER_LEVEL_ID is
            // copied from the bank, linking the sub-question to its stem.
            copy.bindAll(QString::number(k), subKind, n, QStringLiteral("%1.%2").arg(stem.lsid).arg(k), id).exec();
            options.reset();
            options.bindAll(id).exec();
        }
    }
    // Returns the last position given out, or n unchanged when no stem has sub-questions.
    return n;
}

}  // namespace examora::exam
