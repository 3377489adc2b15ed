/*
 * Looks up chapter and bank question counts and section headings in a bank's content tables. A
 * chapter's count is the highest LEVEL_CODE in the item table that its ItemKind names, not a row
 * count. countBankQuestions walks every chapter node and sums these per-chapter counts. It
 * prepares at most one count statement per kind and reuses it across nodes.
 */
#include "BankLookups.h"

#include "BankCodes.h"
#include "Database.h"

#include <array>
#include <optional>

namespace examora {

namespace {

// Builds the query for max(LEVEL_CODE) in one chapter for an ItemKind. It returns an empty string
// for CaseStem (7) and for any unlisted value; callers count those as 0.
QString countStatement(int itemKind) {
    switch (static_cast<ItemKind>(itemKind)) {
        case ItemKind::Single:
            return QStringLiteral("select max(LEVEL_CODE) from ICOM_RADIO_LEVEL_TABLE where TREE_ID=?");
        case ItemKind::Multiple:
            return QStringLiteral("select max(LEVEL_CODE) from ICOM_CHECK_LEVEL_TABLE where TREE_ID=?");
        case ItemKind::SharedStem:
            return QStringLiteral("select max(LEVEL_CODE) from ICOM_ALL_LEVEL_TABLE where TREE_ID=?");
        case ItemKind::Exercise:
            return QStringLiteral("select max(LEVEL_CODE) from ICOM_EXERCISE_LEVEL_TABLE where TREE_ID=?");
        // Stems of a subjective chapter are not questions.
        case ItemKind::Subjective:
            return QStringLiteral(
                "select max(LEVEL_CODE) from ICOM_MAIN_LEVEL_TABLE where  UPPER_LEVEL_ID <> -1 and TREE_ID=?");
        case ItemKind::Matching:
            return QStringLiteral("select max(LEVEL_CODE) from ICOM_B_RADIO_LEVEL_TABLE where TREE_ID=?");
        default:
            return QString();
    }
}

// A chapter with no items gives one row holding NULL, which reads as 0. The 64-bit result is
// narrowed to int.
int readCount(Statement& st) {
    if (!st.next() || st.isNull(0)) return 0;
    return static_cast<int>(st.int64(0));
}

}  // namespace

// Reads the value through text so that 3, "3" and " 3 " all give 3. An empty value, "x" or "3.5"
// gives 0.
int itemKindOf(const QVariant& levelType) {
    bool ok = false;
    const int kind = levelType.toString().trimmed().toInt(&ok);
    return ok ? kind : 0;
}

int countChapterQuestions(Database& db, std::int64_t treeId, int itemKind) {
    const QString sql = countStatement(itemKind);
    if (sql.isEmpty()) return 0;
    Statement st = db.prepare(sql);
    st.bind(1, treeId);
    return readCount(st);
}

QString readSectionTitle(Database& db, std::int64_t configId) {
    Statement st = db.prepare(QStringLiteral(
        "select SUBJECT_TYPE_TITLE from ICOM_SUBJECT_TYPE_CONFIG b,ICOM_SUBJECT_TYPE_TABLE c where b.CONFIG_ID=? "
        "and  b.SUBJECT_TYPE_ID = c.SUBJECT_TYPE_ID "));
    st.bind(1, configId);
    return st.next() ? st.text(0) : QString();
}

std::int64_t countBankQuestions(Database& db) {
    // One prepared count statement per ItemKind, reused for every chapter node.
    std::array<std::optional<Statement>, 9> counts;
    std::int64_t total = 0;
    Statement nodes = db.prepare(QStringLiteral("select TREE_ID, LEVEL_TYPE from ICOM_QUESTION_TREE_TABLE"));
    while (nodes.next()) {
        const int kind = itemKindOf(nodes.value(1));
        // The array has 9 slots, indexed 0..8, which covers Matching (8); kinds outside that range
        // are skipped.
        if (kind < 0 || kind >= static_cast<int>(counts.size())) continue;
        auto& st = counts[static_cast<size_t>(kind)];
        if (!st) {
            const QString sql = countStatement(kind);
            // A kind with no statement leaves its slot empty and adds nothing. Its statement is
            // looked up again at its next node.
            if (sql.isEmpty()) continue;
            st.emplace(db.prepare(sql));
        }
        // Resets the statement left stepped by the previous node before binding the new TREE_ID.
        st->reset();
        st->bind(1, nodes.int64(0));
        total += readCount(*st);
    }
    return total;
}

}  // namespace examora
