/*
 * Keeps the rows of tbl_collect, told apart by FUNCTION_TYPE (for example 2 for notes), together
 * with the chapter nodes above them in COLLECT_TREE, which are copied from
 * ICOM_QUESTION_TREE_TABLE. Each add inserts its record, then ensureChapterPath copies up to three
 * levels of ancestors. Removing a collection prunes the nodes no longer needed. Each write runs in
 * its own savepoint.
 */
#include "RecordStore.h"

#include "Database.h"

#include <QSet>

namespace examora {

// Binds `a` to parameter 1, and `b` to parameter 2 only when the SQL holds more than one '?'.
// Queries that write "?2 ... ?1" therefore still get `a` as ?1. Returns 0 when no row comes back.
std::int64_t RecordStore::count(const QString& sql, std::int64_t a, std::int64_t b) {
    Statement st = m_db.prepare(sql);
    st.bind(1, a);
    if (sql.count(QLatin1Char('?')) > 1) st.bind(2, b);
    return st.next() ? st.int64(0) : 0;
}

int RecordStore::countRecords(RecordKind k, std::int64_t itemId, std::optional<int> itemKind) {
    // Without a kind, rows of every LEVEL_TYPE for this id are counted.
    if (!itemKind) {
        return static_cast<int>(count(
            QStringLiteral("select count(*) from tbl_collect where  FUNCTION_TYPE=?2 and LEVEL_ID=?1"), itemId, k));
    }
    Statement st = m_db.prepare(
        QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=? and LEVEL_ID=? and LEVEL_TYPE=?"));
    st.bindAll(static_cast<int>(k), itemId, *itemKind);
    return st.next() ? static_cast<int>(st.int64(0)) : 0;
}

// Reads the notes column of the first matching row, or returns an empty string when there is none.
QString RecordStore::loadNote(std::int64_t itemId) {
    Statement st = m_db.prepare(QStringLiteral("select * from tbl_collect where level_id=? and FUNCTION_TYPE=2"));
    st.bind(1, itemId);
    return st.next() ? st.text(u"notes") : QString();
}

void RecordStore::insertRecord(std::int64_t itemId, int levelType, std::int64_t chapterId, RecordKind k) {
    m_db.prepare(QStringLiteral("insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) "
                                "values (?, ?, ?, ?)"))
        .bindAll(itemId, levelType, chapterId, static_cast<int>(k))
        .exec();
}

// Returns nullopt when no node has this id, which the path walks read as having passed the root.
std::optional<TreeNode> RecordStore::chapterNode(std::int64_t treeId) {
    Statement st = m_db.prepare(QStringLiteral("select * from ICOM_QUESTION_TREE_TABLE where tree_id=?"));
    st.bind(1, treeId);
    if (!st.next()) return std::nullopt;
    return TreeNode{st.int64(u"TREE_ID"),    st.int64(u"ICO_TREE_ID"), st.text(u"TREE_TITLE"),
                    st.value(u"LEVEL_TYPE"), st.int64(u"ORDERNUMBER"), st.value(u"SUBJECT_ID")};
}

// Walks up at most three levels from the chapter. It stops at the first node already present for
// this kind, taking its ancestors as present too, and it stops after the root (parent -1). With
// chapter 30 under 20 under root 10, it inserts 30, 20 and 10 unless one of them exists.
void RecordStore::ensureChapterPath(RecordKind k, std::int64_t chapterId) {
    std::int64_t t = chapterId;
    for (int pass = 0; pass < 3; ++pass) {
        if (count(QStringLiteral("select count(*) from COLLECT_TREE where  FUNCTION_TYPE=?2 and tree_id=?1"), t, k) !=
            0)
            return;  // this node, and so its ancestors, are present
        const std::optional<TreeNode> node = chapterNode(t);
        if (!node) return;  // above the root: a chapter nearer the root than the third level stops here
        m_db.prepare(QStringLiteral("insert into COLLECT_TREE (TREE_ID, ICO_TREE_ID, SUBJECT_ID, TREE_TITLE, "
                                    "LEVEL_TYPE, FUNCTION_TYPE) values (?, ?, ?, ?, ?, ?)"))
            .bindAll(node->treeId, node->parentId, node->subjectId, node->title, node->levelType, static_cast<int>(k))
            .exec();
        if (node->parentId == -1) return;
        t = node->parentId;
    }
}

// Prunes only when no collection is left in the chapter. After removing a node, it climbs at most
// two more levels, and only while the parent has no child nodes left.
void RecordStore::pruneChapterPath(std::int64_t chapterId) {
    std::int64_t t = chapterId;
    auto removeNode = [&]() -> bool {
        m_db.prepare(QStringLiteral("delete from COLLECT_TREE where FUNCTION_TYPE=1 and tree_id=?")).bind(1, t).exec();
        const std::optional<TreeNode> node = chapterNode(t);
        if (!node || node->parentId == -1) return false;  // the root was the last level
        t = node->parentId;
        return true;
    };
    if (count(QStringLiteral(" select count(*) from tbl_collect where  FUNCTION_TYPE=1 and tree_id=?"), t) != 0) return;
    if (!removeNode()) return;
    for (int pass = 0; pass < 2; ++pass) {
        if (count(QStringLiteral(" select count(*) from COLLECT_TREE where  FUNCTION_TYPE=1 and  ICO_TREE_ID=?"), t) !=
            0)
            return;
        if (!removeNode()) return;
    }
}

void RecordStore::addCollection(std::int64_t itemId, int itemKind, std::int64_t chapterId) {
    Savepoint unit(m_db);
    insertRecord(itemId, itemKind, chapterId, Collection);
    ensureChapterPath(Collection, chapterId);
    unit.release();
}

// Deletes every collection row of the id, whatever its chapter, and then prunes only `chapterId`'s
// path.
void RecordStore::removeCollection(std::int64_t itemId, std::int64_t chapterId) {
    Savepoint unit(m_db);
    m_db.prepare(QStringLiteral("delete from tbl_collect where  FUNCTION_TYPE=1 and LEVEL_ID=?"))
        .bind(1, itemId)
        .exec();
    pruneChapterPath(chapterId);
    unit.release();
}

void RecordStore::saveNote(std::int64_t itemId, int itemKind, std::int64_t chapterId, const QString& text) {
    Savepoint unit(m_db);
    const std::int64_t notes =
        count(QStringLiteral("select count(*) from tbl_collect where level_id=? and FUNCTION_TYPE=2"), itemId);
    // Exactly one existing note is updated in place. With none, or with several, a new row is
    // inserted.
    if (notes == 1) {
        m_db.prepare(QStringLiteral("update tbl_collect set LEVEL_ID=?, LEVEL_TYPE=?, TREE_ID=?, notes=?, "
                                    "FUNCTION_TYPE=2 where level_id=? and FUNCTION_TYPE=2"))
            .bindAll(itemId, itemKind, chapterId, text, itemId)
            .exec();
    } else {
        m_db.prepare(QStringLiteral("insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, notes, FUNCTION_TYPE) "
                                    "values (?, ?, ?, ?, 2)"))
            .bindAll(itemId, itemKind, chapterId, text)
            .exec();
    }
    ensureChapterPath(Note, chapterId);
    unit.release();
}

void RecordStore::addErrorRecord(std::int64_t itemId, int questionTypeId, std::int64_t chapterId) {
    // A question of a paper drawn from an earlier bank that this bank no longer has carries an id of no question.
    if (itemId <= 0) return;
    // Keeps at most one error row per question id, whatever its kind.
    if (count(QStringLiteral("select count(*) from tbl_collect where level_id=? and FUNCTION_TYPE=3"), itemId) != 0)
        return;
    Savepoint unit(m_db);
    insertRecord(itemId, questionTypeId, chapterId, ErrorBook);
    ensureChapterPath(ErrorBook, chapterId);
    unit.release();
}

// Removes the path nodes and the records of this kind together.
void RecordStore::clearRecordKind(RecordKind k) {
    Savepoint unit(m_db);
    m_db.prepare(QStringLiteral("delete from  COLLECT_TREE where  FUNCTION_TYPE=?"))
        .bind(1, static_cast<int>(k))
        .exec();
    m_db.prepare(QStringLiteral("delete from  tbl_collect where  FUNCTION_TYPE=?")).bind(1, static_cast<int>(k)).exec();
    unit.release();
}

void RecordStore::addSearchHit(std::int64_t itemId, int itemKind, std::int64_t chapterId) {
    Savepoint unit(m_db);
    insertRecord(itemId, itemKind, chapterId, SearchHit);
    ensureChapterPath(SearchHit, chapterId);
    unit.release();
}

void RecordStore::addSearchHits(const std::vector<SearchHitRow>& rows) {
    if (rows.empty()) return;
    Savepoint unit(m_db);
    Statement insert = m_db.prepare(
        QStringLiteral("insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values (?, ?, ?, 4)"));
    // Nothing removes a path node during the batch, so a chapter whose path was completed once stays complete.
    QSet<std::int64_t> complete;
    for (const SearchHitRow& r : rows) {
        // One prepared statement is reused, so it must be reset before it is bound again.
        insert.reset();
        insert.bindAll(r.itemId, r.itemKind, r.chapterId).exec();
        // With 50 hits in chapter 30, the path is checked only once.
        if (complete.contains(r.chapterId)) continue;
        ensureChapterPath(SearchHit, r.chapterId);
        complete.insert(r.chapterId);
    }
    unit.release();
}

// Search-hit nodes come ordered by tree_id, and the other kinds come in table order. ORDERNUMBER
// is not read and is set to 0.
QVector<TreeNode> RecordStore::listPathNodes(RecordKind k) {
    Statement st = m_db.prepare(
        k == SearchHit ? QStringLiteral("select * from COLLECT_TREE where FUNCTION_TYPE=4 order by tree_id")
                       : QStringLiteral("select * from COLLECT_TREE where FUNCTION_TYPE=?"));
    if (k != SearchHit) st.bind(1, static_cast<int>(k));
    QVector<TreeNode> nodes;
    while (st.next()) {
        nodes.push_back({st.int64(u"TREE_ID"), st.int64(u"ICO_TREE_ID"), st.text(u"TREE_TITLE"),
                         st.value(u"LEVEL_TYPE"), 0, st.value(u"SUBJECT_ID")});
    }
    return nodes;
}

}  // namespace examora
