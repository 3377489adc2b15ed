#include "BankCarry.h"

#include "BankCodes.h"
#include "BankLookups.h"
#include "BankSchema.h"
#include "Database.h"
#include "DurableFile.h"
#include "RecordStore.h"

#include <QDir>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>

namespace examora {

namespace {

const QSet<QString>& contentTables() {
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const char* n :
             {"ICOM_OUTLINE_TABLE", "ICOM_OUTLINE_VALUE_TABLE", "ICOM_QUESTION_TREE_TABLE", "ICOM_RADIO_LEVEL_TABLE",
              "ICOM_CHECK_LEVEL_TABLE", "ICOM_ALL_LEVEL_TABLE", "ICOM_EXERCISE_LEVEL_TABLE", "ICOM_MAIN_LEVEL_TABLE",
              "ICOM_B_RADIO_LEVEL_TABLE", "ICOM_RADIO_QUESTION_TABLE", "ICOM_CHECK_QUESTION_TABLE",
              "ICOM_ALL_QUESTION_TABLE", "ICOM_EXERCISE_QUESTION_TABLE", "ICOM_SUBJECT_TYPE_CONFIG",
              "ICOM_SUBJECT_TYPE_TABLE", "problem_type_config", "kemu"})
            s.insert(QString::fromLatin1(n).toLower());
        return s;
    }();
    return names;
}

// The search index is made from the content; the new bank brings its own.
bool isSearchIndexTable(const QString& name) { return name.startsWith(QLatin1String("search_"), Qt::CaseInsensitive); }

QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QStringList columnsOf(Database& db, const QString& schema, const QString& table) {
    Statement st = db.prepare(QStringLiteral("select name from pragma_table_info(?1, ?2)"));
    st.bindAll(table, schema);
    QStringList out;
    while (st.next()) out << st.text(0);
    return out;
}

bool hasColumn(const QStringList& columns, const QString& name) { return columns.contains(name, Qt::CaseInsensitive); }

// The chapter that holds item `id` in the new bank when `kind` names an item table and the item is there; NULL
// otherwise.
QString itemChapterInTarget(const QString& kind, const QString& id) {
    constexpr std::array kinds{ItemKind::Single,   ItemKind::Multiple,   ItemKind::SharedStem,
                               ItemKind::Exercise, ItemKind::Subjective, ItemKind::Matching};
    QString sql = QStringLiteral("case ") + kind;
    for (ItemKind k : kinds) {
        sql += QStringLiteral(" when %1 then (select TREE_ID from main.%2 where LEVEL_ID = %3)")
                   .arg(static_cast<int>(k))
                   .arg(itemTableOf(static_cast<int>(k)), id);
    }
    return sql + QStringLiteral(" end");
}

qint64 rowCount(Database& db, const QString& schema, const QString& table) {
    return db.scalar(QStringLiteral("select count(*) from %1.%2").arg(schema, quoted(table))).toLongLong();
}

// Detaches the previous bank however the carry ends.
class Attached final {
public:
    Attached(Database& db, const QString& path) : m_db(db) {
        Statement st = m_db.prepare(QStringLiteral("attach database ?1 as prior key ?2"));
        st.bindAll(path, QString::fromLatin1(bankKey()));
        st.exec();
        // A foreign file or a wrong key shows at the first read of its schema.
        m_db.scalar(QStringLiteral("select count(*) from prior.sqlite_master"));
    }
    ~Attached() {
        try {
            m_db.exec(QStringLiteral("detach database prior"));
        } catch (const DbError&) {
        }
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

private:
    Database& m_db;
};

struct PriorTable {
    QString name;
    QString sql;
};

class Carrier final {
public:
    explicit Carrier(Database& db) : m_db(db) {}

    CarryReport run() {
        const QVector<PriorTable> tables = priorWorkingTables();
        bool paths = false;
        for (const PriorTable& t : tables) {
            if (t.name.compare(QLatin1String("COLLECT_TREE"), Qt::CaseInsensitive) == 0) {
                paths = true;  // after the records it leads to
                continue;
            }
            carryTable(t);
        }
        if (paths) rebuildRecordPaths();
        // The triggers of a table made here come last, so that copying its rows does not set them off.
        for (const QString& name : m_created) createTriggersLikePrior(name);
        carrySchemaVersion();
        return m_report;
    }

private:
    QVector<PriorTable> priorWorkingTables() {
        QVector<PriorTable> out;
        QStringList virtualTables;
        Statement st = m_db.prepare(QStringLiteral(
            "select name, sql from prior.sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\' "
            "order by rowid"));
        while (st.next()) {
            const QString name = st.text(0), sql = st.text(1);
            if (isContentTable(name) || isSearchIndexTable(name)) continue;
            // A virtual table keeps its rows in tables of its own, which a plain copy would corrupt.
            if (sql.startsWith(QLatin1String("create virtual"), Qt::CaseInsensitive)) {
                virtualTables << name + QLatin1Char('_');
                continue;
            }
            if (std::any_of(virtualTables.begin(), virtualTables.end(),
                            [&](const QString& prefix) { return name.startsWith(prefix, Qt::CaseInsensitive); }))
                continue;
            out.push_back({name, sql});
        }
        return out;
    }

    void createLikePrior(const PriorTable& t) {
        m_db.exec(t.sql);
        Statement idx = m_db.prepare(QStringLiteral(
            "select sql from prior.sqlite_master where type = 'index' and tbl_name = ? and sql is not null"));
        idx.bind(1, t.name);
        QStringList statements;
        while (idx.next()) statements << idx.text(0);
        for (const QString& s : statements) m_db.exec(s);
        m_created << t.name;
    }

    void createTriggersLikePrior(const QString& table) {
        Statement st = m_db.prepare(QStringLiteral(
            "select sql from prior.sqlite_master where type = 'trigger' and tbl_name = ? and sql is not null"));
        st.bind(1, table);
        QStringList statements;
        while (st.next()) statements << st.text(0);
        for (const QString& s : statements) m_db.exec(s);
    }

    // The schema version tells the program which of its own tables the bank already has in their current form. A
    // table of ours made here has the previous bank's form, so the new bank takes the previous bank's version when
    // that is the later one (it is never later than the program's: such a bank does not open).
    void carrySchemaVersion() {
        const qint64 prior = m_db.scalar(QStringLiteral("pragma prior.user_version")).toLongLong();
        const qint64 own = m_db.scalar(QStringLiteral("pragma main.user_version")).toLongLong();
        if (prior > own) m_db.exec(QStringLiteral("pragma main.user_version = %1").arg(prior));
    }

    void carryTable(const PriorTable& t) {
        QStringList target = columnsOf(m_db, QStringLiteral("main"), t.name);
        if (target.isEmpty()) {
            createLikePrior(t);
            target = columnsOf(m_db, QStringLiteral("main"), t.name);
        }
        const QStringList prior = columnsOf(m_db, QStringLiteral("prior"), t.name);
        QStringList common;
        for (const QString& c : target)
            if (hasColumn(prior, c)) common << c;

        m_db.exec(QStringLiteral("delete from main.%1").arg(quoted(t.name)));
        const qint64 total = rowCount(m_db, QStringLiteral("prior"), t.name);
        qint64 kept = 0;
        if (!common.isEmpty()) {
            const QString name = t.name.toLower();
            if (name == QLatin1String("tbl_error_feedback") && hasColumn(common, QStringLiteral("LEVEL_TYPE")) &&
                hasColumn(common, QStringLiteral("LEVEL_ID"))) {
                kept = copyRows(t.name, common, QStringLiteral("r.LEVEL_TYPE"), {});
            } else if (hasColumn(common, QStringLiteral("LEVEL_ID")) && hasColumn(common, QStringLiteral("TREE_ID")) &&
                       !name.startsWith(QLatin1String("icom_person_machine"))) {
                const QString chapterKind = QStringLiteral(
                    "coalesce((select c.LEVEL_TYPE from prior.ICOM_QUESTION_TREE_TABLE c where c.TREE_ID = r.TREE_ID), "
                    "(select c.LEVEL_TYPE from main.ICOM_QUESTION_TREE_TABLE c where c.TREE_ID = r.TREE_ID))");
                kept = copyRows(t.name, common, chapterKind, QStringLiteral("TREE_ID"));
            } else if (name == QLatin1String("tbl_temp_threetree") && hasColumn(common, QStringLiteral("TREE_ID"))) {
                kept = carryChapterList(t.name, common, total);
            } else {
                m_db.exec(QStringLiteral("insert into main.%1 (%2) select %2 from prior.%1")
                              .arg(quoted(t.name), quotedList(common)));
                kept = m_db.changes();
            }
        }
        m_report.tables.push_back({t.name, kept, total - kept});
    }

    static QString quotedList(const QStringList& columns) {
        QStringList q;
        for (const QString& c : columns) q << quoted(c);
        return q.join(QStringLiteral(", "));
    }

    // Copies the rows whose item exists in the new bank; `chapterColumn`, when given, takes the item's new chapter.
    qint64 copyRows(const QString& table, const QStringList& columns, const QString& kind,
                    const QString& chapterColumn) {
        QStringList select;
        for (const QString& c : columns) {
            select << (c.compare(chapterColumn, Qt::CaseInsensitive) == 0 ? QStringLiteral("x.examora_item_chapter")
                                                                          : QStringLiteral("x.") + quoted(c));
        }
        m_db.exec(QStringLiteral("insert into main.%1 (%2) select %3 from (select r.*, %4 as examora_item_chapter "
                                 "from prior.%1 r) x where x.examora_item_chapter is not null")
                      .arg(quoted(table), quotedList(columns), select.join(QStringLiteral(", ")),
                           itemChapterInTarget(kind, QStringLiteral("r.LEVEL_ID"))));
        return m_db.changes();
    }

    qint64 carryChapterList(const QString& table, const QStringList& columns, qint64 total) {
        const qint64 gone =
            m_db.scalar(QStringLiteral("select count(*) from prior.%1 r where not exists (select 1 from "
                                       "main.ICOM_QUESTION_TREE_TABLE c where c.TREE_ID = r.TREE_ID)")
                            .arg(quoted(table)))
                .toLongLong();
        // Its numbering is by position: a list that lost a chapter is made again from the tree by the next choice.
        if (gone != 0 || total == 0) return 0;
        m_db.exec(
            QStringLiteral("insert into main.%1 (%2) select %2 from prior.%1").arg(quoted(table), quotedList(columns)));
        const qint64 kept = m_db.changes();
        const bool titled = hasColumn(columns, QStringLiteral("TREE_TITLE"));
        const bool typed = hasColumn(columns, QStringLiteral("LEVEL_TYPE"));
        const bool counted = hasColumn(columns, QStringLiteral("problem_count"));
        Statement rows =
            m_db.prepare(QStringLiteral("select r.rowid, c.TREE_ID, c.TREE_TITLE, c.LEVEL_TYPE from main.%1 r join "
                                        "main.ICOM_QUESTION_TREE_TABLE c on c.TREE_ID = r.TREE_ID")
                             .arg(quoted(table)));
        struct Refresh {
            std::int64_t rowid;
            std::int64_t treeId;
            QString title;
            QVariant kind;
        };
        QVector<Refresh> refresh;
        while (rows.next()) refresh.push_back({rows.int64(0), rows.int64(1), rows.text(2), rows.value(3)});
        for (const Refresh& r : refresh) {
            if (titled)
                m_db.prepare(QStringLiteral("update main.%1 set TREE_TITLE = ? where rowid = ?").arg(quoted(table)))
                    .bindAll(r.title, r.rowid)
                    .exec();
            if (typed)
                m_db.prepare(QStringLiteral("update main.%1 set LEVEL_TYPE = ? where rowid = ?").arg(quoted(table)))
                    .bindAll(r.kind, r.rowid)
                    .exec();
            if (counted)
                m_db.prepare(QStringLiteral("update main.%1 set problem_count = ? where rowid = ?").arg(quoted(table)))
                    .bindAll(countChapterQuestions(m_db, r.treeId, itemKindOf(r.kind)), r.rowid)
                    .exec();
        }
        return kept;
    }

    // The path nodes the previous bank had, in their order, that still lead to a kept record, with their captions
    // from the new tree; then whatever path a kept record still lacks (its item moved to another chapter).
    void rebuildRecordPaths() {
        const qint64 total = rowCount(m_db, QStringLiteral("prior"), QStringLiteral("COLLECT_TREE"));
        struct Record {
            int kind;
            std::int64_t chapter;
        };
        QVector<Record> records;
        {
            Statement st = m_db.prepare(QStringLiteral(
                "select distinct FUNCTION_TYPE, TREE_ID from main.tbl_collect where TREE_ID is not null"));
            while (st.next()) records.push_back({static_cast<int>(st.int64(0)), st.int64(1)});
        }
        QHash<std::int64_t, std::int64_t> parentOf;
        {
            Statement st =
                m_db.prepare(QStringLiteral("select TREE_ID, ICO_TREE_ID from main.ICOM_QUESTION_TREE_TABLE"));
            while (st.next()) parentOf.insert(st.int64(0), st.int64(1));
        }
        QSet<QPair<int, std::int64_t>> wanted;
        for (const Record& r : records) {
            std::int64_t t = r.chapter;
            for (int level = 0; level < 3 && parentOf.contains(t); ++level) {
                wanted.insert({r.kind, t});
                t = parentOf.value(t);
            }
        }

        m_db.exec(QStringLiteral("delete from main.COLLECT_TREE"));
        {
            Statement prior = m_db.prepare(QStringLiteral("select FUNCTION_TYPE, TREE_ID from prior.COLLECT_TREE"));
            QVector<QPair<int, std::int64_t>> order;
            while (prior.next()) order.push_back({static_cast<int>(prior.int64(0)), prior.int64(1)});
            QSet<QPair<int, std::int64_t>> written;
            for (const auto& node : order) {
                if (!wanted.contains(node) || written.contains(node)) continue;
                written.insert(node);
                m_db
                    .prepare(QStringLiteral(
                        "insert into main.COLLECT_TREE (TREE_ID, ICO_TREE_ID, SUBJECT_ID, TREE_TITLE, LEVEL_TYPE, "
                        "FUNCTION_TYPE) select TREE_ID, ICO_TREE_ID, SUBJECT_ID, TREE_TITLE, LEVEL_TYPE, ? from "
                        "main.ICOM_QUESTION_TREE_TABLE where TREE_ID = ?"))
                    .bindAll(node.first, node.second)
                    .exec();
            }
        }
        const qint64 kept = rowCount(m_db, QStringLiteral("main"), QStringLiteral("COLLECT_TREE"));
        RecordStore store(m_db);
        for (const Record& r : records) store.ensureChapterPath(static_cast<RecordKind>(r.kind), r.chapter);
        m_report.tables.push_back({QStringLiteral("COLLECT_TREE"), kept, total - kept});
    }

    Database& m_db;
    CarryReport m_report;
    QStringList m_created;  // tables the new bank lacked, made like the previous bank's
};

}  // namespace

qint64 CarryReport::kept() const {
    qint64 n = 0;
    for (const CarriedTable& t : tables) n += t.kept;
    return n;
}

qint64 CarryReport::dropped() const {
    qint64 n = 0;
    for (const CarriedTable& t : tables) n += t.dropped;
    return n;
}

const CarriedTable* CarryReport::table(const QString& name) const {
    for (const CarriedTable& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

QString CarryReport::summary() const {
    QString line = QStringLiteral(
                       "carried %1 rows of working tables, dropped %2 whose question or chapter no longer "
                       "exists")
                       .arg(kept())
                       .arg(dropped());
    QStringList lost;
    for (const CarriedTable& t : tables)
        if (t.dropped) lost << QStringLiteral("%1 %2").arg(t.name).arg(t.dropped);
    if (!lost.isEmpty()) line += QStringLiteral(" (") + lost.join(QStringLiteral(", ")) + QLatin1Char(')');
    return line;
}

bool isContentTable(const QString& name) { return contentTables().contains(name.toLower()); }

CarryReport carryWorkingTables(Database& target, const QString& previousBank) {
    {
        // The same checks as any opening: a foreign file or a bank of a newer program is refused by name.
        Database previous;
        openBank(previous, previousBank, true);
    }
    Attached attached(target, previousBank);
    Transaction tx(target);
    CarryReport report = Carrier(target).run();
    tx.commit();
    return report;
}

CarryReport carryBank(const QString& previousBank, const QString& shippedBank, const QString& out) {
    {
        Database shipped;
        openBank(shipped, shippedBank, true);
    }
    const QString part = copyBeside(shippedBank, out);
    try {
        CarryReport report;
        {
            Database db;
            openBank(db, part);
            report = carryWorkingTables(db, previousBank);
        }
        syncFileToDisk(part);
        renameDurably(part, out);
        return report;
    } catch (...) {
        removeBankFile(part);
        throw;
    }
}

}  // namespace examora
