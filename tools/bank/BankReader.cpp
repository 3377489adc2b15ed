/*
 * Rebuilds a BankModel from an open bank database by reading each settings table in rowid order,
 * then the outline with its text, then the chapter tree. Tree nodes that carry a kind are indexed
 * by TREE_ID, and for each listed kind readItems fills only the chapters of that kind from the
 * item and option tables that itemTableOf and optionTableOf name. Items keep the order of the item
 * query, and sub-questions hang under the stem read before them. Finally lastId is set to the
 * largest item or sub-question id found.
 */
#include "BankReader.h"

#include "store/BankSchema.h"
#include "store/Database.h"

#include <QHash>

#include <algorithm>

namespace examora::banktool {

namespace {

bool hasColumn(Database& db, const QString& table, const QString& column) {
    return db.scalar(QStringLiteral("select 1 from pragma_table_info(?) where upper(name)=upper(?)"), table, column)
        .isValid();
}

// Fills the given chapters, keyed by TREE_ID and all of one kind, with that kind's items; rows
// whose TREE_ID is not in the map are skipped.
void readItems(Database& db, int kind, QHash<std::int64_t, TreeNode*>& chapters) {
    const QString table = itemTableOf(kind);
    if (table.isEmpty()) return;
    // Each probe picks either the real column or a literal for the query below. Without
    // UPPER_LEVEL_ID every row reads 0, so nothing becomes a stem or a sub-question. Without
    // ANSWER, both Answer_Count and ANSWER read null.
    const bool upper = hasColumn(db, table, QStringLiteral("UPPER_LEVEL_ID"));
    const bool form = hasColumn(db, table, QStringLiteral("level_type"));
    const bool matching = hasColumn(db, table, QStringLiteral("ANSWER"));
    const QString options = optionTableOf(kind);

    // Options are grouped by their item's LEVEL_ID in QUESTION_CODE, then QUESTION_ID order. Only
    // an IF_RIGHT of exactly 1 marks an option correct.
    QHash<std::int64_t, QVector<Option>> optionsOf;
    if (!options.isEmpty()) {
        Statement st = db.prepare(
            QStringLiteral("select LEVEL_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT from %1 order by LEVEL_ID, "
                           "QUESTION_CODE, QUESTION_ID")
                .arg(options));
        while (st.next()) optionsOf[st.int64(0)].push_back({st.text(1), st.text(2), st.int64(3) == 1});
    }

    // The third sort key, `up <> -1`, is 0 for a stem and 1 otherwise. So among rows with the same
    // tree and LEVEL_CODE a stem comes first, which lets a later sub-question find it in `stems`.
    Statement st = db.prepare(
        QStringLiteral("select LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, EXPLAIN_VALUE, config_id, %1, %2, %3, %4 "
                       "from %5 order by TREE_ID, LEVEL_CODE, %1 <> -1, LEVEL_ID")
            .arg(upper ? QStringLiteral("UPPER_LEVEL_ID") : QStringLiteral("0"),
                 form ? QStringLiteral("level_type") : QStringLiteral("null"),
                 matching ? QStringLiteral("Answer_Count") : QStringLiteral("null"),
                 matching ? QStringLiteral("ANSWER") : QStringLiteral("null"), table));
    // Stems are kept as chapter plus index rather than as pointers, because later push_backs may
    // reallocate the items vector; the index stays valid since items are only appended.
    QHash<std::int64_t, std::pair<TreeNode*, qsizetype>> stems;  // stem id → chapter, index
    while (st.next()) {
        TreeNode* node = chapters.value(st.int64(1));
        if (!node) continue;
        Item item;
        item.id = st.int64(0);
        item.text = st.text(3);
        item.explain = st.text(4);
        item.configId = st.int64(5);
        const std::int64_t up = st.int64(6);
        // A stem needs both the column and -1. A positive value makes the row a sub-question of
        // that stem id; 0 or any other negative value makes it a plain item.
        item.isStem = upper && up == -1;
        if (!st.isNull(7)) item.form = static_cast<int>(st.int64(7));
        if (!st.isNull(8)) item.letters = static_cast<int>(st.int64(8));
        item.answer = st.text(9);
        // An item with no option rows gets an empty list.
        item.options = optionsOf.value(*item.id);
        item.file = node->title;
        if (item.isStem) {
            node->items.push_back(item);
            stems.insert(*item.id, {node, node->items.size() - 1});
        } else if (upper && up > 0) {
            const auto it = stems.constFind(up);
            if (it == stems.constEnd()) continue;  // a sub-question without its stem: nothing shows it
            item.form.reset();                     // a sub-question carries its stem's form
            it->first->items[it->second].subs.push_back(item);
        } else {
            node->items.push_back(item);
        }
    }
}

}  // namespace

BankModel readBankModel(Database& db) {
    BankModel model;
    {
        Statement st = db.prepare(QStringLiteral("select ID, mz from kemu limit 1"));
        if (st.next()) {
            model.productTitle = st.text(0);
            model.updateFolder = st.text(1);
        }
    }
    {
        Statement st = db.prepare(
            QStringLiteral("select SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE from ICOM_SUBJECT_TYPE_TABLE order by rowid"));
        while (st.next()) model.subjectTypes.push_back({st.int64(0), st.text(1)});
    }
    {
        Statement st = db.prepare(
            QStringLiteral("select CONFIG_ID, SUBJECT_TYPE_ID from ICOM_SUBJECT_TYPE_CONFIG order by rowid"));
        while (st.next()) model.configs.push_back({st.int64(0), st.int64(1)});
    }
    {
        Statement st =
            db.prepare(QStringLiteral("select CONFIG_ID, SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, PROBLEM_NO, "
                                      "Real_Type_id from problem_type_config order by rowid"));
        while (st.next())
            model.examSections.push_back({st.int64(0), st.int64(1), st.text(2), st.int64(3), st.int64(4)});
    }
    {
        Statement st = db.prepare(QStringLiteral(
            "select o.OUTLINE_ID, o.ICO_OUTLINE_ID, o.SUBJECT_ID, o.OUTLINE_TITLE, v.OUTLINE_VALUE_STR from "
            "ICOM_OUTLINE_TABLE o left join ICOM_OUTLINE_VALUE_TABLE v on v.OUTLINE_ID = o.OUTLINE_ID order by "
            "o.rowid"));
        while (st.next()) model.outline.push_back({st.real(0), st.real(1), st.real(2), st.text(3), st.text(4)});
    }
    {
        Statement st =
            db.prepare(QStringLiteral("select TREE_ID, ICO_TREE_ID, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID, "
                                      "TREE_TITLE from ICOM_QUESTION_TREE_TABLE order by rowid"));
        while (st.next()) {
            TreeNode node;
            node.treeId = st.int64(0);
            node.parentId = st.int64(1);
            if (!st.isNull(2)) node.kind = static_cast<int>(st.int64(2));
            node.orderNumber = st.int64(3);
            node.subjectId = st.int64(4);
            node.title = st.text(5);
            model.tree.push_back(node);
        }
    }
    QHash<std::int64_t, TreeNode*> chapters;
    // Only nodes with a kind can hold items; the pointers stay valid because model.tree is not
    // resized after this point.
    for (TreeNode& node : model.tree)
        if (node.kind) chapters.insert(node.treeId, &node);
    // Each chapter's items come from the table of its own kind.
    for (int kind : {1, 2, 3, 4, 6, 8}) {
        QHash<std::int64_t, TreeNode*> ofKind;
        for (auto it = chapters.begin(); it != chapters.end(); ++it)
            if (*it.value()->kind == kind) ofKind.insert(it.key(), it.value());
        readItems(db, kind, ofKind);
    }
    // Ids read from the database are always set, so value_or only guards the type. A bank with no
    // items yields lastId 0.
    std::int64_t highest = 0;
    for (const TreeNode& node : model.tree)
        for (const Item& item : node.items) {
            highest = std::max(highest, item.id.value_or(0));
            for (const Item& sub : item.subs) highest = std::max(highest, sub.id.value_or(0));
        }
    model.lastId = highest;
    return model;
}

}  // namespace examora::banktool
