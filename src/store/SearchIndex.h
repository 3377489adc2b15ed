#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace examora {

class Database;

// A trigram index over the searchable texts of the three choice groups (single, multiple, shared stem), built
// into the bank by the bank tool. One row per item that has at least one option (the search joins items with
// their options): the item's text and its option texts, ASCII letters lowered, as the search's LIKE folds case.
// Its rows are numbered group by group in LEVEL_ID order; a key table gives each number's item, chapter and stem,
// so that a search reads its hits from the index alone.
//
// A term without wildcards is matched as one phrase: the index then yields exactly the items whose text or one
// option text contains the term, ASCII case aside, which is what LIKE '%term%' gives. A term with wildcards
// only narrows the candidates, which the exact matching condition confirms. A bank without the index (or a term
// the index cannot serve) is scanned.
inline constexpr const char* kSearchTextTable = "search_text";
inline constexpr const char* kSearchKeyTable = "search_keys";

// Builds (or rebuilds) the index from the content tables; drops an index of an earlier layout. Triggers on the
// tables it covers mark it stale at any change of the columns it reads, whoever makes the change.
void buildSearchIndex(Database& db);
// Whether the bank holds index tables at all.
bool searchIndexAvailable(Database& db);

// Missing: no index (the search scans). Current: the index matches the content. Stale: the content changed after
// the index was built, or the index lacks what would tell (its triggers, its stamp); it must not be answered from.
enum class SearchIndexState { Missing, Current, Stale };
SearchIndexState searchIndexState(Database& db);

// The item behind an index row.
struct SearchKey {
    std::int64_t levelId = 0;
    std::int64_t treeId = 0;
    std::int64_t upperLevelId = 0;
    bool hasUpper = false;
};

// The key table of a bank, read once per build of the index and kept while the bank's index stays the same.
class SearchKeys {
public:
    // Row numbers of a group's rows, first and last (last < first for a group without rows).
    std::pair<std::int64_t, std::int64_t> range(int group) const;
    const SearchKey* find(std::int64_t row) const;
    std::size_t size() const { return m_keys.size(); }

    // The keys of the bank's index; null when the bank has none.
    static std::shared_ptr<const SearchKeys> of(Database& db);

private:
    std::int64_t m_first = 0;  // row number of m_keys[0]
    std::vector<SearchKey> m_keys;
    std::pair<std::int64_t, std::int64_t> m_ranges[4] = {};
};

// The index query that finds exactly the rows containing `term` (as LIKE '%term%' does for a term without
// wildcards). Empty when the term has a wildcard, a control character or fewer than three characters.
QString searchPhraseQuery(const QString& term);

// The index query that finds every row that could contain `term` as understood by LIKE '%term%' ('%' and '_'
// are wildcards): its literal runs of three or more characters, each as a phrase. Empty when no run is long
// enough or the term has a control character; the caller then scans.
QString searchCandidateQuery(const QString& term);

}  // namespace examora
