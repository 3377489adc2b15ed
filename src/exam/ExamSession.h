#pragma once

#include "AnswerRecorder.h"
#include "ExamClock.h"
#include "ExamResume.h"
#include "ExamTypes.h"
#include "PaperScorer.h"
#include "SectionGate.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace examora {
class Database;
}

namespace examora::exam {

// The state of one exam window over the exam tables: its paper, position, prompt flags and whether the paper
// is being answered, being submitted (score window open) or under review.
class ExamSession final {
public:
    enum class Phase { Answering, Submitting, Review };

    ExamSession(Database& db, TitleLevel title) : m_db(db), m_title(title) {}

    // Draws the paper and resets the state to its start values; returns N, the number of exam questions. The
    // new paper is stored as the one to resume, with `msLeft` of exam time.
    int start(std::int64_t msLeft = ExamClock::kExamMs);
    // Takes up the stored paper where it was left; returns N.
    int resume(const StoredExam& stored);
    // Stores the position, the prompt flags and the time left, while the paper is being answered.
    void saveProgress(std::int64_t msLeft);
    std::int64_t paperId() const { return m_paperId; }

    TitleLevel title() const { return m_title; }
    int subQuestionCountS() const { return m_subQuestionCountS; }
    int questionCount() const { return m_questionCount; }
    int currentPosition() const { return m_position; }
    void setCurrentPosition(int p) { m_position = p; }
    PromptFlags promptFlags() const { return m_flags; }
    Phase phase() const { return m_phase; }
    // From the start of the first submission on: a second submission is refused.
    bool submitted() const { return m_phase != Phase::Answering; }
    // Answer blocks shown, clicks on options no longer recorded.
    bool reviewing() const { return m_phase == Phase::Review; }

    // The section rule for a move; the prompts it returns are taken as shown.
    GateResult gate(int from, int to);

    // Records a click on an option while the paper is being answered; nothing once submission has begun.
    std::optional<RecordedAnswer> recordAnswer(int position, const QString& verdict, const QString& answer);

    // Scores the paper (see scorePaper). Refused (nullopt) when a submission has begun already: the countdown
    // may reach zero while the score window of the candidate's own submission is still open. If scoring fails
    // the paper stays unsubmitted and the error propagates.
    std::optional<QVector<SectionScore>> beginSubmission();
    // The clock the minutes used are taken from (milliseconds since 1970); the system clock unless a test sets one.
    void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }
    // Whole minutes from the start of the paper to now, rounded, at most the exam's 120.
    int minutesUsed() const;

    // The score window has closed: the window turns into the review.
    void finishSubmission();

    static QString repeatedSubmissionMessage() { return QStringLiteral("已交卷，不允许重复交卷！"); }

private:
    std::int64_t now() const;

    Database& m_db;
    TitleLevel m_title;
    std::int64_t m_paperId = 0;
    int m_subQuestionCountS = 0;
    int m_questionCount = 0;
    int m_position = 1;
    PromptFlags m_flags;
    Phase m_phase = Phase::Answering;
    std::function<std::int64_t()> m_clock;
    std::int64_t m_startedAtMs = 0;
};

}  // namespace examora::exam
