/*
 * Groups the questions due today by chapter. The due list comes from ReviewLog weakest first; each
 * question's TREE_ID is looked up in its kind's item table, and a chapter is opened the first time
 * its (kind, tree) pair appears. Chapters therefore keep the order of their weakest question, and
 * that first question's recall is the chapter's weakestRecall.
 */
#include "ReviewQueue.h"

#include "store/BankSchema.h"
#include "store/Database.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <optional>

namespace examora::coach {

std::vector<ReviewChapter> reviewChapters(Database& db, const Fsrs& model, std::int64_t nowMs, std::int64_t dayEndMs) {
    ReviewLog log(db, model);
    const std::vector<DueQuestion> due = log.dueQuestions(nowMs, dayEndMs);
    std::vector<ReviewChapter> chapters;
    std::map<std::pair<int, std::int64_t>, std::size_t> byChapter;
    std::map<int, std::optional<Statement>> chapterOf;
    Statement title = db.prepare(QStringLiteral("select TREE_TITLE from ICOM_QUESTION_TREE_TABLE where TREE_ID=?"));
    for (const DueQuestion& q : due) {  // weakest first
        // The lookup is prepared once per ItemKind and reused; an empty optional marks a kind with
        // no item table, whose questions are all skipped.
        auto [it, made] = chapterOf.try_emplace(q.itemKind);
        if (made) {
            const QString table = itemTableOf(q.itemKind);
            if (!table.isEmpty())
                it->second.emplace(db.prepare(QStringLiteral("select TREE_ID from %1 where LEVEL_ID=?").arg(table)));
        }
        if (!it->second) continue;
        Statement& st = *it->second;
        st.reset();
        st.bind(1, q.itemId);
        // No row, or a null TREE_ID, means the question is left out.
        if (!st.next() || st.isNull(0)) continue;
        const std::int64_t treeId = st.int64(0);
        // Keying by kind as well keeps the same TREE_ID under two kinds in two chapters.
        const auto [at, added] = byChapter.try_emplace({q.itemKind, treeId}, chapters.size());
        if (added) {
            ReviewChapter c;
            c.treeId = treeId;
            c.itemKind = q.itemKind;
            c.weakestRecall = q.recall;
            title.reset();
            title.bind(1, treeId);
            // A tree id missing from ICOM_QUESTION_TREE_TABLE gives an empty title.
            c.title = title.next() ? title.text(0) : QString();
            chapters.push_back(c);
        }
        chapters[at->second].itemIds.push_back(q.itemId);
    }
    return chapters;
}

std::int64_t reviewCount(const std::vector<ReviewChapter>& chapters) {
    std::int64_t n = 0;
    for (const ReviewChapter& c : chapters) n += c.itemIds.size();
    return n;
}

}  // namespace examora::coach
