#include "SearchIndex.h"

#include "Database.h"

#include <QRandomGenerator>
#include <QStringList>

#include <mutex>

namespace examora {

namespace {

// Separates the texts of one item; a term holding it is never served by the index, so no match spans two texts.
constexpr char16_t kSeparator = u'\u0001';

const struct {
    int group;
    const char* items;
    const char* options;
    const char* upper;
} kGroups[] = {{1, "ICOM_RADIO_LEVEL_TABLE", "ICOM_RADIO_QUESTION_TABLE", "null"},
               {2, "ICOM_CHECK_LEVEL_TABLE", "ICOM_CHECK_QUESTION_TABLE", "null"},
               {3, "ICOM_ALL_LEVEL_TABLE", "ICOM_ALL_QUESTION_TABLE", "a.UPPER_LEVEL_ID"}};

// A text as LIKE sees it, ASCII letters lowered (the built-in lower() folds ASCII only, as LIKE does); LIKE never
// matches a blob, so a blob adds nothing.
QString likeText(const QString& column) {
    return QStringLiteral("iif(typeof(%1) = 'blob', '', lower(coalesce(%1, '')))").arg(column);
}

// ASCII letters lowered, the rest as is: the term folded as the index texts are.
QString lowerAscii(const QString& term) {
    QString s = term;
    for (QChar& c : s)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return s;
}

bool hasControl(const QString& term) {
    for (QChar c : term)
        if (c.unicode() < 0x20 || c == QChar(kSeparator)) return true;
    return false;
}

QString phrase(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

qsizetype codePoints(const QString& s) { return s.toUcs4().size(); }

// The tables the index reads and, of each, the columns whose change changes the index.
const struct {
    const char* table;
    const char* columns;
} kCovered[] = {{"ICOM_RADIO_LEVEL_TABLE", "LEVEL_ID, TREE_ID, LEVEL_VALUE"},
                {"ICOM_RADIO_QUESTION_TABLE", "LEVEL_ID, QUESTION_VALUE"},
                {"ICOM_CHECK_LEVEL_TABLE", "LEVEL_ID, TREE_ID, LEVEL_VALUE"},
                {"ICOM_CHECK_QUESTION_TABLE", "LEVEL_ID, QUESTION_VALUE"},
                {"ICOM_ALL_LEVEL_TABLE", "LEVEL_ID, TREE_ID, LEVEL_VALUE, UPPER_LEVEL_ID"},
                {"ICOM_ALL_QUESTION_TABLE", "LEVEL_ID, QUESTION_VALUE"}};

// The trigger names, one for each kind of change of each covered table.
QStringList triggerNames() {
    QStringList names;
    for (const auto& c : kCovered) {
        for (const char* change : {"insert", "update", "delete"})
            names << QStringLiteral("search_stale_%1_%2")
                         .arg(QString::fromLatin1(c.table).toLower(), QLatin1String(change));
    }
    return names;
}

QString quotedList(const QStringList& names) {
    return QLatin1Char('\'') + names.join(QStringLiteral("', '")) + QLatin1Char('\'');
}

// The stamp of an index that matches the content; empty when the bank has none or it is stale.
QString currentStamp(Database& db, SearchIndexState* state = nullptr) {
    static const QString query =
        QStringLiteral(
            "select (select count(*) from sqlite_master where type = 'table' and name in ('search_text', "
            "'search_keys', 'search_meta')), (select count(*) from sqlite_master where type = 'trigger' and "
            "name in (%1))")
            .arg(quotedList(triggerNames()));
    static const int kTriggers = static_cast<int>(triggerNames().size());
    Statement parts = db.prepare(query);
    parts.next();
    const int tables = static_cast<int>(parts.int64(0)), triggers = static_cast<int>(parts.int64(1));
    auto result = [&](SearchIndexState s, const QString& stamp) {
        if (state) *state = s;
        return stamp;
    };
    if (tables == 0 && triggers == 0) return result(SearchIndexState::Missing, {});
    if (tables != 3 || triggers != kTriggers) return result(SearchIndexState::Stale, {});
    const QString stamp = db.scalar(QStringLiteral("select max(stamp) from search_meta")).toString();
    return result(stamp.isEmpty() ? SearchIndexState::Stale : SearchIndexState::Current, stamp);
}

}  // namespace

void buildSearchIndex(Database& db) {
    Transaction tx(db);
    for (const QString& name : triggerNames()) db.exec(QStringLiteral("drop trigger if exists %1").arg(name));
    db.exec(
        QStringLiteral("drop table if exists search_index; drop table if exists search_text;"
                       "drop table if exists search_keys; drop table if exists search_meta;"));
    db.exec(
        QStringLiteral("create table search_keys (seq INTEGER PRIMARY KEY, grp INTEGER, LEVEL_ID INTEGER, TREE_ID, "
                       "UPPER_LEVEL_ID)"));
    // Contentless: the texts stay in their own tables. Positions are kept so that a term is matched as a phrase.
    db.exec(
        QStringLiteral("create virtual table search_text using fts5(body, content='', columnsize=0, "
                       "detail=full, tokenize='trigram case_sensitive 1')"));
    for (const auto& g : kGroups) {
        const QString items = QLatin1String(g.items), options = QLatin1String(g.options);
        // Only items with an option: the search joins each item with its options.
        db.exec(
            QStringLiteral("insert into search_keys (grp, LEVEL_ID, TREE_ID, UPPER_LEVEL_ID) select %1, a.LEVEL_ID, "
                           "a.TREE_ID, %4 from %2 a where exists (select 1 from %3 b where b.LEVEL_ID = a.LEVEL_ID) "
                           "order by a.LEVEL_ID")
                .arg(g.group)
                .arg(items, options, QLatin1String(g.upper)));
        db.exec(QStringLiteral("insert into search_text (rowid, body) select k.seq, %4 || char(1) || (select "
                               "group_concat(%5, char(1)) from %3 b where b.LEVEL_ID = a.LEVEL_ID) from search_keys k "
                               "join %2 a on a.LEVEL_ID = k.LEVEL_ID where k.grp = %1")
                    .arg(g.group)
                    .arg(items, options, likeText(QStringLiteral("a.LEVEL_VALUE")),
                         likeText(QStringLiteral("b.QUESTION_VALUE"))));
    }
    db.exec(QStringLiteral("insert into search_text (search_text) values ('optimize')"));
    // A new stamp for every build: a search process keeps the key table only while the stamp is the same.
    db.exec(QStringLiteral("create table search_meta (stamp TEXT)"));
    const QString stamp = QString::number(QRandomGenerator::system()->generate64(), 16) +
                          QString::number(QRandomGenerator::system()->generate64(), 16);
    db.prepare(QStringLiteral("insert into search_meta (stamp) values (?)")).bind(1, stamp).exec();
    // Any change the index would see takes the stamp away: from then on nothing is answered from the index
    // until it is built again.
    const QStringList names = triggerNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto& c = kCovered[i / 3];
        const QString table = QLatin1String(c.table);
        const QString event = i % 3 == 0   ? QStringLiteral("insert")
                              : i % 3 == 1 ? QStringLiteral("update of %1").arg(QLatin1String(c.columns))
                                           : QStringLiteral("delete");
        db.exec(QStringLiteral("create trigger %1 after %2 on %3 begin delete from search_meta; end")
                    .arg(names[i], event, table));
    }
    tx.commit();
}

bool searchIndexAvailable(Database& db) {
    return db.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name in "
                                    "('search_text', 'search_keys', 'search_meta')"))
               .toInt() == 3;
}

std::pair<std::int64_t, std::int64_t> SearchKeys::range(int group) const {
    if (group < 1 || group > 3) return {1, 0};
    return m_ranges[group];
}

const SearchKey* SearchKeys::find(std::int64_t row) const {
    const std::int64_t i = row - m_first;
    if (i < 0 || i >= static_cast<std::int64_t>(m_keys.size())) return nullptr;
    return &m_keys[static_cast<std::size_t>(i)];
}

SearchIndexState searchIndexState(Database& db) {
    SearchIndexState s = SearchIndexState::Missing;
    currentStamp(db, &s);
    return s;
}

std::shared_ptr<const SearchKeys> SearchKeys::of(Database& db) {
    const QString stamp = currentStamp(db);
    if (stamp.isEmpty()) return nullptr;

    // One bank's keys at a time: the program has one bank open.
    static std::mutex lock;
    static QString cachedStamp;
    static std::shared_ptr<const SearchKeys> cached;
    {
        std::lock_guard guard(lock);
        if (cached && cachedStamp == stamp) return cached;
    }
    auto keys = std::make_shared<SearchKeys>();
    for (auto& r : keys->m_ranges) r = {1, 0};
    Statement st =
        db.prepare(QStringLiteral("select seq, grp, LEVEL_ID, TREE_ID, UPPER_LEVEL_ID from search_keys order by seq"));
    std::int64_t expected = 0;
    bool first = true;
    while (st.next()) {
        const std::int64_t seq = st.int64(0);
        if (first) {
            keys->m_first = expected = seq;
            first = false;
        }
        if (seq != expected) return nullptr;  // not the layout this code wrote: scan instead
        ++expected;
        const int group = static_cast<int>(st.int64(1));
        if (group >= 1 && group <= 3) {
            auto& r = keys->m_ranges[group];
            if (r.second < r.first) r.first = seq;
            r.second = seq;
        }
        SearchKey k;
        k.levelId = st.int64(2);
        k.treeId = st.int64(3);
        k.hasUpper = !st.isNull(4);
        k.upperLevelId = k.hasUpper ? st.int64(4) : 0;
        keys->m_keys.push_back(k);
    }
    std::lock_guard guard(lock);
    cachedStamp = stamp;
    cached = std::move(keys);
    return cached;
}

QString searchPhraseQuery(const QString& term) {
    if (hasControl(term) || term.contains(QLatin1Char('%')) || term.contains(QLatin1Char('_'))) return QString();
    if (codePoints(term) < 3) return QString();
    return phrase(lowerAscii(term));
}

QString searchCandidateQuery(const QString& term) {
    if (hasControl(term)) return QString();
    QStringList phrases;
    QString run;
    auto flush = [&] {
        if (codePoints(run) >= 3) phrases << phrase(lowerAscii(run));
        run.clear();
    };
    for (QChar c : term) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_'))
            flush();
        else
            run += c;
    }
    flush();
    return phrases.join(QStringLiteral(" AND "));
}

}  // namespace examora
