#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace examora {

class Database;

// A trigram index over the searchable texts of the three choice groups (single, multiple, shared stem): one
// row per item holding its text and its option texts, keyed by (item id, group). It only narrows a search to
// candidates; every candidate is confirmed with the exact matching condition, so a bank without the index (or
// a term the index cannot serve) gives the same hits through the plain scan.
namespace searchindex {

inline constexpr const char* kTable = "search_index";

// Builds (or rebuilds) the index from the content tables.
void build(Database& db);
bool available(Database& db);

// The rowid of an item's index row.
inline std::int64_t key(std::int64_t levelId, int group) { return levelId * 8 + group; }

// The index query that finds every item that could contain `term` in one of its texts, as understood by
// LIKE '%term%' ('%' and '_' are wildcards): the literal runs of three or more characters between wildcards,
// each as a phrase. Empty when no run is long enough for trigrams; the caller then scans.
QString matchExpression(const QString& term);

}  // namespace searchindex
}  // namespace examora
