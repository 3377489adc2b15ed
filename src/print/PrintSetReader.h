#pragma once

#include "PrintSet.h"

#include <QSet>

#include <cstdint>
#include <optional>

namespace examora {
class Database;
}

namespace examora::print {

// Reads the question sets that go on paper from the bank. Questions come in the order the practice pages show
// them (section, then number); a stem always comes with the questions of the set below it. A failing statement
// throws DbError.

// Every question of a chapter. Throws std::runtime_error when the bank has no such chapter.
PrintSet readChapterSet(Database& db, std::int64_t treeId);

// The questions of a chapter whose ids are in `itemIds` (a stem's id takes the whole group): the mistakes of
// practice, the error book's questions of the chapter, today's review.
PrintSet readChapterSubset(Database& db, std::int64_t treeId, const QSet<std::int64_t>& itemIds, const QString& name);

// The questions of several chapters, each chapter's by its ids as above, under the chapters' titles when there is
// more than one: a whole set of mistakes or of today's review.
struct ChapterIds {
    std::int64_t treeId = 0;
    QSet<std::int64_t> itemIds;
};
PrintSet readChapterSubsets(Database& db, const QVector<ChapterIds>& chapters, const QString& name);

// The study records of one kind (collections, notes, error book), of the chapters below `nodeId` (a chapter or a
// node above chapters) or of every chapter; chapters in the tree's order, each under its own title, notes with
// their questions.
PrintSet readRecordSet(Database& db, int recordKind, std::optional<std::int64_t> nodeId);

// The mock paper last drawn, with the candidate's answers, the right answers and the points of each question.
PrintSet readScoredPaper(Database& db);

// The product title of the bank (first row of kemu), for the title line; empty when there is none.
QString readProductTitle(Database& db);

}  // namespace examora::print
