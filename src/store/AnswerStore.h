#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

namespace examora {

class Database;

// Where a practice answer was given.
// Review: the questions due for review today ("今日复习").
enum class AnswerSource : int { Chapter = 0, Mistakes = 1, ErrorBook = 2, RecordPage = 3, Review = 4 };

// One attempt at a question (a row of tbl_practice_answer): its last answer and verdict, when it began and was
// last answered, and the time spent on it.
struct PracticeAnswer {
    std::int64_t itemId = 0;
    int itemKind = 0;  // ItemKind of the chapter: names the item table the id belongs to
    std::int64_t chapterId = 0;
    int number = 0;  // the question's number on the answer sheet (LEVEL_CODE)
    QString answer;  // letters as given ("AC"; a matching question's one letter)
    bool right = false;
    std::int64_t answeredAtMs = 0;  // milliseconds since 1970, UTC
    AnswerSource source = AnswerSource::Chapter;
    std::int64_t startedAtMs = 0;  // milliseconds since 1970, UTC
    std::int64_t msSpent = 0;
};

// A question's latest answer.
struct LatestAnswer {
    std::int64_t itemId = 0;
    int number = 0;
    QString answer;
    bool right = false;
    bool operator==(const LatestAnswer&) const = default;
};

// A chapter of a set of questions to practise again, with the number of its questions in the set.
struct SetChapter {
    std::int64_t treeId = 0;
    QString title;
    int itemKind = 0;
    int count = 0;
    bool operator==(const SetChapter&) const = default;
};

// The one place that reads and writes the practice tables (see ensurePracticeTables): the history of every
// judged answer and each question's latest answer, from which a chapter is resumed and the mistakes set is made.
class AnswerStore final {
public:
    explicit AnswerStore(Database& db) : m_db(db) {}
    Database& db() const { return m_db; }

    // Appends the attempt to the history and makes it the question's latest, as one unit that lands whole or
    // not at all (also inside a caller's transaction). An answer of chapter practice puts the question into the
    // chapter's progress; an answer given in a set leaves the progress as it was. Returns the attempt's id.
    std::int64_t record(const PracticeAnswer& answer);
    // The attempt `answerId` answered again: its answer, verdict, answer time and time spent become those given,
    // and so does the question's latest answer while this attempt is its latest. One unit, like record().
    void amend(std::int64_t answerId, const PracticeAnswer& answer);

    // The chapter's progress: the latest answers recorded since it was last started afresh, each with the number
    // its question has now (a new bank may have renumbered the chapter); a question no longer in the chapter is
    // left out.
    QVector<LatestAnswer> chapterProgress(int itemKind, std::int64_t chapterId);
    bool hasProgress(int itemKind, std::int64_t chapterId);
    // Starts the chapter afresh: its questions leave the progress. The history and the latest answers stay.
    void clearProgress(int itemKind, std::int64_t chapterId);

    // "练习错题": the questions whose latest answer is wrong, chapter by chapter in the order of the chapter tree.
    QVector<SetChapter> mistakeChapters();
    QVector<std::int64_t> mistakeItems(int itemKind, std::int64_t chapterId);
    // The mock exam's error book (study records of kind 3), the same way; the chapter's ItemKind names the table.
    QVector<SetChapter> errorBookChapters();
    QVector<std::int64_t> errorBookItems(std::int64_t chapterId);

    std::int64_t historySize();
    // The LEVEL_CODE of an item of the table this ItemKind names; 0 when there is none.
    int questionNumber(int itemKind, std::int64_t itemId);

private:
    Database& m_db;
};

}  // namespace examora
