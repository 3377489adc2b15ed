/*
 * Finds the letters that answer a question right and compares a given answer with them.
 * answerKeyOf first joins the right options of the kind's option table and only falls back to the
 * item table's ANSWER column when that gives nothing and the column exists. answerIsRight ignores
 * letter order.
 */
#include "AnswerKey.h"

#include "BankSchema.h"
#include "Database.h"

#include <algorithm>

namespace examora {

namespace {

bool hasAnswerColumn(Database& db, const QString& schema, const QString& table) {
    return db
        .scalar(QStringLiteral("select 1 from pragma_table_info(?1, ?2) where upper(name) = 'ANSWER'"), table, schema)
        .isValid();
}

}  // namespace

QString answerKeyOf(Database& db, ItemKind kind, std::int64_t itemId, const QString& schema) {
    const QString items = itemTableOf(static_cast<int>(kind));
    // An ItemKind that names no item table, and every subjective question, has no key.
    if (items.isEmpty() || kind == ItemKind::Subjective) return {};
    const QString options = optionTableOf(static_cast<int>(kind));
    if (!options.isEmpty()) {
        Statement st = db.prepare(QStringLiteral("select QUESTION_CODE from %1.%2 where LEVEL_ID = ?1 and IF_RIGHT = 1 "
                                                 "order by QUESTION_CODE")
                                      .arg(schema, options));
        st.bind(1, static_cast<std::int64_t>(itemId));
        // Letters come in QUESTION_CODE order, each trimmed: right options B and D give "BD".
        QString letters;
        while (st.next()) letters += st.text(0).trimmed();
        if (!letters.isEmpty()) return letters;
    }
    if (!hasAnswerColumn(db, schema, items)) return {};
    // A missing item gives an invalid value, which reads as an empty key.
    return db
        .scalar(QStringLiteral("select ANSWER from %1.%2 where LEVEL_ID = ?1").arg(schema, items),
                static_cast<std::int64_t>(itemId))
        .toString()
        .trimmed();
}

// Both sides are sorted by character, so "CA" against key "AC" is right; a repeated letter counts,
// so "AAC" against "AC" is wrong.
bool answerIsRight(const QString& given, const QString& key) {
    if (given.isEmpty() || key.isEmpty()) return false;
    QString sorted = given;
    std::sort(sorted.begin(), sorted.end());
    QString sortedKey = key;
    std::sort(sortedKey.begin(), sortedKey.end());
    return sorted == sortedKey;
}

}  // namespace examora
