#include "BankCarry.h"

#include "AnswerKey.h"
#include "AnswerState.h"
#include "BankCodes.h"
#include "BankLookups.h"
#include "BankOrigin.h"
#include "BankSchema.h"
#include "Database.h"
#include "DurableFile.h"
#include "ItemFingerprint.h"
#include "ItemMatcher.h"
#include "PaperFingerprint.h"
#include "QuestionCorrection.h"
#include "RecordStore.h"
#include "SearchIndex.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>

namespace examora {

namespace {

constexpr std::array kItemKinds{ItemKind::Single,   ItemKind::Multiple,   ItemKind::SharedStem,
                                ItemKind::Exercise, ItemKind::Subjective, ItemKind::Matching};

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

// Made from the content, like the search index: the new bank brings or makes its own.
bool isDerivedTable(const QString& name) {
    for (const char* derived :
         {"tbl_item_fingerprint", "tbl_item_fingerprint_state", "tbl_bank_build", "tbl_bank_origin"})
        if (name.compare(QLatin1String(derived), Qt::CaseInsensitive) == 0) return true;
    return isSearchIndexTable(name);
}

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

// The text of item `id` in the previous bank when `kind` names an item table and the item is there; NULL otherwise.
QString itemTextInPrior(const QString& kind, const QString& id) {
    QString sql = QStringLiteral("case ") + kind;
    for (ItemKind k : kItemKinds) {
        sql += QStringLiteral(" when %1 then (select LEVEL_VALUE from prior.%2 where LEVEL_ID = %3)")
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
    static constexpr qint64 kRebuildIndexesFrom = 5000;

    // A question placed with other options or another key: its old and new id.
    struct Corrected {
        int kind;
        std::int64_t oldId;
        std::int64_t newId;
    };

public:
    explicit Carrier(Database& db) : m_db(db) {}

    CarryReport run() {
        QVector<PriorTable> tables = priorWorkingTables();
        // Rows set aside by an earlier carry come first, so that those set aside now join them.
        std::stable_sort(tables.begin(), tables.end(), [](const PriorTable& a, const PriorTable& b) {
            const auto aside = [](const PriorTable& t) {
                return t.name.compare(QLatin1String("tbl_records_aside"), Qt::CaseInsensitive) == 0;
            };
            return aside(a) && !aside(b);
        });
        carryOwnContent();
        bool paths = false;
        for (const PriorTable& t : tables) {
            if (t.name.compare(QLatin1String("COLLECT_TREE"), Qt::CaseInsensitive) == 0) {
                paths = true;  // after the records it leads to
                continue;
            }
            carryTable(t);
        }
        if (paths) rebuildRecordPaths();
        judgeCorrectedAgain();
        carryExamInProgress();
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
            if (isContentTable(name) || isDerivedTable(name)) continue;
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

    // The candidate's own chapters are content that no shipped bank brings: the rows tbl_own_content lists (tree
    // nodes, items, options) are copied first, so that the records on them are carried like any others. Their ids
    // are in a range no shipped bank uses.
    void carryOwnContent() {
        if (!m_db.scalar(QStringLiteral("select 1 from prior.sqlite_master where type = 'table' and name = "
                                        "'tbl_own_content'"))
                 .isValid())
            return;
        QStringList tables;
        {
            Statement st = m_db.prepare(QStringLiteral("select distinct TABLE_NAME from prior.tbl_own_content"));
            while (st.next()) tables << st.text(0);
        }
        for (const QString& table : tables) {
            if (!isContentTable(table)) continue;
            const QStringList target = columnsOf(m_db, QStringLiteral("main"), table);
            const QStringList prior = columnsOf(m_db, QStringLiteral("prior"), table);
            QStringList common;
            for (const QString& c : target)
                if (hasColumn(prior, c)) common << c;
            const QString key =
                m_db.scalar(QStringLiteral("select name from pragma_table_info(?1, 'main') where pk = 1"), table)
                    .toString();
            if (common.isEmpty() || key.isEmpty()) continue;
            m_db.prepare(QStringLiteral("insert into main.%1 (%2) select %2 from prior.%1 where %3 in (select ROW_ID "
                                        "from prior.tbl_own_content where TABLE_NAME = ?1)")
                             .arg(quoted(table), quotedList(common), quoted(key)))
                .bind(1, table)
                .exec();
            m_report.ownContent += m_db.changes();
        }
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
        // A large table is filled without its indexes, which are made again once its rows are in: sorting the keys
        // once costs far less than placing them one by one.
        QStringList indexes;
        if (total >= kRebuildIndexesFrom) {
            Statement st =
                m_db.prepare(QStringLiteral("select name, sql from main.sqlite_master where type = 'index' "
                                            "and tbl_name = ?1 collate nocase and sql is not null"));
            st.bind(1, t.name);
            QStringList names;
            while (st.next()) {
                names << st.text(0);
                indexes << st.text(1);
            }
            for (const QString& name : names) m_db.exec(QStringLiteral("drop index main.%1").arg(quoted(name)));
        }
        qint64 kept = 0;
        if (!common.isEmpty()) {
            const QString name = t.name.toLower();
            const bool item = hasColumn(common, QStringLiteral("LEVEL_ID"));
            if (item && name == QLatin1String("icom_person_machine") && hasColumn(common, QStringLiteral("TREE_ID"))) {
                kept = carryPaperRows(t.name, common, false);
            } else if (item && name == QLatin1String("icom_person_machine_answer")) {
                kept = carryPaperRows(t.name, common, true);
            } else if (name == QLatin1String("tbl_temp_threetree") && hasColumn(common, QStringLiteral("TREE_ID"))) {
                kept = carryChapterList(t.name, common, total);
            } else if (item && hasColumn(common, QStringLiteral("TREE_ID"))) {
                // The chapter names the item table; the row takes the item's chapter and number in the new bank.
                kept = carryItemRows(t.name, common, true);
            } else if (item && hasColumn(common, QStringLiteral("LEVEL_TYPE"))) {
                kept = carryItemRows(t.name, common, false);
            } else {
                m_db.exec(QStringLiteral("insert into main.%1 (%2) select %2 from prior.%1")
                              .arg(quoted(t.name), quotedList(common)));
                kept = m_db.changes();
            }
        }
        // (A failure before this rolls the whole carry back, the dropped indexes with it.)
        for (const QString& sql : indexes) m_db.exec(sql);
        m_report.tables.push_back({t.name, kept, total - kept});
    }

    static QString quotedList(const QStringList& columns) {
        QStringList q;
        for (const QString& c : columns) q << quoted(c);
        return q.join(QStringLiteral(", "));
    }

    // The questions of the candidate's own chapters: copied as they are, so each is the same question.
    QSet<ItemKey> ownItems() {
        QSet<ItemKey> out;
        if (!m_db.scalar(QStringLiteral("select 1 from prior.sqlite_master where type = 'table' and name = "
                                        "'tbl_own_content'"))
                 .isValid())
            return out;
        for (ItemKind k : kItemKinds) {
            Statement st = m_db.prepare(
                QStringLiteral("select ROW_ID from prior.tbl_own_content where TABLE_NAME = ?1 collate nocase"));
            st.bind(1, itemTableOf(static_cast<int>(k)));
            while (st.next()) out.insert({static_cast<int>(k), st.int64(0)});
        }
        return out;
    }

    // Which question of the new bank each question of the previous bank is, made once per carry into
    // temp.examora_item_map (kind, old id, new id, new chapter, new number, corrected):
    // - In banks that both state stable ids (built from a source that writes every id), the same id in the same item
    //   table is the same question, whatever its text; nothing else is.
    // - Otherwise ids mean nothing from one release to the next and a question follows by content alone, in rounds
    //   that each take only pairs they can tell apart, so the order of the rows decides nothing: the same content in
    //   the same chapter; then, in the same chapter, a question whose options and key are the same and whose words
    //   differ by a few characters (punctuation, blanks, width and case never count); then the same content in
    //   another chapter, where exactly one question on each side has it; then the few-characters rule across
    //   chapters, where each side has exactly one candidate.
    // A question placed with other options or another key is corrected: its stored verdicts are judged again.
    // Every other question has no place in the new bank: its records go aside.
    void buildItemMap() {
        if (m_mapped) return;
        m_mapped = true;
        m_db.exec(QStringLiteral("drop table if exists temp.examora_item_map"));
        m_db.exec(
            QStringLiteral("create temp table examora_item_map (kind INTEGER NOT NULL, old_id INTEGER NOT NULL, "
                           "new_id INTEGER NOT NULL, new_tree INTEGER, new_code INTEGER, corrected INTEGER NOT NULL, "
                           "PRIMARY KEY (kind, old_id)) without rowid"));
        m_db.exec(QStringLiteral("create index temp.idx_examora_item_map_new on examora_item_map (kind, new_id)"));
        const bool stableIds =
            hasStableIds(m_db, QStringLiteral("prior")) && hasStableIds(m_db, QStringLiteral("main"));
        const bool stored = storedItemPrintsCurrent(m_db, QStringLiteral("prior")) &&
                            storedItemPrintsCurrent(m_db, QStringLiteral("main"));
        QVector<ItemPrint> before, after;
        if (stored) {
            // Most questions of a release are those of the last one: paired here in one statement, from the stored
            // prints (with stable ids, every question whose id is still there; otherwise those with the same id,
            // content and chapter, which the first content rule would pair as well). The rules below see the rest.
            m_db.exec(QStringLiteral("insert into temp.examora_item_map select p.LEVEL_TYPE, p.LEVEL_ID, n.LEVEL_ID, "
                                     "n.TREE_ID, n.LEVEL_CODE, n.ANSWER_PRINT is not p.ANSWER_PRINT from "
                                     "prior.tbl_item_fingerprint p join main.tbl_item_fingerprint n on n.LEVEL_TYPE = "
                                     "p.LEVEL_TYPE and n.LEVEL_ID = p.LEVEL_ID%1")
                          .arg(stableIds ? QString()
                                         : QStringLiteral(" where n.FINGERPRINT = p.FINGERPRINT and n.TREE_ID is "
                                                          "p.TREE_ID")));
            before = readStoredItemPrints(m_db, QStringLiteral("prior"),
                                          QStringLiteral("not exists (select 1 from temp.examora_item_map m where "
                                                         "m.kind = f.LEVEL_TYPE and m.old_id = f.LEVEL_ID)"));
            after = readStoredItemPrints(m_db, QStringLiteral("main"),
                                         QStringLiteral("not exists (select 1 from temp.examora_item_map m where "
                                                        "m.kind = f.LEVEL_TYPE and m.new_id = f.LEVEL_ID)"));
        } else {
            before = computeItemPrints(m_db, QStringLiteral("prior"));
            after = computeItemPrints(m_db, QStringLiteral("main"));
        }
        // The candidate's own questions were copied in after the new bank's prints were made.
        const QSet<ItemKey> own = ownItems();
        {
            QSet<ItemKey> present;
            for (const ItemPrint& p : after) present.insert({p.kind, p.id});
            for (const ItemPrint& p : before)
                if (own.contains({p.kind, p.id}) && !present.contains({p.kind, p.id})) after.push_back(p);
        }

        ItemMatcher matcher(before, after);
        if (stableIds) {
            matcher.matchById();
        } else {
            for (const ItemKey& key : own) matcher.pairByKey(key);
            matcher.matchSameContent(true);
            matcher.loadWordings(m_db);
            matcher.matchFewCharacters(true);
            matcher.matchSameContent(false);
            matcher.matchFewCharacters(false);
        }
        Statement insert = m_db.prepare(QStringLiteral("insert into temp.examora_item_map values (?,?,?,?,?,?)"));
        for (const auto& [from, to] : matcher.pairs()) {
            insert.reset();
            insert
                .bindAll(from->kind, from->id, to->id, to->chapter, to->code,
                         from->answerPrint != to->answerPrint ? 1 : 0)
                .exec();
        }
        m_corrected.clear();
        Statement corrected = m_db.prepare(
            QStringLiteral("select kind, old_id, new_id from temp.examora_item_map where corrected = 1 order by 1, 3"));
        while (corrected.next())
            m_corrected.push_back({static_cast<int>(corrected.int64(0)), corrected.int64(1), corrected.int64(2)});
        // The ItemKind of every chapter, for the rows that name their question by its chapter: as the previous bank
        // had it, else as the new one has it.
        m_db.exec(QStringLiteral("drop table if exists temp.examora_chapter_kind"));
        m_db.exec(QStringLiteral("create temp table examora_chapter_kind (TREE_ID INTEGER PRIMARY KEY, kind INTEGER)"));
        m_db.exec(
            QStringLiteral("insert or ignore into temp.examora_chapter_kind select TREE_ID, LEVEL_TYPE from "
                           "prior.ICOM_QUESTION_TREE_TABLE where LEVEL_TYPE is not null"));
        m_db.exec(
            QStringLiteral("insert or ignore into temp.examora_chapter_kind select TREE_ID, LEVEL_TYPE from "
                           "main.ICOM_QUESTION_TREE_TABLE where LEVEL_TYPE is not null"));
    }

    // Copies the rows whose question has a place in the new bank, on that question: its id, chapter and number;
    // the others go aside, whole.
    qint64 carryItemRows(const QString& table, const QStringList& columns, bool byChapter) {
        buildItemMap();
        QStringList select;
        for (const QString& c : columns) {
            if (c.compare(QLatin1String("LEVEL_ID"), Qt::CaseInsensitive) == 0)
                select << QStringLiteral("m.new_id");
            else if (c.compare(QLatin1String("TREE_ID"), Qt::CaseInsensitive) == 0)
                select << QStringLiteral("m.new_tree");
            else if (c.compare(QLatin1String("LEVEL_CODE"), Qt::CaseInsensitive) == 0)
                select << QStringLiteral("m.new_code");
            else
                select << QStringLiteral("r.") + quoted(c);
        }
        // The question's kind: its chapter's, or the row's own LEVEL_TYPE.
        const QString kindJoin =
            byChapter ? QStringLiteral(" join temp.examora_chapter_kind k on k.TREE_ID = r.TREE_ID") : QString();
        const QString kind = byChapter ? QStringLiteral("k.kind") : QStringLiteral("r.LEVEL_TYPE");
        m_db.exec(QStringLiteral("insert into main.%1 (%2) select %3 from prior.%1 r%4 join temp.examora_item_map m on "
                                 "m.kind = %5 and m.old_id = r.LEVEL_ID")
                      .arg(quoted(table), quotedList(columns), select.join(QStringLiteral(", ")), kindJoin, kind));
        const qint64 kept = m_db.changes();
        if (kept == rowCount(m_db, QStringLiteral("prior"), table)) return kept;
        const QString kindOf = byChapter ? QStringLiteral(
                                               "(select k.kind from temp.examora_chapter_kind k where "
                                               "k.TREE_ID = r.TREE_ID)")
                                         : QStringLiteral("r.LEVEL_TYPE");
        const QString from =
            QStringLiteral("(select r.*, %1 as examora_kind from prior.%2 r)").arg(kindOf, quoted(table));
        setAside(table, columns, from, QStringLiteral("r.examora_kind"),
                 QStringLiteral("not exists (select 1 from temp.examora_item_map m where m.kind = r.examora_kind "
                                "and m.old_id = r.LEVEL_ID)"));
        return kept;
    }

    void setAside(const QString& table, const QStringList& columns, const QString& from, const QString& kind,
                  const QString& where) {
        QStringList json;
        for (const QString& c : columns) json << QStringLiteral("'%1', r.%2").arg(c, quoted(c));
        m_db.prepare(QStringLiteral("insert into main.tbl_records_aside (TABLE_NAME, OLD_LEVEL_ID, ITEM_KIND, "
                                    "QUESTION_TEXT, ROW_DATA, SET_ASIDE_AT) select ?1, r.LEVEL_ID, %1, %2, "
                                    "json_object(%3), ?2 from %4 r where %5")
                         .arg(kind, itemTextInPrior(kind, QStringLiteral("r.LEVEL_ID")),
                              json.join(QStringLiteral(", ")), from, where))
            .bindAll(table, static_cast<std::int64_t>(QDateTime::currentMSecsSinceEpoch()))
            .exec();
        m_report.setAside += m_db.changes();
    }

    // The last paper holds its own copy of every text it was set with, so it is kept whole; its questions follow
    // their question into the new bank (so that scoring it later puts a mistake on the right question), and a
    // question that has no place there takes an id of no question (negative), so scoring never attaches its
    // mistake to another one. Its options and sub-questions follow their question's new id. Ids are unique only
    // within one item table, so the map is keyed by the item table (the kind) and the id.
    void buildPaperMap() {
        if (m_paperMapped) return;
        m_paperMapped = true;
        buildItemMap();
        m_db.exec(QStringLiteral("drop table if exists temp.examora_paper_map"));
        m_db.exec(
            QStringLiteral("create temp table examora_paper_map (kind INTEGER NOT NULL, old_id INTEGER NOT NULL, "
                           "new_id INTEGER NOT NULL, new_tree INTEGER, PRIMARY KEY (kind, old_id)) without rowid"));
        // A question of the paper, and a sub-question's stem (always of the shared-stem table).
        m_db.exec(QStringLiteral(
                      "insert or ignore into temp.examora_paper_map select k.kind, k.id, case when k.id < 0 then k.id "
                      "else coalesce(m.new_id, -k.id - 1) end, coalesce(m.new_tree, k.tree) from (select %1 as kind, "
                      "LEVEL_ID as id, TREE_ID as tree from prior.ICOM_Person_Machine union all select %2, "
                      "UPPER_LEVEL_ID, null from prior.ICOM_Person_Machine where UPPER_LEVEL_ID is not null) k left "
                      "join temp.examora_item_map m on m.kind = k.kind and m.old_id = k.id")
                      .arg(paperItemKind(QStringLiteral("LEVEL_TYPE")))
                      .arg(static_cast<int>(ItemKind::SharedStem)));
    }

    // The item table (as its ItemKind) a question of the paper was drawn from, by its kind on the paper.
    static QString paperItemKind(const QString& paperKind) {
        return QStringLiteral("(case %1 when 1 then 1 when 2 then 2 else 3 end)").arg(paperKind);
    }

    // The item table an option row of the paper belongs to: the option table that holds it with its question, for
    // a question of that kind on the paper.
    static QString paperOptionKind() {
        return QStringLiteral(
            "(case when exists (select 1 from prior.ICOM_Person_Machine p where p.LEVEL_ID = r.LEVEL_ID and "
            "p.LEVEL_TYPE = 1) and exists (select 1 from prior.ICOM_RADIO_QUESTION_TABLE q where q.QUESTION_ID = "
            "r.QUESTION_ID and q.LEVEL_ID = r.LEVEL_ID) then 1 when exists (select 1 from prior.ICOM_Person_Machine p "
            "where p.LEVEL_ID = r.LEVEL_ID and p.LEVEL_TYPE = 2) and exists (select 1 from "
            "prior.ICOM_CHECK_QUESTION_TABLE q where q.QUESTION_ID = r.QUESTION_ID and q.LEVEL_ID = r.LEVEL_ID) then 2 "
            "when exists (select 1 from prior.ICOM_Person_Machine p where p.LEVEL_ID = r.LEVEL_ID and p.LEVEL_TYPE "
            "not in (1, 2)) then 3 when exists (select 1 from prior.ICOM_Person_Machine p where p.LEVEL_ID = "
            "r.LEVEL_ID and p.LEVEL_TYPE = 2) then 2 else 1 end)");
    }

    // A row of the paper or of its options: the question it names (and a sub-question's stem, and the chapter)
    // as the paper map has them.
    qint64 carryPaperRows(const QString& table, const QStringList& columns, bool options) {
        buildPaperMap();
        const QString kind = options ? paperOptionKind() : paperItemKind(QStringLiteral("r.LEVEL_TYPE"));
        const auto mapped = [](const QString& value, const QString& kindOf, const QString& column) {
            return QStringLiteral(
                       "coalesce((select p.%1 from temp.examora_paper_map p where p.kind = %2 and p.old_id = "
                       "r.%3), r.%3)")
                .arg(value, kindOf, column);
        };
        QStringList select;
        for (const QString& c : columns) {
            if (c.compare(QLatin1String("LEVEL_ID"), Qt::CaseInsensitive) == 0)
                select << mapped(QStringLiteral("new_id"), kind, QStringLiteral("LEVEL_ID"));
            else if (c.compare(QLatin1String("TREE_ID"), Qt::CaseInsensitive) == 0)
                select << QStringLiteral(
                              "coalesce((select p.new_tree from temp.examora_paper_map p where p.kind = %1 and "
                              "p.old_id = r.LEVEL_ID), r.TREE_ID)")
                              .arg(kind);
            else if (c.compare(QLatin1String("UPPER_LEVEL_ID"), Qt::CaseInsensitive) == 0)
                select << mapped(QStringLiteral("new_id"), QString::number(static_cast<int>(ItemKind::SharedStem)),
                                 QStringLiteral("UPPER_LEVEL_ID"));
            else
                select << QStringLiteral("r.") + quoted(c);
        }
        m_db.exec(QStringLiteral("insert into main.%1 (%2) select %3 from prior.%1 r order by r.rowid")
                      .arg(quoted(table), quotedList(columns), select.join(QStringLiteral(", "))));
        return m_db.changes();
    }

    bool mainHas(const char* table) {
        return m_db
            .scalar(
                QStringLiteral("select 1 from main.sqlite_master where type = 'table' and name = ?1 collate nocase"),
                QString::fromLatin1(table))
            .isValid();
    }

    bool hasRows(const QString& sql, int kind, std::int64_t id) {
        return m_db.scalar(sql, kind, static_cast<std::int64_t>(id)).isValid();
    }

    // A question placed with other options or another key: every verdict stored on it (practice attempts, the latest
    // state, answers in the last paper) is judged again against the new key from the letters chosen; its review
    // memory starts again; and where the candidate had answered it, it is listed for them to be told.
    void judgeCorrectedAgain() {
        if (m_corrected.isEmpty()) return;
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        const bool reviewLog = mainHas("tbl_review_log");
        const bool practice = mainHas("tbl_practice_answer") && mainHas("tbl_practice_latest");
        for (const Corrected& c : m_corrected) {
            const ItemKind kind = static_cast<ItemKind>(c.kind);
            const QString newKey = answerKeyOf(m_db, kind, c.newId);
            std::int64_t changed = practice ? rejudgePracticeAnswers(m_db, kind, c.newId) : 0;
            changed += judgePaperAgain(c, newKey);
            const bool reviewed =
                reviewLog && hasRows(QStringLiteral("select 1 from main.tbl_review_log where LEVEL_TYPE = ? and "
                                                    "LEVEL_ID = ? limit 1"),
                                     c.kind, c.newId);
            if (reviewed) restartQuestionMemory(m_db, kind, c.newId, now);
            const bool answered =
                reviewed || changed > 0 ||
                (practice && hasRows(QStringLiteral("select 1 from main.tbl_practice_latest where LEVEL_TYPE = ? and "
                                                    "LEVEL_ID = ?"),
                                     c.kind, c.newId)) ||
                hasRows(QStringLiteral("select 1 from main.ICOM_Person_Machine where %1 = ? and LEVEL_ID = ? and "
                                       "IF_TRUE in (1, 2)")
                            .arg(paperItemKind(QStringLiteral("LEVEL_TYPE"))),
                        c.kind, c.newId);
            if (!answered) continue;
            m_db.prepare(QStringLiteral("insert into main.tbl_question_corrections (LEVEL_TYPE, LEVEL_ID, OLD_TEXT, "
                                        "OLD_KEY, NEW_KEY, VERDICTS_CHANGED, CORRECTED_AT) values (?, ?, (select "
                                        "LEVEL_VALUE from prior.%1 where LEVEL_ID = ?), ?, ?, ?, ?)")
                             .arg(itemTableOf(c.kind)))
                .bindAll(c.kind, static_cast<std::int64_t>(c.newId), static_cast<std::int64_t>(c.oldId),
                         answerKeyOf(m_db, kind, c.oldId, QStringLiteral("prior")), newKey, changed,
                         static_cast<std::int64_t>(now))
                .exec();
            ++m_report.corrected;
        }
    }

    // The last paper's copy of a corrected question takes the new text, options and key, and its answer is judged
    // again. Returns the verdicts that changed.
    std::int64_t judgePaperAgain(const Corrected& c, const QString& newKey) {
        const QString paperKind = paperItemKind(QStringLiteral("LEVEL_TYPE"));
        struct Answered {
            std::int64_t rowid;
            QString letters;
            std::int64_t state;
        };
        QVector<Answered> rows;
        {
            Statement st =
                m_db.prepare(QStringLiteral("select rowid, USER_ANSWER, IF_TRUE from main.ICOM_Person_Machine "
                                            "where %1 = ? and LEVEL_ID = ?")
                                 .arg(paperKind));
            st.bindAll(c.kind, static_cast<std::int64_t>(c.newId));
            while (st.next()) rows.push_back({st.int64(0), st.text(1), st.int64(2)});
        }
        if (rows.isEmpty()) return 0;
        const QString items = itemTableOf(c.kind);
        m_db.prepare(
                QStringLiteral("update main.ICOM_Person_Machine set LEVEL_VALUE = (select LEVEL_VALUE from main.%1 "
                               "where LEVEL_ID = ?1), EXPLAIN_VALUE = (select EXPLAIN_VALUE from main.%1 where "
                               "LEVEL_ID = ?1) where %2 = ?2 and LEVEL_ID = ?1")
                    .arg(items, paperKind))
            .bindAll(static_cast<std::int64_t>(c.newId), c.kind)
            .exec();
        // Its options, unless a question of another table on the paper has the same id (their options cannot be
        // told apart by id alone).
        const QString options = optionTableOf(c.kind);
        const bool shared =
            m_db.scalar(QStringLiteral("select 1 from main.ICOM_Person_Machine where LEVEL_ID = ? and %1 <> ?")
                            .arg(paperKind),
                        static_cast<std::int64_t>(c.newId), c.kind)
                .isValid();
        if (!options.isEmpty() && !shared) {
            m_db.prepare(QStringLiteral("delete from main.ICOM_Person_Machine_Answer where LEVEL_ID = ?"))
                .bind(1, static_cast<std::int64_t>(c.newId))
                .exec();
            m_db.prepare(QStringLiteral("insert into main.ICOM_Person_Machine_Answer (LEVEL_ID, QUESTION_ID, "
                                        "QUESTION_VALUE, IF_RIGHT, QUESTION_CODE) select LEVEL_ID, QUESTION_ID, "
                                        "QUESTION_VALUE, IF_RIGHT, QUESTION_CODE from main.%1 where LEVEL_ID = ? order "
                                        "by QUESTION_CODE")
                             .arg(options))
                .bind(1, static_cast<std::int64_t>(c.newId))
                .exec();
        }
        std::int64_t changed = 0;
        for (const Answered& a : rows) {
            if (!isAnswered(answerStateFromStored(a.state))) continue;
            const int state =
                storedAnswerState(answerIsRight(a.letters, newKey) ? AnswerState::Right : AnswerState::Wrong);
            if (state == a.state) continue;
            m_db.prepare(QStringLiteral("update main.ICOM_Person_Machine set IF_TRUE = ? where rowid = ?"))
                .bindAll(state, static_cast<std::int64_t>(a.rowid))
                .exec();
            ++changed;
        }
        return changed;
    }

    // The paper in progress is stored with the digest of its questions; they now have their ids in the new bank, so
    // the digest is made again, and the state stays that of the paper (a state of another paper stays another's).
    void carryExamInProgress() {
        if (!mainHas("tbl_exam_session") || !mainHas("ICOM_Person_Machine")) return;
        const QString before = paperFingerprint(m_db, QStringLiteral("prior"));
        if (before.isEmpty()) return;
        const QString after = paperFingerprint(m_db, QStringLiteral("main"));
        m_db.prepare(QStringLiteral("update main.tbl_exam_session set PAPER_FINGERPRINT = ?1 where PAPER_FINGERPRINT = "
                                    "?2"))
            .bindAll(after, before)
            .exec();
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
    QVector<Corrected> m_corrected;
    bool m_mapped = false;
    bool m_paperMapped = false;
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
                       "carried %1 rows of working tables; %2 whose question or chapter no longer exists were not "
                       "carried, %3 of them set aside in tbl_records_aside")
                       .arg(kept())
                       .arg(dropped())
                       .arg(setAside);
    QStringList lost;
    for (const CarriedTable& t : tables)
        if (t.dropped) lost << QStringLiteral("%1 %2").arg(t.name).arg(t.dropped);
    if (!lost.isEmpty()) line += QStringLiteral(" (") + lost.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (corrected)
        line += QStringLiteral("; %1 answered questions corrected, their verdicts judged again").arg(corrected);
    return line;
}

bool isContentTable(const QString& name) { return contentTables().contains(name.toLower()); }

qint64 untoldRecordsAside(Database& db) {
    if (!db.scalar(QStringLiteral("select 1 from sqlite_master where type='table' and name='tbl_records_aside'"))
             .isValid())
        return 0;
    return db
        .scalar(QStringLiteral("select count(*) from (select distinct ITEM_KIND, OLD_LEVEL_ID from tbl_records_aside "
                               "where TOLD = 0)"))
        .toLongLong();
}

void markRecordsAsideTold(Database& db) {
    db.exec(QStringLiteral("update tbl_records_aside set TOLD = 1 where TOLD = 0"));
}

QString recordsAsideText(qint64 count) {
    return QStringLiteral(
               "题库已更新：您有 %1 道题目的学习记录（收藏、笔记、错题、做题或考试记录）在新题库中找不到对应的题目。"
               "这些记录没有删除，已另行保存在题库中。")
        .arg(count);
}

qint64 untoldCorrections(Database& db) {
    if (!db.scalar(QStringLiteral("select 1 from sqlite_master where type='table' and name='tbl_question_corrections'"))
             .isValid())
        return 0;
    return db
        .scalar(QStringLiteral("select count(*) from (select distinct LEVEL_TYPE, LEVEL_ID from "
                               "tbl_question_corrections where TOLD = 0)"))
        .toLongLong();
}

void markCorrectionsTold(Database& db) {
    db.exec(QStringLiteral("update tbl_question_corrections set TOLD = 1 where TOLD = 0"));
}

QString correctionsText(qint64 count) {
    return QStringLiteral(
               "题库已更新：您做过的 %1 道题目的答案或选项已更正，这些题目上的作答已按新答案重新判定，"
               "复习记忆从头开始。")
        .arg(count);
}

void finishCarriedBank(Database& db, const CarryReport& report) {
    if (report.ownContent == 0) return;
    // The new bank's index and fingerprints were made without the candidate's own questions.
    writeItemFingerprints(db);
    if (searchIndexAvailable(db)) buildSearchIndex(db);
}

CarryReport carryWorkingTables(Database& target, const QString& previousBank) {
    {
        // The same checks as any opening: a foreign file or a bank of a newer program is refused by name.
        Database previous;
        openBank(previous, previousBank, true);
    }
    // The maps of a carry are temporary tables: kept in memory, they never touch the disk.
    target.exec(QStringLiteral("pragma temp_store = memory"));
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
            finishCarriedBank(db, report);
            const QString buildId = readBuildId(db);
            writeBankOrigin(db, buildId.isEmpty() ? shippedIdentityOf(shippedBank) : buildIdentity(buildId));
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
