#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <functional>
#include <optional>

namespace examora {

class Database;

// The old question a set-aside row was made on: its ItemKind (null when the carry could not tell the chapter's
// kind) and its id in the bank the row came from. Either may be null, and is compared as such.
struct AsideKey {
    QVariant itemKind;
    QVariant oldItemId;
    bool operator==(const AsideKey& other) const;
};

// What a set-aside row holds, told apart by its table (and a study record by its FUNCTION_TYPE).
enum class AsideRecordKind {
    Collection,
    Note,
    ErrorBook,
    SearchHit,
    PracticeAnswer,
    LatestAnswer,
    Feedback,
    FeedbackOutbox,
    ReviewLog,
    MemoryState,
    Correction,
    Other,
};

// One old question of tbl_records_aside with every row kept for it.
struct AsideQuestion {
    AsideKey key;
    QString questionHtml;         // the old question's text as it was stored (QUESTION_TEXT)
    std::int64_t setAsideAt = 0;  // the latest SET_ASIDE_AT of its rows, ms since 1970 (UTC)
    int rows = 0;
    QMap<AsideRecordKind, int> counts;
    QStringList notes;  // the texts of its notes

    // What the rows hold, for the list: "收藏、笔记“…”、错题、做题记录 3 次、反馈、复习记录 5 次".
    QString holdings(int noteChars = 20) const;
};

// A question of the current bank a candidate may put set-aside records on.
struct QuestionPlace {
    int itemKind = 0;
    std::int64_t itemId = 0;
    std::int64_t chapterId = 0;  // TREE_ID
    QVariant code;               // LEVEL_CODE
    QString html;                // LEVEL_VALUE
    QString chapterTitle;
};

// What an attachment did.
struct AsideAttachment {
    int placed = 0;         // rows written back into their tables (a note joined to another counts)
    int alreadyThere = 0;   // rows the question had already (a collection, an older latest answer): not doubled
    int memoryDropped = 0;  // memory-state rows, not restored: the question's memory starts again
    int keptAside = 0;      // rows that could not be placed (the question has feedback of its own, a table gone)
    std::int64_t verdictsChanged = 0;  // stored answers judged otherwise against the question's key
};

// Steps of an attachment, at which the kill tests stop the program.
enum class AsideStep { Begun, RowPlaced, Judged, MemoryRestarted, AsideRemoved, PathsMade, Committed };

// The rows a carry into a newer bank could not place on a question (tbl_records_aside: the table each came from,
// the whole row as JSON, the old question's text). They stay in the bank until the candidate says what becomes of
// them: attached to a question of the current bank, or discarded.
class RecordsAside final {
public:
    explicit RecordsAside(Database& db) : m_db(db) {}

    // The old questions, the most recently set aside first.
    QVector<AsideQuestion> questions();
    // The number of old questions (not rows) that have rows aside.
    qint64 questionCount();

    // Puts every row of the old question `from` on the question (`itemKind`, `itemId`) of the current bank, in one
    // transaction: each row goes back into its table with that question's id, chapter and number; the practice
    // answers are judged again against its key from the letters chosen; its review memory starts again once review
    // or practice rows join it (the review log gains the old reviews, never loses or rewrites one); a latest answer
    // where it has one keeps the newer; a collection, error-book row or search hit it has already is not doubled; a
    // note joins its note, both texts kept. A row that cannot be placed (feedback where the question has feedback of
    // its own, a table the bank no longer has, a row the table refuses) stays aside. Throws DbError (the bank is then
    // as before): also when the question is not in the bank.
    AsideAttachment attach(const AsideKey& from, int itemKind, std::int64_t itemId);

    // Removes every row kept for the old question. Returns the rows removed.
    int discard(const AsideKey& from);

    // The questions of the kinds `itemKinds` whose text or option text holds `term` ('%' and '_' match any text, as
    // in the question search), chapter by chapter, at most `limit`: for the kinds the search index does not hold.
    QVector<QuestionPlace> findByText(const QString& term, const QVector<int>& itemKinds, int limit);

    // The question of the current bank, if it is there.
    std::optional<QuestionPlace> placeOf(int itemKind, std::int64_t itemId);

    // Tests stop an attachment at its steps; an empty probe takes the stops away.
    static void setStepProbe(std::function<void(AsideStep)> probe);

private:
    Database& m_db;
};

// A question's stored text (HTML) as plain text on one line: tags dropped, a picture as "[图]", entities read,
// blanks run together; longer than `maxChars` it is cut there and ends in "…" (0: never cut).
QString questionPlainText(const QString& html, int maxChars = 0);

// The name of an ItemKind's questions: 单选题, 多选题, …
QString itemKindName(int itemKind);

}  // namespace examora
