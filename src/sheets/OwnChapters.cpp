/*
 * Manages the candidate's own question groups in the bank database: reading a workbook against the
 * bank's question types, adding a group of chapters, rewriting texts through safeQuestionHtml,
 * listing groups and removing them. Every row added is recorded in tbl_own_content under its
 * group's tree id, or under 0 for the shared root, and that list drives listing, sanitising and
 * removal. New ids are taken above the highest existing id from kOwnIdFirst up. Each change runs
 * in one transaction that also rebuilds the fingerprints and, where the bank has one, the search
 * index.
 */
#include "OwnChapters.h"

#include "ItemWriter.h"

#include "pages/SafeHtml.h"
#include "store/BankLookups.h"
#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/ItemFingerprint.h"
#include "store/OwnTables.h"
#include "store/SearchIndex.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace examora::sheets {

namespace {

constexpr int kItemKinds[] = {1, 2, 3, 4, 6, 8};

const QString kTree = QStringLiteral("ICOM_QUESTION_TREE_TABLE");

// The next free id of the candidate's own range in the given tables' key column.
std::int64_t nextOwnId(Database& db, const QStringList& tables, const QString& key) {
    // Starts at kOwnIdFirst and takes one past the highest key at or above it in any of the
    // tables, so ids below the range are ignored. A table with no row in the range gives NULL and
    // leaves next as it is. Example: if one table's in-range maximum is kOwnIdFirst + 41 and
    // another table has none, the result is kOwnIdFirst + 42.
    std::int64_t next = kOwnIdFirst;
    for (const QString& t : tables) {
        const QVariant high =
            db.scalar(QStringLiteral("select max(%1) from %2 where %1 >= ?").arg(key, t), kOwnIdFirst);
        if (high.isValid() && !high.isNull()) next = std::max<std::int64_t>(next, high.toLongLong() + 1);
    }
    return next;
}

// One table name per kind in kItemKinds, in that order.
QStringList itemTables() {
    QStringList t;
    for (int k : kItemKinds) t << itemTableOf(k);
    return t;
}

// Only kinds that have an option table add a name.
QStringList optionTables() {
    QStringList t;
    for (int k : kItemKinds)
        if (!optionTableOf(k).isEmpty()) t << optionTableOf(k);
    return t;
}

// Records one row of `table` under `group`; group 0 holds the root's row. A new statement is
// prepared on every call.
void listRow(Database& db, std::int64_t group, const QString& table, std::int64_t key) {
    db.prepare(QStringLiteral("insert into tbl_own_content (GROUP_ID, TABLE_NAME, ROW_ID) values (?, ?, ?)"))
        .bindAll(group, table, key)
        .exec();
}

// A missing kind is written as NULL LEVEL_TYPE, as it is for the root and group nodes.
void insertNode(Database& db, std::int64_t id, std::int64_t parent, const QString& title, std::optional<int> kind,
                std::int64_t order, const QVariant& subject) {
    Statement st =
        db.prepare(QStringLiteral("insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, "
                                  "LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID) values (?,?,?,?,?,?)"));
    st.bindAll(id, parent, title);
    if (kind)
        st.bind(4, *kind);
    else
        st.bindNull(4);
    st.bind(5, order).bind(6, subject).exec();
}

// Builds the title path from the topmost ancestor down to the node, joined by " > ". The walk ends
// at a parentId with no node, such as -1, and the seen set stops it on a parent cycle. Example:
// chapter "B" under "A" gives "A > B".
QString pathOf(const BankModel& model, const TreeNode& node) {
    QHash<std::int64_t, const TreeNode*> byId;
    for (const TreeNode& n : model.tree) byId.insert(n.treeId, &n);
    QStringList parts{node.title};
    QSet<std::int64_t> seen{node.treeId};
    for (const TreeNode* p = byId.value(node.parentId); p && !seen.contains(p->treeId); p = byId.value(p->parentId)) {
        seen.insert(p->treeId);
        parts.prepend(p->title);
    }
    return parts.join(QStringLiteral(" > "));
}

// A stem counts its sub-questions and not itself; a plain item counts as one.
int countQuestions(const TreeNode& node) {
    int n = 0;
    for (const Item& item : node.items) n += item.isStem ? static_cast<int>(item.subs.size()) : 1;
    return n;
}

// What is made from the content follows it: the fingerprints, and the search index where the bank has one (a
// stale index is not answered from, so the search would otherwise scan every question).
void refreshDerived(Database& db) {
    writeItemFingerprints(db);
    if (searchIndexAvailable(db)) buildSearchIndex(db);
}

}  // namespace

QString ownRootTitle() { return QStringLiteral("自编题目"); }

BankModel bankSettings(Database& db) {
    BankModel m;
    {
        Statement st = db.prepare(
            QStringLiteral("select SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE from ICOM_SUBJECT_TYPE_TABLE order by 1"));
        while (st.next()) m.subjectTypes.push_back({st.int64(0), st.text(1)});
    }
    {
        Statement st =
            db.prepare(QStringLiteral("select CONFIG_ID, SUBJECT_TYPE_ID from ICOM_SUBJECT_TYPE_CONFIG order by 1"));
        while (st.next()) m.configs.push_back({st.int64(0), st.int64(1)});
    }
    // A bank without its own question types reads a spreadsheet as the bank tool does.
    return m.subjectTypes.isEmpty() ? defaultSettings() : m;
}

SheetImport readOwnWorkbook(Database& db, Workbook book) { return readOwnWorkbook(bankSettings(db), std::move(book)); }

SheetImport readOwnWorkbook(const BankModel& settings, Workbook book) {
    // Sheets are matched by their trimmed names. The remaining sheets go to importWorkbook with
    // the given settings.
    static const QStringList settingsSheets{QStringLiteral("设置"), QStringLiteral("题型设置"),
                                            QStringLiteral("模拟考试"), QStringLiteral("大纲")};
    book.erase(std::remove_if(book.begin(), book.end(),
                              [](const SheetTable& s) { return settingsSheets.contains(s.name.trimmed()); }),
               book.end());
    SheetImportOptions options;
    options.settings = &settings;
    return importWorkbook(book, options);
}

OwnGroup addOwnGroup(Database& db, const BankModel& model, const QString& title,
                     const std::function<void(int done, int total)>& progress) {
    // Every write below shares this transaction, which is committed only at the end.
    Transaction tx(db);
    // One counter serves the root (when it is made), the group and each chapter, all within the
    // candidate's own range.
    std::int64_t nextTree = nextOwnId(db, {kTree}, QStringLiteral("TREE_ID"));
    // Every new node gets the subject of the first top-level node by order.
    const QVariant subject = db.scalar(
        QStringLiteral("select SUBJECT_ID from ICOM_QUESTION_TREE_TABLE where ICO_TREE_ID = -1 order by ORDERNUMBER "
                       "limit 1"));
    // The root is looked for only among top-level nodes in the own range that carry its title, so
    // a shipped node with the same title is never taken.
    QVariant rootId = db.scalar(QStringLiteral("select TREE_ID from ICOM_QUESTION_TREE_TABLE where ICO_TREE_ID = -1 "
                                               "and TREE_ID >= ? and TREE_TITLE = ? order by TREE_ID limit 1"),
                                kOwnIdFirst, ownRootTitle());
    // A new root is placed after every existing top-level node and listed under group 0, which is
    // not a group of its own.
    if (!rootId.isValid()) {
        const std::int64_t order =
            db.scalar(QStringLiteral("select coalesce(max(ORDERNUMBER), 0) + 1 from ICOM_QUESTION_TREE_TABLE where "
                                     "ICO_TREE_ID = -1"))
                .toLongLong();
        rootId = QVariant::fromValue<qint64>(nextTree++);
        insertNode(db, rootId.toLongLong(), -1, ownRootTitle(), std::nullopt, order, subject);
        listRow(db, 0, kTree, rootId.toLongLong());
    }
    const std::int64_t root = rootId.toLongLong();
    // The group takes the next tree id. Its chapter and question counts start at 0 and grow as
    // chapters are written.
    OwnGroup group{nextTree++, title, 0, 0};
    const std::int64_t groupOrder =
        db.scalar(QStringLiteral("select coalesce(max(ORDERNUMBER), 0) + 1 from ICOM_QUESTION_TREE_TABLE where "
                                 "ICO_TREE_ID = ?"),
                  root)
            .toLongLong();
    insertNode(db, group.treeId, root, title, std::nullopt, groupOrder, subject);
    // A group is listed with GROUP_ID and ROW_ID both equal to its own tree id. ownGroups and
    // removeOwnGroup recognise a group by that pair.
    listRow(db, group.treeId, kTree, group.treeId);

    std::int64_t nextItem = nextOwnId(db, itemTables(), QStringLiteral("LEVEL_ID"));
    // Option ids start above the highest option id in the own range. onRow lists each item and
    // option under the group.
    ItemWriter writer(db, nextOwnId(db, optionTables(), QStringLiteral("QUESTION_ID")));
    writer.onRow = [&](const QString& table, std::int64_t key) { listRow(db, group.treeId, table, key); };
    // total counts the same nodes the loop writes: those with a kind and at least one item.
    const int total = static_cast<int>(std::count_if(model.tree.begin(), model.tree.end(),
                                                     [](const TreeNode& n) { return n.kind && !n.items.isEmpty(); }));
    for (const TreeNode& source : model.tree) {
        if (!source.kind || source.items.isEmpty()) continue;
        // A copy is made so the model stays unchanged; its id, parent, title, order and subject
        // are replaced.
        TreeNode chapter = source;
        chapter.treeId = nextTree++;
        chapter.parentId = group.treeId;
        // The title is the source node's full path, because the tree's inner nodes are not copied.
        // Example: "Unit 2" under "Part 1" becomes the chapter "Part 1 > Unit 2".
        chapter.title = pathOf(model, source);
        // Chapters are ordered 1, 2, 3 and so on, in the order of model.tree.
        chapter.orderNumber = ++group.chapters;
        chapter.subjectId = subject.toLongLong();
        // Ids of the candidate's range, whatever the spreadsheet's 编号 column says.
        for (Item& item : chapter.items) {
            // A stem and then its subs get consecutive ids, in the same order in which ItemWriter
            // writes them.
            item.id = nextItem++;
            for (Item& sub : item.subs) sub.id = nextItem++;
        }
        insertNode(db, chapter.treeId, group.treeId, chapter.title, chapter.kind, chapter.orderNumber, subject);
        listRow(db, group.treeId, kTree, chapter.treeId);
        writer.chapter(chapter);
        group.questions += countQuestions(chapter);
        if (progress) progress(group.chapters, total);
    }
    // The fingerprints and the search index go in with the group, or nothing does.
    refreshDerived(db);
    tx.commit();
    return group;
}

int sanitiseOwnTexts(Database& db) {
    // Returns 0 without opening a transaction when the listing table is absent.
    if (!db.scalar(QStringLiteral("select 1 from sqlite_master where type = 'table' and name = 'tbl_own_content'"))
             .isValid())
        return 0;
    struct Change {
        QString table, key, column;
        std::int64_t id;
        QString text;
    };
    QVector<Change> changes;
    // For every row of `table` listed in tbl_own_content, records each named column whose
    // sanitised text differs from the stored text. All reads finish before any update.
    auto scan = [&](const QString& table, const QString& key, const QStringList& columns) {
        Statement st = db.prepare(QStringLiteral("select %1, %2 from %3 where %1 in (select ROW_ID from "
                                                 "tbl_own_content where TABLE_NAME = ?)")
                                      .arg(key, columns.join(QLatin1Char(',')), table));
        st.bind(1, table);
        while (st.next())
            for (int c = 0; c < columns.size(); ++c) {
                const QString text = st.text(c + 1);
                const QString safe = pages::safeQuestionHtml(text);
                if (safe != text) changes.push_back({table, key, columns[c], st.int64(0), safe});
            }
    };
    for (const QString& table : itemTables())
        scan(table, QStringLiteral("LEVEL_ID"), {QStringLiteral("LEVEL_VALUE"), QStringLiteral("EXPLAIN_VALUE")});
    for (const QString& table : optionTables())
        scan(table, QStringLiteral("QUESTION_ID"), {QStringLiteral("QUESTION_VALUE")});
    // When no text changed, no transaction is opened and nothing is rebuilt.
    if (changes.isEmpty()) return 0;
    Transaction tx(db);
    for (const Change& c : changes)
        db.prepare(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(c.table, c.column, c.key))
            .bindAll(c.text, c.id)
            .exec();
    refreshDerived(db);
    tx.commit();
    return static_cast<int>(changes.size());
}

QVector<OwnGroup> ownGroups(Database& db) {
    QVector<OwnGroup> out;
    // A group is a tree row listed with GROUP_ID equal to its own id. The root is listed under 0,
    // so it does not match. Groups are ordered by ORDERNUMBER, then by id.
    Statement st = db.prepare(QStringLiteral(
        "select t.TREE_ID, t.TREE_TITLE from ICOM_QUESTION_TREE_TABLE t join tbl_own_content c on c.TABLE_NAME = "
        "'ICOM_QUESTION_TREE_TABLE' and c.ROW_ID = t.TREE_ID and c.GROUP_ID = t.TREE_ID order by t.ORDERNUMBER, "
        "t.TREE_ID"));
    while (st.next()) out.push_back({st.int64(0), st.text(1), 0, 0});
    for (OwnGroup& g : out) {
        // Each direct child counts as a chapter. Its questions are counted by
        // countChapterQuestions, using the kind read from its LEVEL_TYPE.
        Statement chapters = db.prepare(
            QStringLiteral("select TREE_ID, LEVEL_TYPE from ICOM_QUESTION_TREE_TABLE where ICO_TREE_ID = ?"));
        chapters.bind(1, g.treeId);
        QVector<QPair<std::int64_t, int>> list;
        while (chapters.next()) list.push_back({chapters.int64(0), itemKindOf(chapters.value(1))});
        g.chapters = static_cast<int>(list.size());
        for (const auto& [tree, kind] : list) g.questions += countChapterQuestions(db, tree, kind);
    }
    return out;
}

bool removeOwnGroup(Database& db, std::int64_t groupTreeId) {
    Transaction tx(db);
    // The check runs before anything is deleted: the id must be listed as its own group's tree
    // row. 0 is refused because the root's listing is held under it.
    const bool listed = db.scalar(QStringLiteral("select 1 from tbl_own_content where GROUP_ID = ? and TABLE_NAME = ? "
                                                 "and ROW_ID = ?"),
                                  groupTreeId, kTree, groupTreeId)
                            .isValid();
    if (groupTreeId == 0 || !listed) return false;
    QStringList tables;
    {
        Statement st = db.prepare(QStringLiteral("select distinct TABLE_NAME from tbl_own_content where GROUP_ID = ?"));
        st.bind(1, groupTreeId);
        while (st.next()) tables << st.text(0);
    }
    for (const QString& table : tables) {
        // Only the item, option and tree tables are deleted from, and other listed names are
        // skipped. The key column depends on the table: TREE_ID for the tree, QUESTION_ID for
        // option tables and LEVEL_ID otherwise.
        if (!itemTables().contains(table) && !optionTables().contains(table) && table != kTree) continue;
        const QString key = table == kTree                   ? QStringLiteral("TREE_ID")
                            : optionTables().contains(table) ? QStringLiteral("QUESTION_ID")
                                                             : QStringLiteral("LEVEL_ID");
        db.prepare(QStringLiteral("delete from %1 where %2 in (select ROW_ID from tbl_own_content where GROUP_ID = ?1 "
                                  "and TABLE_NAME = ?2)")
                       .arg(table, key))
            .bindAll(groupTreeId, table)
            .exec();
    }
    // A chapter list of the group shown in the chapter grid goes with it.
    db.prepare(QStringLiteral("delete from tbl_temp_threetree where TREE_ID in (select ROW_ID from tbl_own_content "
                              "where GROUP_ID = ? and TABLE_NAME = 'ICOM_QUESTION_TREE_TABLE')"))
        .bind(1, groupTreeId)
        .exec();
    // The group's listing is removed only after the rows of every table, because each delete above
    // finds its rows through it.
    db.prepare(QStringLiteral("delete from tbl_own_content where GROUP_ID = ?")).bind(1, groupTreeId).exec();
    // The root goes with the last group.
    if (!db.scalar(QStringLiteral("select 1 from tbl_own_content where GROUP_ID <> 0")).isValid()) {
        // The root node is deleted through its group-0 listing before that listing itself goes.
        db.exec(
            QStringLiteral("delete from ICOM_QUESTION_TREE_TABLE where TREE_ID in (select ROW_ID from "
                           "tbl_own_content where GROUP_ID = 0 and TABLE_NAME = 'ICOM_QUESTION_TREE_TABLE')"));
        db.exec(QStringLiteral("delete from tbl_own_content where GROUP_ID = 0"));
    }
    refreshDerived(db);
    tx.commit();
    return true;
}

}  // namespace examora::sheets
