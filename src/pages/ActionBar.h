#pragma once

#include "store/Database.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace examora {
class RecordStore;
}

namespace examora::pages {

struct ActionBarCaption {
    QString collect;  // "收藏本题" or "取消收藏"
    QString notes;    // "添加笔记" or "查看笔记"

    bool operator==(const ActionBarCaption&) const = default;
};

// BuildActionBar: the row of four buttons under a question (show answer, collect, error feedback, notes).
QString buildActionBar(const QString& itemId, const QString& collectCaption, const QString& notesCaption);
void appendActionBar(QString& out, const QString& itemId, const QString& collectCaption, const QString& notesCaption);

// ActionBarCaptions: "取消收藏" when the item has a collection record made under the ItemKind, "查看笔记" when it
// has such a note record.
ActionBarCaption actionBarCaptions(RecordStore& store, std::int64_t itemId, int itemKind);

// The notes button's caption once the notes window has closed: "查看笔记" when the item has a note record made under
// any ItemKind.
QString notesButtonCaption(RecordStore& store, std::int64_t itemId);

// The same rule for a whole page: the two count statements are prepared once and rebound per question.
class CaptionLookup final {
public:
    explicit CaptionLookup(Database& db) : m_db(db) {}
    CaptionLookup(const CaptionLookup&) = delete;
    CaptionLookup& operator=(const CaptionLookup&) = delete;

    ActionBarCaption captions(std::int64_t itemId, int itemKind);

private:
    int count(int recordKind, std::int64_t itemId, int itemKind);

    Database& m_db;
    std::optional<Statement> m_count;  // prepared on first use
};

}  // namespace examora::pages
