#pragma once

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace examora {

class Database;

// A question's text as its fingerprint sees it: the picture it shows kept by name, every other tag, every blank
// and the difference between full-width and half-width forms and between cases dropped. A question whose text
// only gained a tag, a line break or a full-width comma keeps its fingerprint.
QString normaliseQuestionText(const QString& html);

// One item of an item table with its fingerprint: a hash of its normalised text, its options (letter, text,
// right or wrong) and its matching answer; a sub-question's includes its stem's text and options, so two
// sub-questions that read alike under different stems are told apart.
struct ItemPrint {
    int kind = 0;  // ItemKind: which item table
    std::int64_t id = 0;
    std::int64_t chapter = 0;  // TREE_ID
    std::int64_t code = 0;     // LEVEL_CODE
    QByteArray fingerprint;    // 32 hex digits
    // What answers the question: its options with their marks and its matching answer (a sub-question's with its
    // stem's), 32 hex digits. Two questions with the same answer print are judged alike for the same letters.
    QByteArray answerPrint;
    QString content;  // the normalised text the fingerprint was made of (empty when read from the table)
    QString wording;  // the question's words without punctuation (a sub-question's after its stem's); likewise
};

using ItemKey = QPair<int, std::int64_t>;  // ItemKind and LEVEL_ID: one question

// Every item of the bank in `schema` ("main" or an attached bank), computed from its content tables; only the items
// `only` names (with their stems) when it is given.
QVector<ItemPrint> computeItemPrints(Database& db, const QString& schema = QStringLiteral("main"),
                                     const QSet<ItemKey>* only = nullptr);

// The table of fingerprints, `tbl_item_fingerprint` (LEVEL_TYPE, LEVEL_ID, TREE_ID, LEVEL_CODE, FINGERPRINT,
// ANSWER_PRINT): written by the bank tool and with every change of content, made on the first writable open of a bank
// without it. `tbl_item_fingerprint_state` says which way of printing made it and the digest of the content it was made
// of (what a build id is), so that a carry reads it instead of computing it again when the bank's build id proves it
// current. It follows the content: a carry never copies it, the new bank brings its own.
void writeItemFingerprints(Database& db);
void ensureItemFingerprints(Database& db);
bool hasItemFingerprints(Database& db, const QString& schema = QStringLiteral("main"));
// The stored prints of the bank in `schema` when they are current, else those computed from its content.
QVector<ItemPrint> readOrComputeItemPrints(Database& db, const QString& schema, bool* computed = nullptr);
bool storedItemPrintsCurrent(Database& db, const QString& schema);
// The stored prints of the bank in `schema`, those `condition` (an expression over the table as `f`) holds for when
// given. The caller knows them current.
QVector<ItemPrint> readStoredItemPrints(Database& db, const QString& schema, const QString& condition = {});

// The shipped bank's identity, `tbl_bank_build` (BUILD_ID): a SHA-256 of every row of its content tables, written
// by the bank tool. Empty when the bank has none (a publisher's bank): its file is then hashed instead.
// STABLE_IDS is 1 when the tool that built it gave every question the id written in its source: the same id in the
// same item table is then the same question in every release of that source.
QString readBuildId(Database& db, const QString& schema = QStringLiteral("main"));
bool hasStableIds(Database& db, const QString& schema = QStringLiteral("main"));
QString contentDigest(Database& db);
// Writes the build id of the content; `stableIds` sets the mark, which otherwise stays as it was.
void writeBuildId(Database& db, std::optional<bool> stableIds = std::nullopt);

}  // namespace examora
