/*
 * Writes a chapter's items and their options into the item and option tables of the chapter's
 * kind. Each kind gets one prepared insert per table, built on first use and reused for every
 * later row. chapter walks the items in order, numbers the questions and hands each one to
 * insertItem, which binds six fixed columns and then only the optional columns that shapeOf gives
 * for the kind. Every row written is reported through onRow and counted in stats. Option ids come
 * from a counter that only grows while the writer lives.
 */
#include "ItemWriter.h"

#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/DbError.h"

namespace examora::sheets {

namespace {

// Which optional columns an item table has.
struct TableShape {
    bool upper = false, subject = false, levelType = false, matching = false;
};

// Maps an item kind to the optional columns of its table. Any kind not listed, including 0, gets
// no optional columns. The flags follow the order in which insertItem binds the columns.
TableShape shapeOf(int kind) {
    switch (kind) {
        case 1:
        case 2:
            return {false, true, false, false};
        case 3:
            return {true, true, true, false};
        case 4:
            return {true, false, true, true};
        case 6:
            return {true, false, false, false};
        case 8:
            return {true, false, false, true};
        default:
            return {};
    }
}

}  // namespace

ItemWriter::ItemWriter(Database& db, std::int64_t firstOptionId) : m_db(db), m_nextOptionId(firstOptionId) {}

ItemWriter::~ItemWriter() = default;

void ItemWriter::chapter(const TreeNode& node) {
    // A node without a kind is treated as kind 0. When itemTableOf gives an empty name for the
    // kind, none of the chapter's items are written.
    const int kind = node.kind.value_or(0);
    const QString table = itemTableOf(kind);
    if (table.isEmpty()) return;
    int code = 0;
    for (const Item& item : node.items) {
        if (item.isStem) {
            // A stem takes code + 1, the number its first sub-question will get, without advancing
            // code, and its upper of -1 marks it as a stem. Example: after two plain questions
            // (code 2), a stem with three subs is written as 3 and its subs as 3, 4 and 5.
            const std::int64_t stemId = insertItem(kind, node, item, code + 1, -1, item.form);
            for (const Item& sub : item.subs) {
                ++code;
                // A sub-question carries its stem's form, so that a mixed page never shows it on its own.
                insertItem(kind, node, sub, code, stemId, item.form);
            }
        } else {
            ++code;
            // A plain question has upper 0. This sets it apart from a stem (-1) and from a
            // sub-question, whose upper is its stem's id.
            insertItem(kind, node, item, code, 0, item.form);
        }
    }
}

Statement& ItemWriter::itemInsert(int kind) {
    // The map creates an empty entry on the first lookup, so the statement is prepared once per
    // kind and kept as long as the writer lives.
    auto& st = m_itemInserts[kind];
    if (!st) {
        const TableShape s = shapeOf(kind);
        QString cols = QStringLiteral("LEVEL_ID,TREE_ID,LEVEL_CODE,LEVEL_VALUE,EXPLAIN_VALUE,config_id");
        // n counts the placeholders and must match the columns: six fixed ones, one each for
        // upper, subject and levelType, and two for matching. Kind 4 gives 6 + 1 + 1 + 2 = 10.
        int n = 6;
        if (s.upper) cols += QStringLiteral(",UPPER_LEVEL_ID"), ++n;
        if (s.subject) cols += QStringLiteral(",SUBJECT_ID"), ++n;
        if (s.levelType) cols += QStringLiteral(",level_type"), ++n;
        if (s.matching) cols += QStringLiteral(",Answer_Count,ANSWER"), n += 2;
        QString marks = QStringLiteral("?");
        for (int i = 1; i < n; ++i) marks += QStringLiteral(",?");
        st = std::make_unique<Statement>(
            m_db.prepare(QStringLiteral("insert into %1 (%2) values (%3)").arg(itemTableOf(kind), cols, marks)));
    }
    return *st;
}

Statement& ItemWriter::optionInsert(int kind) {
    auto& st = m_optionInserts[kind];
    if (!st) {
        st = std::make_unique<Statement>(
            m_db.prepare(QStringLiteral("insert into %1 (QUESTION_ID,LEVEL_ID,QUESTION_CODE,QUESTION_VALUE,IF_RIGHT) "
                                        "values (?,?,?,?,?)")
                             .arg(optionTableOf(kind))));
    }
    return *st;
}

std::int64_t ItemWriter::insertItem(int kind, const TreeNode& node, const Item& item, int code, std::int64_t upper,
                                    std::optional<int> form) {
    const TableShape s = shapeOf(kind);
    // The id is used without a check, so every item and sub-question must already carry one.
    const std::int64_t id = *item.id;
    Statement& st = itemInsert(kind);
    // The statement is shared by all rows of the kind. Every column is bound again below for the
    // new row.
    st.reset();
    st.bindAll(id, node.treeId, code, item.text, item.explain, item.configId);
    // Binding goes on from index 7 in the same order in which itemInsert listed the columns, so
    // each placeholder gets its column.
    int i = 6;
    if (s.upper) st.bind(++i, upper);
    if (s.subject) st.bind(++i, node.subjectId);
    if (s.levelType) {
        if (form)
            st.bind(++i, *form);
        else
            st.bindNull(++i);
    }
    if (s.matching) {
        // Answer_Count holds the offered letters only on a stem. ANSWER holds a matching
        // sub-question's correct letter, and an empty answer is stored as NULL.
        if (item.isStem)
            st.bind(++i, item.letters);
        else
            st.bindNull(++i);
        if (item.answer.isEmpty())
            st.bindNull(++i);
        else
            st.bind(++i, item.answer);
    }
    st.exec();
    if (onRow) onRow(itemTableOf(kind), id);
    ++stats.items;
    if (!item.isStem) ++stats.questions;

    if (!item.options.isEmpty()) {
        // By this point the item row has already been written. The message names the item's source
        // line.
        if (optionTableOf(kind).isEmpty()) throw DbError(QStringLiteral("第 %1 行：这类题目没有选项表").arg(item.line));
        Statement& opt = optionInsert(kind);
        for (const Option& o : item.options) {
            opt.reset();
            // Ids come from the writer's running counter, so option ids stay distinct across all
            // the chapters this writer writes.
            const std::int64_t optionId = m_nextOptionId++;
            opt.bindAll(optionId, id, o.letter, o.text, o.correct ? 1 : 0);
            opt.exec();
            if (onRow) onRow(optionTableOf(kind), optionId);
            ++stats.options;
        }
    }
    return id;
}

}  // namespace examora::sheets
