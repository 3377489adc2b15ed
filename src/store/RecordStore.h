#pragma once

#include "BankCodes.h"
#include "DataModule.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>
#include <vector>

namespace examora {

class Database;

// One search hit to store: the item (a shared-stem group's stem), the ItemKind searched, the item's chapter.
struct SearchHitRow {
    std::int64_t itemId = 0;
    int itemKind = 0;
    std::int64_t chapterId = 0;
};

// The one place that reads and writes the study records (tbl_collect) and their chapter paths (COLLECT_TREE).
// Each writing operation is one unit: it lands whole or not at all, also inside a caller's transaction.
class RecordStore final {
public:
    explicit RecordStore(Database& db) : m_db(db) {}

    // Number of records of kind k on the item; with an ItemKind only those made on chapters of that kind.
    int countRecords(RecordKind k, std::int64_t itemId, std::optional<int> itemKind = std::nullopt);
    // The item's note, empty when there is none.
    QString loadNote(std::int64_t itemId);

    void addCollection(std::int64_t itemId, int itemKind, std::int64_t chapterId);
    // Deletes every collection record of the item, then prunes the collection path from `chapterId` up.
    void removeCollection(std::int64_t itemId, std::int64_t chapterId);
    // Inserts or overwrites the item's note (text stored exactly as given).
    void saveNote(std::int64_t itemId, int itemKind, std::int64_t chapterId, const QString& text);
    // One error-book record per item; `questionTypeId` is the exam section's SUBJECT_TYPE_ID.
    void addErrorRecord(std::int64_t itemId, int questionTypeId, std::int64_t chapterId);
    // Deletes every path node and record of kind k.
    void clearRecordKind(RecordKind k);
    void addSearchHit(std::int64_t itemId, int itemKind, std::int64_t chapterId);
    // The same as addSearchHit for each row in order, as one unit: the insert is prepared once and each chapter's
    // path is looked at once (a search stores thousands of hits in a few chapters).
    void addSearchHits(const std::vector<SearchHitRow>& rows);
    // The path nodes of kind k for the browser tree (kind 4 sorted by TREE_ID).
    QVector<TreeNode> listPathNodes(RecordKind k);

    // Copies the chapter and its ancestors (at most three levels, stopping at a root) into the path of kind k.
    void ensureChapterPath(RecordKind k, std::int64_t chapterId);
    // Removes collection path nodes from the chapter up, stopping at the first level that still holds something.
    void pruneChapterPath(std::int64_t chapterId);

private:
    std::int64_t count(const QString& sql, std::int64_t a, std::int64_t b = 0);
    void insertRecord(std::int64_t itemId, int levelType, std::int64_t chapterId, RecordKind k);
    std::optional<TreeNode> chapterNode(std::int64_t treeId);

    Database& m_db;
};

}  // namespace examora
