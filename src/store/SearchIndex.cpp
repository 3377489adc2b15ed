#include "SearchIndex.h"

#include "Database.h"

namespace examora::searchindex {

namespace {
// Separates the texts of one item; never part of a search term, so no match can span two texts.
constexpr char16_t kSeparator = u'\u0001';
}  // namespace

void build(Database& db) {
    Transaction tx(db);
    db.exec(QStringLiteral("drop table if exists search_index"));
    // Contentless: the texts stay in their own tables; the index only yields candidate keys.
    db.exec(QStringLiteral("create virtual table search_index using fts5(body, content='', columnsize=0, detail=none, "
                           "tokenize='trigram case_sensitive 0')"));
    const struct {
        int group;
        const char* items;
        const char* options;
    } groups[] = {{1, "ICOM_RADIO_LEVEL_TABLE", "ICOM_RADIO_QUESTION_TABLE"},
                  {2, "ICOM_CHECK_LEVEL_TABLE", "ICOM_CHECK_QUESTION_TABLE"},
                  {3, "ICOM_ALL_LEVEL_TABLE", "ICOM_ALL_QUESTION_TABLE"}};
    for (const auto& g : groups) {
        db.exec(QStringLiteral("insert into search_index (rowid, body) select a.LEVEL_ID * 8 + %1, "
                               "coalesce(a.LEVEL_VALUE, '') || char(1) || coalesce((select group_concat(coalesce("
                               "b.QUESTION_VALUE, ''), char(1)) from %3 b where b.LEVEL_ID = a.LEVEL_ID), '') "
                               "from %2 a")
                    .arg(g.group)
                    .arg(QLatin1String(g.items), QLatin1String(g.options)));
    }
    db.exec(QStringLiteral("insert into search_index (search_index) values ('optimize')"));
    tx.commit();
}

bool available(Database& db) {
    return db.scalar(QStringLiteral("select count(*) from sqlite_master where name = 'search_index'")).toInt() > 0;
}

QString matchExpression(const QString& term) {
    QStringList phrases;
    QString run;
    auto flush = [&] {
        // Trigrams need three characters (code points) in a row. The index keeps no positions, so a run becomes
        // trigrams that must all be present: enough to cover it without overlap, and its last one.
        const QList<uint> cps = run.toUcs4();
        const qsizetype n = cps.size();
        QList<qsizetype> starts;
        for (qsizetype i = 0; i + 3 <= n; i += 3) starts << i;
        if (n >= 3 && starts.last() != n - 3) starts << n - 3;
        for (qsizetype i : starts) {
            QString trigram = QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData() + i), 3);
            trigram.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            phrases << QLatin1Char('"') + trigram + QLatin1Char('"');
        }
        run.clear();
    };
    for (QChar c : term) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_')) flush();
        else if (c == QChar(kSeparator)) return QString();  // could span two texts: scan instead
        else run += c;
    }
    flush();
    return phrases.join(QStringLiteral(" AND "));
}

}  // namespace examora::searchindex
