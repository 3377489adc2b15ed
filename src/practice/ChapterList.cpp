/*
 * Builds and reads the practice panel's chapter list, stored in tbl_temp_threetree, and keeps the
 * data module's current practice node and chapter in step with clicks. rebuild empties the table,
 * fills it from the group's chapters with numbering and question counts, then returns read's view
 * of it. The click and load helpers then make row 0 the current chapter.
 */
#include "ChapterList.h"

#include "store/BankLookups.h"
#include "store/Database.h"

namespace examora::practice {

const QVector<ChapterColumn>& chapterColumns() {
    // Built once. Each field names a tbl_temp_threetree column that read fills into a ChapterRow.
    static const QVector<ChapterColumn> columns{
        {QStringLiteral("chapters"), QStringLiteral("章节"), 88, Qt::AlignLeft | Qt::AlignVCenter, false},
        {QStringLiteral("TREE_TITLE"), QStringLiteral("标题"), 548, Qt::AlignLeft | Qt::AlignVCenter, true},
        {QStringLiteral("problem_count"), QStringLiteral("总题数"), 110, Qt::AlignCenter, false},
    };
    return columns;
}

QString chapterNumbering(int n) { return QStringLiteral("第%1章").arg(n); }

QStringList chapterCells(const ChapterRow& row) { return {row.chapters, row.title, QString::number(row.problemCount)}; }

QVector<ChapterRow> ChapterList::rebuild(std::int64_t groupId) {
    // The delete and every insert are committed together, only after the last row.
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("delete from tbl_temp_threetree"));
    // TREE_ID breaks ties of ORDERNUMBER, so that the numbering and the grid's order agree.
    Statement chapters = m_db.prepare(QStringLiteral(
        "select ORDERNUMBER,tree_id,tree_title,level_type from ICOM_QUESTION_TREE_TABLE a where a.ico_tree_id=? "
        "order by ORDERNUMBER, tree_id"));
    chapters.bind(1, groupId);
    Statement insert = m_db.prepare(QStringLiteral(
        "insert into tbl_temp_threetree (TREE_ID, TREE_TITLE, LEVEL_TYPE, problem_count, chapters, ORDERNUMBER) "
        "values (?, ?, ?, ?, ?, ?)"));
    int n = 0;
    // Column indices follow the select: 0 ORDERNUMBER, 1 tree_id, 2 tree_title, 3 level_type. n
    // counts from 1, so the chapters get 第1章, 第2章 and so on in query order.
    while (chapters.next()) {
        const std::int64_t treeId = chapters.int64(1);
        const int kind = itemKindOf(chapters.value(3));
        const int count = countChapterQuestions(m_db, treeId, kind);
        // The insert is prepared once and reset for each row. bindAll's arguments follow the
        // insert's column list.
        insert.reset();
        insert.bindAll(treeId, chapters.text(2), kind, count, chapterNumbering(++n), chapters.int64(0));
        insert.exec();
    }
    tx.commit();
    return read();
}

QVector<ChapterRow> ChapterList::read() {
    QVector<ChapterRow> rows;
    // Within equal ORDERNUMBERs, rows were inserted in tree_id order, and rowid keeps that order
    // on reading.
    Statement st = m_db.prepare(QStringLiteral("select * from tbl_temp_threetree order by ORDERNUMBER, rowid"));
    while (st.next()) {
        rows.push_back({st.int64(u"TREE_ID"), st.text(u"TREE_TITLE"), itemKindOf(st.value(u"LEVEL_TYPE")),
                        static_cast<int>(st.int64(u"problem_count")), st.text(u"chapters"), st.int64(u"ORDERNUMBER")});
    }
    return rows;
}

bool hasChildNodes(const QVector<TreeNode>& tree, std::int64_t treeId) {
    // A node listed as its own parent does not count as its own child.
    for (const TreeNode& node : tree)
        if (node.parentId == treeId && node.treeId != treeId) return true;
    return false;
}

std::optional<QVector<ChapterRow>> clickPracticeNode(DataModule& dm, const TreeNode& node) {
    // Set before the child check, so a group node becomes current even though the list stays.
    dm.currentPracticeNode = node;
    if (hasChildNodes(dm.practiceTree(), node.treeId)) return std::nullopt;
    QVector<ChapterRow> rows = ChapterList(dm.db()).rebuild(node.treeId);
    selectChapterRow(dm, rows, 0);
    return rows;
}

QVector<ChapterRow> loadStoredChapterList(DataModule& dm) {
    QVector<ChapterRow> rows = ChapterList(dm.db()).read();
    selectChapterRow(dm, rows, 0);
    return rows;
}

void selectChapterRow(DataModule& dm, const QVector<ChapterRow>& rows, int row) {
    // For an empty list, row 0 is out of range, so the current chapter is cleared.
    if (row >= 0 && row < rows.size())
        dm.currentChapter = rows[row];
    else
        dm.currentChapter.reset();
}

std::optional<ChapterOpening> openCurrentChapter(const DataModule& dm) {
    if (!dm.currentChapter) return std::nullopt;
    // The chapter title serves both as the window title and as CurrentChapterTitle.
    return ChapterOpening{*dm.currentChapter, dm.currentChapter->title, dm.currentChapter->title};
}

}  // namespace examora::practice
