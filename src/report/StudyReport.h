#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace examora {
class Database;
}

namespace examora::report {

// Whole percent of `part` in `whole`, rounded; nothing when there is nothing to divide by.
std::optional<int> percentOf(std::int64_t part, std::int64_t whole);

// The figures at the top of the report. Practice only counts judged answers; a day of study is a day with a
// practice answer or a submitted mock paper.
struct ReportSummary {
    std::int64_t questionsPractised = 0;  // questions with at least one answer
    std::int64_t answers = 0;             // every judged answer
    std::int64_t rightAnswers = 0;
    int daysStudied = 0;
    int streakDays = 0;  // study days in a row up to today (or up to yesterday while today has none yet)
    std::optional<int> shareRightPercent() const { return percentOf(rightAnswers, answers); }
};

// A node of the chapter tree with its practice. A node's figures include those of the nodes below it; practised
// and right count questions by their latest answer.
struct ChapterStats {
    std::int64_t treeId = 0;
    std::int64_t parentId = -1;
    QString title;
    int itemKind = 0;  // the chapter's ItemKind; 0 for a node without questions of its own
    int depth = 0;
    int questions = 0;
    int practised = 0;
    int right = 0;
    std::int64_t lastPractisedMs = 0;  // 0 when never practised
    std::optional<int> shareRightPercent() const { return percentOf(right, practised); }
    // A weak chapter, marked in the report: under 60 % right with at least 10 questions practised.
    bool weak() const { return itemKind != 0 && practised >= kWeakMinimum && right * 100 < practised * 60; }
    static constexpr int kWeakMinimum = 10;
};

// One day of practice: its attempts, those right, and the time spent on them (attempts recorded before time was kept
// count none).
struct DayActivity {
    QDate day;
    int answers = 0;
    int right = 0;
    std::int64_t msSpent = 0;
    bool operator==(const DayActivity&) const = default;
};

// What the report says of the days left to the exam: the number of days, "未设置考试日期" without an exam date, and
// "考试日期已过" once it is past (never a negative count).
QString daysLeftText(std::optional<int> daysLeft);
inline const QString kNoExamDateText = QStringLiteral("未设置考试日期");
inline const QString kExamDatePastText = QStringLiteral("考试日期已过");

struct PaperSectionResult {
    int subjectTypeId = 0;
    QString title;
    int problems = 0;
    int right = 0;
    double scoreTotal = 0;
    double score = 0;
};

// A submitted mock paper of the exam history.
struct PaperResult {
    std::int64_t paperId = 0;
    std::int64_t submittedAtMs = 0;
    QString title;
    int minutesUsed = 0;
    int problems = 0;
    int right = 0;
    double scoreTotal = 0;
    double score = 0;
    QVector<PaperSectionResult> sections;
};

// The sizes of the two sets to practise again.
struct PracticeSetCounts {
    int mistakes = 0;   // "练习错题"
    int errorBook = 0;  // the mock exam's error book
};

// The study report's figures, read from the bank with one grouped query per figure (never a query per chapter or
// per day). Days are local days: `utcOffsetSeconds` is the offset of local time from UTC.
class StudyReport final {
public:
    StudyReport(Database& db, int utcOffsetSeconds) : m_db(db), m_offset(utcOffsetSeconds) {}

    ReportSummary summary(const QDate& today);
    // The chapter tree depth first, each node's children by ORDERNUMBER.
    QVector<ChapterStats> chapters();
    // The `days` days up to today, oldest first, days without answers included; each attempt counts on the day it
    // was last answered.
    QVector<DayActivity> activity(const QDate& today, int days);
    // Every submitted paper, oldest first.
    QVector<PaperResult> papers();
    PracticeSetCounts practiceSets();

    // The local day of a moment (milliseconds since 1970, UTC).
    QDate dayOf(std::int64_t ms) const;

private:
    std::int64_t dayStartMs(const QDate& day) const;

    Database& m_db;
    int m_offset;
};

}  // namespace examora::report
