#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <cstdint>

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
    QString content;           // the normalised text the fingerprint was made of
};

// Every item of the bank in `schema` ("main" or an attached bank), computed from its content tables.
QVector<ItemPrint> computeItemPrints(Database& db, const QString& schema = QStringLiteral("main"));

// The table of fingerprints, `tbl_item_fingerprint` (LEVEL_TYPE, LEVEL_ID, TREE_ID, LEVEL_CODE, FINGERPRINT):
// written by the bank tool, made on the first writable open of a bank without it. It follows the content:
// a carry never copies it, the new bank brings its own.
void writeItemFingerprints(Database& db);
void ensureItemFingerprints(Database& db);
bool hasItemFingerprints(Database& db, const QString& schema = QStringLiteral("main"));

// The shipped bank's identity, `tbl_bank_build` (BUILD_ID): a SHA-256 of every row of its content tables, written
// by the bank tool. Empty when the bank has none (a publisher's bank): its file is then hashed instead.
QString readBuildId(Database& db, const QString& schema = QStringLiteral("main"));
QString contentDigest(Database& db);
void writeBuildId(Database& db);

}  // namespace examora
