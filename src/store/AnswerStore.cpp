/*
 * Holds the SQL behind AnswerStore. tbl_practice_answer keeps one row per attempt.
 * tbl_practice_latest keeps one row per question (LEVEL_TYPE, LEVEL_ID) that points at its attempt
 * through ANSWER_ID and carries the IN_PROGRESS flag that chapter progress reads. tbl_collect rows
 * of FUNCTION_TYPE 3 make the error book. record and amend write both practice tables inside one
 * Savepoint. The listings share the tree-order SQL fragments and the two row readers.
 */
#include "AnswerStore.h"

#include "BankLookups.h"
#include "BankSchema.h"
#include "Database.h"

namespace examora {

namespace {

// Chapters in the order the chapter tree shows them: root, group, chapter, each by ORDERNUMBER.
const QString kTreeOrder = QStringLiteral(
    " left join ICOM_QUESTION_TREE_TABLE g on g.TREE_ID = t.ICO_TREE_ID"
    " left join ICOM_QUESTION_TREE_TABLE r on r.TREE_ID = g.ICO_TREE_ID");
// t is the chapter, g its parent and r its grandparent; coalesce takes the topmost ancestor
// present, so chapters sort under their root first, then their group, then themselves, with
// TREE_ID breaking ties of equal ORDERNUMBER.
const QString kTreeOrderBy = QStringLiteral(
    " order by coalesce(r.ORDERNUMBER, g.ORDERNUMBER, t.ORDERNUMBER), "
    "coalesce(r.TREE_ID, g.TREE_ID, t.TREE_ID), g.ORDERNUMBER, g.TREE_ID, "
    "t.ORDERNUMBER, t.TREE_ID");

// Expects the columns tree id, title, stored kind and count, in that order.
QVector<SetChapter> readChapters(Statement& st) {
    QVector<SetChapter> out;
    while (st.next()) out.push_back({st.int64(0), st.text(1), itemKindOf(st.value(2)), static_cast<int>(st.int64(3))});
    return out;
}

QVector<std::int64_t> readIds(Statement& st) {
    QVector<std::int64_t> out;
    while (st.next()) out.push_back(st.int64(0));
    return out;
}

}  // namespace

// Both inserts run under one Savepoint; an exception before release leaves neither row written, as
// the header promises.
std::int64_t AnswerStore::record(const PracticeAnswer& a) {
    Savepoint unit(m_db);
    m_db.prepare(QStringLiteral("insert into tbl_practice_answer (LEVEL_ID, LEVEL_TYPE, TREE_ID, LEVEL_CODE, "
                                "USER_ANSWER, IF_RIGHT, ANSWERED_AT, SOURCE, STARTED_AT, MS_SPENT) values (?, ?, ?, ?, "
                                "?, ?, ?, ?, ?, ?)"))
        .bindAll(a.itemId, a.itemKind, a.chapterId, a.number, a.answer, a.right ? 1 : 0, a.answeredAtMs,
                 static_cast<int>(a.source), a.startedAtMs, a.msSpent)
        .exec();
    // The history row's id becomes the latest row's ANSWER_ID, which amend uses to tell whether
    // this attempt is still the latest.
    const std::int64_t answerId = m_db.lastInsertRowId();
    // Upsert on (LEVEL_TYPE, LEVEL_ID). max() keeps IN_PROGRESS at 1 once chapter practice has set
    // it: a chapter answer (1) followed by a mistakes-set answer (0) leaves 1.
    m_db
        .prepare(QStringLiteral(
            "insert into tbl_practice_latest (LEVEL_TYPE, LEVEL_ID, TREE_ID, LEVEL_CODE, USER_ANSWER, IF_RIGHT, "
            "ANSWERED_AT, IN_PROGRESS, ANSWER_ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "on conflict (LEVEL_TYPE, LEVEL_ID) do update set TREE_ID=excluded.TREE_ID, "
            "LEVEL_CODE=excluded.LEVEL_CODE, USER_ANSWER=excluded.USER_ANSWER, IF_RIGHT=excluded.IF_RIGHT, "
            "ANSWERED_AT=excluded.ANSWERED_AT, ANSWER_ID=excluded.ANSWER_ID, "
            "IN_PROGRESS=max(IN_PROGRESS, excluded.IN_PROGRESS)"))
        .bindAll(a.itemKind, a.itemId, a.chapterId, a.number, a.answer, a.right ? 1 : 0, a.answeredAtMs,
                 a.source == AnswerSource::Chapter ? 1 : 0, answerId)
        .exec();
    unit.release();
    return answerId;
}

void AnswerStore::amend(std::int64_t answerId, const PracticeAnswer& a) {
    Savepoint unit(m_db);
    // The history row is found by its id alone; the latest row changes only if it still points at
    // this attempt.
    m_db.prepare(QStringLiteral("update tbl_practice_answer set USER_ANSWER=?, IF_RIGHT=?, ANSWERED_AT=?, MS_SPENT=? "
                                "where ANSWER_ID=?"))
        .bindAll(a.answer, a.right ? 1 : 0, a.answeredAtMs, a.msSpent, answerId)
        .exec();
    // Another window may have answered the question since: its attempt stays the latest.
    m_db.prepare(QStringLiteral("update tbl_practice_latest set USER_ANSWER=?, IF_RIGHT=?, ANSWERED_AT=? where "
                                "LEVEL_TYPE=? and LEVEL_ID=? and ANSWER_ID=?"))
        .bindAll(a.answer, a.right ? 1 : 0, a.answeredAtMs, a.itemKind, a.itemId, answerId)
        .exec();
    unit.release();
}

// The join on both LEVEL_ID and TREE_ID drops questions no longer in the chapter. LEVEL_CODE is
// cast to integer so that 10 sorts after 9.
QVector<LatestAnswer> AnswerStore::chapterProgress(int itemKind, std::int64_t chapterId) {
    const QString table = itemTableOf(itemKind);
    // An ItemKind that names no item table has no progress.
    if (table.isEmpty()) return {};
    Statement st = m_db.prepare(
        QStringLiteral("select l.LEVEL_ID, cast(i.LEVEL_CODE as integer) as n, l.USER_ANSWER, l.IF_RIGHT from "
                       "tbl_practice_latest l join ") %
        table %
        QStringLiteral(" i on i.LEVEL_ID = l.LEVEL_ID and i.TREE_ID = l.TREE_ID where l.TREE_ID=? and l.LEVEL_TYPE=? "
                       "and l.IN_PROGRESS=1 order by n, l.LEVEL_ID"));
    // TREE_ID binds first and LEVEL_TYPE second, in placeholder order.
    st.bindAll(chapterId, itemKind);
    QVector<LatestAnswer> out;
    while (st.next()) out.push_back({st.int64(0), static_cast<int>(st.int64(1)), st.text(2), st.int64(3) == 1});
    return out;
}

// Reads the flag without the item-table join, so it can be true while chapterProgress returns
// nothing, when every flagged question has left the chapter.
bool AnswerStore::hasProgress(int itemKind, std::int64_t chapterId) {
    return m_db
        .scalar(QStringLiteral("select 1 from tbl_practice_latest where TREE_ID=? and LEVEL_TYPE=? and IN_PROGRESS=1 "
                               "limit 1"),
                chapterId, itemKind)
        .isValid();
}

// Only the flag drops; a later chapter answer through record sets it back to 1.
void AnswerStore::clearProgress(int itemKind, std::int64_t chapterId) {
    m_db.prepare(QStringLiteral(
                     "update tbl_practice_latest set IN_PROGRESS=0 where TREE_ID=? and LEVEL_TYPE=? and IN_PROGRESS=1"))
        .bindAll(chapterId, itemKind)
        .exec();
}

// Groups by chapter and the latest row's LEVEL_TYPE; each latest row is one question, so count(*)
// counts questions.
QVector<SetChapter> AnswerStore::mistakeChapters() {
    Statement st = m_db.prepare(
        QStringLiteral("select l.TREE_ID, t.TREE_TITLE, l.LEVEL_TYPE, count(*) from tbl_practice_latest l "
                       "join ICOM_QUESTION_TREE_TABLE t on t.TREE_ID = l.TREE_ID") %
        kTreeOrder % QStringLiteral(" where l.IF_RIGHT=0 group by l.TREE_ID, l.LEVEL_TYPE") % kTreeOrderBy);
    return readChapters(st);
}

// Ordered by LEVEL_ID, not by question number.
QVector<std::int64_t> AnswerStore::mistakeItems(int itemKind, std::int64_t chapterId) {
    Statement st = m_db.prepare(QStringLiteral(
        "select LEVEL_ID from tbl_practice_latest where IF_RIGHT=0 and TREE_ID=? and LEVEL_TYPE=? order by LEVEL_ID"));
    st.bindAll(chapterId, itemKind);
    return readIds(st);
}

// The kind comes from the chapter row. count(distinct) is used because tbl_collect may hold one
// question in several rows.
QVector<SetChapter> AnswerStore::errorBookChapters() {
    Statement st = m_db.prepare(
        QStringLiteral("select c.TREE_ID, t.TREE_TITLE, t.LEVEL_TYPE, count(distinct c.LEVEL_ID) from tbl_collect c "
                       "join ICOM_QUESTION_TREE_TABLE t on t.TREE_ID = c.TREE_ID") %
        kTreeOrder % QStringLiteral(" where c.FUNCTION_TYPE=3 group by c.TREE_ID") % kTreeOrderBy);
    return readChapters(st);
}

QVector<std::int64_t> AnswerStore::errorBookItems(std::int64_t chapterId) {
    Statement st = m_db.prepare(QStringLiteral(
        "select distinct LEVEL_ID from tbl_collect where FUNCTION_TYPE=3 and TREE_ID=? order by LEVEL_ID"));
    st.bind(1, chapterId);
    return readIds(st);
}

// Counts every attempt ever recorded, amended ones once each.
std::int64_t AnswerStore::historySize() {
    return m_db.scalar(QStringLiteral("select count(*) from tbl_practice_answer")).toLongLong();
}

// A missing item gives a null value, which toInt turns into 0.
int AnswerStore::questionNumber(int itemKind, std::int64_t itemId) {
    const QString table = itemTableOf(itemKind);
    if (table.isEmpty()) return 0;
    return m_db.scalar(QStringLiteral("select LEVEL_CODE from ") % table % QStringLiteral(" where LEVEL_ID=?"), itemId)
        .toInt();
}

}  // namespace examora
