#include "BankWriter.h"

#include "BankSource.h"

#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/DurableFile.h"
#include "store/ItemFingerprint.h"
#include "store/SearchIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <map>
#include <memory>

namespace examora::banktool {

namespace {

// Which optional columns an item table has.
struct TableShape {
    bool upper = false, subject = false, levelType = false, matching = false;
};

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

class Writer {
public:
    explicit Writer(Database& db) : m_db(db) {}

    void chapter(const TreeNode& node) {
        const int kind = node.kind.value_or(0);
        const QString table = itemTableOf(kind);
        if (table.isEmpty()) return;
        int code = 0;
        for (const Item& item : node.items) {
            if (item.isStem) {
                const std::int64_t stemId = insertItem(kind, node, item, code + 1, -1, item.form);
                for (const Item& sub : item.subs) {
                    ++code;
                    // A sub-question carries its stem's form, so that a mixed page never shows it on its own.
                    insertItem(kind, node, sub, code, stemId, item.form);
                }
            } else {
                ++code;
                insertItem(kind, node, item, code, 0, item.form);
            }
        }
    }

    WriteStats stats;

private:
    Statement& itemInsert(int kind) {
        auto& st = m_itemInserts[kind];
        if (!st) {
            const TableShape s = shapeOf(kind);
            QString cols = QStringLiteral("LEVEL_ID,TREE_ID,LEVEL_CODE,LEVEL_VALUE,EXPLAIN_VALUE,config_id");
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

    Statement& optionInsert(int kind) {
        auto& st = m_optionInserts[kind];
        if (!st) {
            st = std::make_unique<Statement>(m_db.prepare(
                QStringLiteral("insert into %1 (QUESTION_ID,LEVEL_ID,QUESTION_CODE,QUESTION_VALUE,IF_RIGHT) "
                               "values (?,?,?,?,?)")
                    .arg(optionTableOf(kind))));
        }
        return *st;
    }

    std::int64_t insertItem(int kind, const TreeNode& node, const Item& item, int code, std::int64_t upper,
                            std::optional<int> form) {
        const TableShape s = shapeOf(kind);
        const std::int64_t id = *item.id;
        Statement& st = itemInsert(kind);
        st.reset();
        st.bindAll(id, node.treeId, code, item.text, item.explain, item.configId);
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
        ++stats.items;
        if (!item.isStem) ++stats.questions;

        if (!item.options.isEmpty()) {
            if (optionTableOf(kind).isEmpty())
                throw DbError(QStringLiteral("第 %1 行：这类题目没有选项表").arg(item.line));
            Statement& opt = optionInsert(kind);
            for (const Option& o : item.options) {
                opt.reset();
                opt.bindAll(++m_nextOptionId, id, o.letter, o.text, o.correct ? 1 : 0);
                opt.exec();
                ++stats.options;
            }
        }
        return id;
    }

    Database& m_db;
    std::map<int, std::unique_ptr<Statement>> m_itemInserts;
    std::map<int, std::unique_ptr<Statement>> m_optionInserts;
    std::int64_t m_nextOptionId = 0;
};

}  // namespace

WriteStats writeModel(Database& db, const BankModel& source) {
    BankModel model = source;
    assignItemIds(model);
    Transaction tx(db);
    db.prepare(QStringLiteral("insert into kemu (ID, mz) values (?, ?)"))
        .bindAll(model.productTitle, model.updateFolder)
        .exec();
    for (const auto& [id, title] : model.subjectTypes)
        db.prepare(
              QStringLiteral("insert into ICOM_SUBJECT_TYPE_TABLE (SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE) values (?,?)"))
            .bindAll(id, title)
            .exec();
    for (const auto& [config, type] : model.configs)
        db.prepare(QStringLiteral("insert into ICOM_SUBJECT_TYPE_CONFIG (CONFIG_ID, SUBJECT_TYPE_ID) values (?,?)"))
            .bindAll(config, type)
            .exec();
    for (const ExamSection& s : model.examSections)
        db.prepare(QStringLiteral("insert into problem_type_config (CONFIG_ID, SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, "
                                  "PROBLEM_NO, Real_Type_id) values (?,?,?,?,?)"))
            .bindAll(s.configId, s.subjectTypeId, s.title, s.problemNo, s.realTypeId)
            .exec();
    {
        Statement node = db.prepare(QStringLiteral(
            "insert into ICOM_OUTLINE_TABLE (OUTLINE_ID, ICO_OUTLINE_ID, SUBJECT_ID, OUTLINE_TITLE) values (?,?,?,?)"));
        Statement text = db.prepare(
            QStringLiteral("insert into ICOM_OUTLINE_VALUE_TABLE (OUTLINE_ID, OUTLINE_VALUE_STR) values (?,?)"));
        for (const OutlineNode& o : model.outline) {
            node.reset();
            node.bindAll(o.id, o.parentId, o.subjectId, o.title).exec();
            if (!o.text.isEmpty()) {
                text.reset();
                text.bindAll(o.id, o.text).exec();
            }
        }
    }
    Writer writer(db);
    {
        Statement st =
            db.prepare(QStringLiteral("insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, "
                                      "TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID) values (?,?,?,?,?,?)"));
        for (const TreeNode& n : model.tree) {
            st.reset();
            st.bindAll(n.treeId, n.parentId, n.title);
            if (n.kind)
                st.bind(4, *n.kind);
            else
                st.bindNull(4);
            st.bind(5, n.orderNumber).bind(6, n.subjectId).exec();
            writer.chapter(n);
        }
    }
    tx.commit();
    buildSearchIndex(db);
    writeItemFingerprints(db);
    writeBuildId(db);
    db.exec(QStringLiteral("analyze"));
    return writer.stats;
}

WriteStats writeBankFile(const QString& path, const BankModel& model) {
    const QString tmp = path + QStringLiteral(".building");
    QFile::remove(tmp);
    QFile::remove(tmp + QStringLiteral("-journal"));
    WriteStats stats;
    {
        Database db;
        createBank(db, tmp);
        stats = writeModel(db, model);
        db.exec(QStringLiteral("vacuum"));
    }
    try {
        renameDurably(tmp, path);
    } catch (const DbError&) {
        QFile::remove(tmp);
        throw;
    }
    return stats;
}

}  // namespace examora::banktool
