/*
 * Fingerprints every item of a question bank. Stem, options and answer are normalised (tags
 * stripped, pictures kept by source, entities decoded, NFKC with case folding, whitespace
 * dropped). A sub-question is prefixed with its stem, and each print is the SHA-256 of the text,
 * cut to 16 bytes, in hex. writeItemFingerprints stores the prints together with a state row
 * holding the print version, a digest of the content tables and the item count.
 * storedItemPrintsCurrent trusts stored prints only while the bank's build id equals that digest
 * and the version and count still match; otherwise readOrComputeItemPrints computes them again.
 * writeBuildId stores the same digest as the bank's build id.
 */
#include "ItemFingerprint.h"

#include "BankCarry.h"
#include "BankCodes.h"
#include "BankSchema.h"
#include "Database.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace examora {

namespace {

// Kinds are computed in this order, so computeItemPrints returns its prints grouped by kind in
// this order.
constexpr std::array kItemKinds{ItemKind::Single,   ItemKind::Multiple,   ItemKind::SharedStem,
                                ItemKind::Exercise, ItemKind::Subjective, ItemKind::Matching};

// The schema is spliced into the SQL and the table name is bound; the name matches whatever its
// letter case.
bool tableExists(Database& db, const QString& schema, const QString& table) {
    Statement st = db.prepare(QStringLiteral("select 1 from %1.sqlite_master where type='table' and name=?1 "
                                             "collate nocase")
                                  .arg(schema));
    st.bind(1, table);
    return st.next();
}

QStringList columnsOf(Database& db, const QString& schema, const QString& table) {
    // Names are lowered, so the contains() checks in computeItemPrints find a column whatever case
    // it was created in.
    Statement st = db.prepare(QStringLiteral("select lower(name) from pragma_table_info(?1, ?2)"));
    st.bindAll(table, schema);
    QStringList out;
    while (st.next()) out << st.text(0);
    return out;
}

QByteArray hashOf(const QString& content) {
    // The first 16 bytes of the digest become 32 hex characters.
    return QCryptographicHash::hash(content.toUtf8(), QCryptographicHash::Sha256).left(16).toHex();
}

// Separates fields, so that "ab" followed by "c" and "a" followed by "bc" hash differently.
constexpr QChar kField(0x1f);

}  // namespace

QString normaliseQuestionText(const QString& html) {
    // A picture becomes a marker that keeps its source, so two texts that differ only in their
    // picture still differ. For example, <img src="a.png"> becomes \x01img:a.png\x01.
    static const QRegularExpression picture(QStringLiteral("<img\\b[^>]*?\\bsrc\\s*=\\s*[\"']?([^\"'\\s>]+)[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString s = html;
    // Most texts have neither tags nor entities: the expressions run only where they can change something.
    if (s.contains(QLatin1Char('<'))) {
        s.replace(picture, QStringLiteral("\x01img:\\1\x01"));
        s.remove(tag);
    }
    if (s.contains(QLatin1Char('&'))) {
        s.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
        s.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
        s.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
        s.replace(QLatin1String("&quot;"), QLatin1String("\""), Qt::CaseInsensitive);
        // &amp; is decoded last, so "&amp;lt;" becomes the text "&lt;" rather than "<".
        s.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive);
    }
    // NFKC turns full-width forms into ordinary ones, and case folding removes case. For example,
    // "Ａ B" ends up as "ab" once the spaces are dropped below.
    s = s.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (!c.isSpace()) out += c;
    return out;
}

namespace {

// The wording ignores punctuation and field separators, so stems that differ only in punctuation
// get equal wording.
QString withoutPunctuation(const QString& normalised) {
    QString out;
    out.reserve(normalised.size());
    for (QChar c : normalised)
        if (!c.isPunct() && c != kField) out += c;
    return out;
}

QString idList(const QSet<std::int64_t>& ids) {
    QStringList out;
    out.reserve(ids.size());
    for (std::int64_t id : ids) out << QString::number(id);
    return out.join(QLatin1Char(','));
}

// How the prints are made: a bank whose stored prints were made another way has them computed again.
constexpr int kPrintVersion = 2;

}  // namespace

// With a null `only`, every item of every kind present is printed. Otherwise only the keys named
// are returned.
QVector<ItemPrint> computeItemPrints(Database& db, const QString& schema, const QSet<ItemKey>* only) {
    QVector<ItemPrint> out;
    for (ItemKind k : kItemKinds) {
        const int kind = static_cast<int>(k);
        const QString items = itemTableOf(kind);
        if (!tableExists(db, schema, items)) continue;
        const QStringList cols = columnsOf(db, schema, items);
        // Older tables may lack UPPER_LEVEL_ID or ANSWER; null is then selected in their place.
        const bool upper = cols.contains(QLatin1String("upper_level_id"));
        const bool answer = cols.contains(QLatin1String("answer"));

        // The items wanted and the stems they read with.
        QString filter;
        if (only) {
            QSet<std::int64_t> ids;
            for (const ItemKey& key : *only)
                if (key.first == kind) ids.insert(key.second);
            if (ids.isEmpty()) continue;
            // Stems of the wanted sub-questions are read too, so they can be prefixed below. They
            // are dropped again at the end.
            if (upper) {
                Statement st =
                    db.prepare(QStringLiteral("select distinct UPPER_LEVEL_ID from %1.%2 where LEVEL_ID in (%3) and "
                                              "UPPER_LEVEL_ID > 0")
                                   .arg(schema, items, idList(ids)));
                while (st.next()) ids.insert(st.int64(0));
            }
            // The same filter restricts both the option rows and the item rows.
            filter = QStringLiteral(" where LEVEL_ID in (%1)").arg(idList(ids));
        }

        QHash<std::int64_t, QString> options;
        const QString optionTable = optionTableOf(kind);
        if (!optionTable.isEmpty() && tableExists(db, schema, optionTable)) {
            Statement st = db.prepare(QStringLiteral("select LEVEL_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT from "
                                                     "%1.%2%3 order by LEVEL_ID, QUESTION_CODE")
                                          .arg(schema, optionTable, filter));
            while (st.next()) {
                // Rows come ordered by item and option code, so each item's options join in a
                // fixed order. Each option adds code:value, then + when IF_RIGHT is 1 or -
                // otherwise, then the field separator.
                QString& o = options[st.int64(0)];
                o += normaliseQuestionText(st.text(1)) + QLatin1Char(':') + normaliseQuestionText(st.text(2)) +
                     (st.int64(3) == 1 ? QLatin1Char('+') : QLatin1Char('-')) + kField;
            }
        }
        Statement st =
            db.prepare(QStringLiteral("select LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, %1, %2 from %3.%4%5 "
                                      "order by LEVEL_ID")
                           .arg(upper ? QStringLiteral("UPPER_LEVEL_ID") : QStringLiteral("null"),
                                answer ? QStringLiteral("ANSWER") : QStringLiteral("null"), schema, items, filter));
        // `first` marks where this kind's prints start in `out`. `at` maps an item id to its
        // index, and `upperOf` and `answers` are indexed by i - first.
        const qsizetype first = out.size();
        QHash<std::int64_t, qsizetype> at;
        QVector<std::int64_t> upperOf;
        QVector<QString> answers;  // each item's own options and answer
        while (st.next()) {
            ItemPrint p;
            p.kind = kind;
            p.id = st.int64(0);
            p.chapter = st.int64(1);
            p.code = st.int64(2);
            const QString stem = normaliseQuestionText(st.text(3));
            // The answer part is the item's options, a field separator, then its own normalised
            // ANSWER. It is kept apart so answerPrint can be hashed from it alone.
            const QString answered = options.value(p.id) + kField + normaliseQuestionText(st.text(5));
            p.content = stem + kField + answered;
            p.wording = withoutPunctuation(stem);
            at.insert(p.id, out.size());
            upperOf.push_back(st.isNull(4) ? 0 : st.int64(4));
            answers.push_back(answered);
            out.push_back(std::move(p));
        }
        // A sub-question reads with its stem.
        for (qsizetype i = first; i < out.size(); ++i) {
            const std::int64_t stem = upperOf[i - first];
            if (stem > 0) {
                // A stem is joined only when it is of the same kind and among the rows read;
                // otherwise the sub-question is printed alone.
                if (const auto it = at.constFind(stem); it != at.constEnd()) {
                    out[i].content = out[*it].content + QChar(0x1e) + out[i].content;
                    out[i].wording = out[*it].wording + QChar(0x1e) + out[i].wording;
                    answers[i - first] = answers[*it - first] + QChar(0x1e) + answers[i - first];
                }
            }
        }
        for (qsizetype i = first; i < out.size(); ++i) {
            // Hashing comes after prefixing, so a sub-question's prints change whenever its stem
            // does.
            out[i].fingerprint = hashOf(out[i].content);
            out[i].answerPrint = hashOf(answers[i - first]);
        }
        // The stems read only for their sub-questions' sake go again.
        if (only) {
            // Removal covers only this kind's range, from first to the end; prints of earlier
            // kinds stay.
            out.erase(std::remove_if(out.begin() + first, out.end(),
                                     [only](const ItemPrint& p) {
                                         return !only->contains({p.kind, p.id});
                                     }),
                      out.end());
        }
    }
    return out;
}

bool hasItemFingerprints(Database& db, const QString& schema) {
    return tableExists(db, schema, QStringLiteral("tbl_item_fingerprint"));
}

void writeItemFingerprints(Database& db) {
    // The prints and the digest are both computed before the transaction opens.
    const QVector<ItemPrint> prints = computeItemPrints(db);
    // The digest of the content the prints were made of: a build id equal to it proves them current later.
    const QString digest = contentDigest(db);
    Transaction tx(db);
    // Dropping and rebuilding the table leaves no row for an item that has since gone.
    db.exec(QStringLiteral("drop table if exists tbl_item_fingerprint"));
    db.exec(
        QStringLiteral("create table tbl_item_fingerprint (LEVEL_TYPE INTEGER NOT NULL, LEVEL_ID INTEGER NOT "
                       "NULL, TREE_ID INTEGER, LEVEL_CODE INTEGER, FINGERPRINT TEXT NOT NULL, ANSWER_PRINT TEXT, "
                       "PRIMARY KEY (LEVEL_TYPE, LEVEL_ID)) without rowid"));
    Statement insert =
        db.prepare(QStringLiteral("insert or replace into tbl_item_fingerprint (LEVEL_TYPE, LEVEL_ID, "
                                  "TREE_ID, LEVEL_CODE, FINGERPRINT, ANSWER_PRINT) values (?,?,?,?,?,?)"));
    for (const ItemPrint& p : prints) {
        insert.reset();
        insert
            .bindAll(p.kind, p.id, p.chapter, p.code, QString::fromLatin1(p.fingerprint),
                     QString::fromLatin1(p.answerPrint))
            .exec();
    }
    // The index serves lookups of items by their print.
    db.exec(QStringLiteral("create index idx_item_fingerprint on tbl_item_fingerprint (FINGERPRINT)"));
    db.exec(QStringLiteral("drop table if exists tbl_item_fingerprint_state"));
    db.exec(
        QStringLiteral("create table tbl_item_fingerprint_state (PRINT_VERSION INTEGER NOT NULL, BUILD_ID TEXT NOT "
                       "NULL, ITEM_COUNT INTEGER NOT NULL)"));
    db.prepare(QStringLiteral("insert into tbl_item_fingerprint_state values (?, ?, ?)"))
        .bindAll(kPrintVersion, digest, static_cast<std::int64_t>(prints.size()))
        .exec();
    tx.commit();
}

void ensureItemFingerprints(Database& db) {
    // Only checks that the table exists, not that its prints are current.
    if (!hasItemFingerprints(db)) writeItemFingerprints(db);
}

bool storedItemPrintsCurrent(Database& db, const QString& schema) {
    if (!hasItemFingerprints(db, schema) || !tableExists(db, schema, QStringLiteral("tbl_item_fingerprint_state")))
        return false;
    // Only a build id proves that the content is the one the prints were made of: a bank without one (a publisher's)
    // may have been changed by anything.
    const QString buildId = readBuildId(db, schema);
    // Example: version 2, a build id equal to the stored one, an ITEM_COUNT of 120 and 120 rows
    // gives true; deleting one row (119) makes it false.
    if (buildId.isEmpty()) return false;
    Statement st = db.prepare(
        QStringLiteral("select PRINT_VERSION, BUILD_ID, ITEM_COUNT, (select count(*) from %1.tbl_item_fingerprint) "
                       "from %1.tbl_item_fingerprint_state")
            .arg(schema));
    if (!st.next()) return false;
    return st.int64(0) == kPrintVersion && st.text(1) == buildId && st.int64(2) == st.int64(3);
}

QVector<ItemPrint> readStoredItemPrints(Database& db, const QString& schema, const QString& condition) {
    QVector<ItemPrint> out;
    Statement st =
        db.prepare(QStringLiteral("select LEVEL_TYPE, LEVEL_ID, TREE_ID, LEVEL_CODE, FINGERPRINT, "
                                  "ANSWER_PRINT from %1.tbl_item_fingerprint f%2")
                       .arg(schema, condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition));
    while (st.next()) {
        ItemPrint p;
        p.kind = static_cast<int>(st.int64(0));
        p.id = st.int64(1);
        p.chapter = st.int64(2);
        p.code = st.int64(3);
        // Prints are stored as hex text, so Latin-1 gives back the same bytes that were hashed.
        p.fingerprint = st.text(4).toLatin1();
        p.answerPrint = st.text(5).toLatin1();
        out.push_back(std::move(p));
    }
    return out;
}

QVector<ItemPrint> readOrComputeItemPrints(Database& db, const QString& schema, bool* computed) {
    const bool current = storedItemPrintsCurrent(db, schema);
    if (computed) *computed = !current;
    return current ? readStoredItemPrints(db, schema) : computeItemPrints(db, schema);
}

QString readBuildId(Database& db, const QString& schema) {
    if (!tableExists(db, schema, QStringLiteral("tbl_bank_build"))) return {};
    // Only the first row is read. A bank without the table has no build id and returns an empty
    // string.
    return db.scalar(QStringLiteral("select BUILD_ID from %1.tbl_bank_build limit 1").arg(schema)).toString();
}

// Content tables are taken in name order and their rows in rowid order. Each value adds its type
// id (0 for null), its text and a separator, and each row ends with 0x1e, so a null and an empty
// text hash differently.
QString contentDigest(Database& db) {
    QStringList tables;
    {
        Statement st = db.prepare(QStringLiteral("select name from sqlite_master where type='table' order by name"));
        while (st.next())
            if (isContentTable(st.text(0))) tables << st.text(0);
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& table : tables) {
        hash.addData(table.toUtf8());
        Statement st = db.prepare(QStringLiteral("select * from \"%1\" order by rowid").arg(table));
        while (st.next()) {
            for (int c = 0; c < st.columnCount(); ++c) {
                const QVariant v = st.value(c);
                hash.addData(QByteArray::number(v.isNull() ? 0 : v.typeId()));
                hash.addData(v.toString().toUtf8());
                hash.addData("\x1f", 1);
            }
            hash.addData("\x1e", 1);
        }
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool hasStableIds(Database& db, const QString& schema) {
    // The STABLE_IDS column is looked up first, since a table made without it cannot be selected
    // from by that name.
    if (!tableExists(db, schema, QStringLiteral("tbl_bank_build"))) return false;
    if (!db.scalar(QStringLiteral("select 1 from pragma_table_info('tbl_bank_build', ?1) where upper(name) = "
                                  "'STABLE_IDS'"),
                   schema)
             .isValid())
        return false;
    return db.scalar(QStringLiteral("select STABLE_IDS from %1.tbl_bank_build limit 1").arg(schema)).toLongLong() == 1;
}

void writeBuildId(Database& db, std::optional<bool> stableIds) {
    // Both the digest and the existing flag are read before the table is dropped; with no flag
    // given, the old flag carries over.
    const QString id = contentDigest(db);
    const bool stable = stableIds.value_or(hasStableIds(db));
    Transaction tx(db);
    db.exec(QStringLiteral("drop table if exists tbl_bank_build"));
    db.exec(
        QStringLiteral("create table tbl_bank_build (BUILD_ID TEXT NOT NULL, STABLE_IDS INTEGER NOT NULL DEFAULT 0)"));
    db.prepare(QStringLiteral("insert into tbl_bank_build (BUILD_ID, STABLE_IDS) values (?, ?)"))
        .bindAll(id, stable ? 1 : 0)
        .exec();
    tx.commit();
}

}  // namespace examora
