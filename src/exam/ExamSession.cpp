/*
 * Drives one exam window. start draws a new paper, or resume adopts a stored one; the window then
 * moves from Answering to Submitting to Review. Recording answers, saving progress and submitting
 * are refused outside Answering. The start time kept here gives the minutes used on the score
 * stamp.
 */
#include "ExamSession.h"

#include "ExamClock.h"
#include "PaperAssembler.h"
#include "store/Database.h"
#include "store/OwnTables.h"

#include <QDateTime>

#include <algorithm>

namespace examora::exam {

int ExamSession::start(std::int64_t msLeft) {
    ensureOwnTables(m_db);
    forgetStoredExam(m_db);
    m_subQuestionCountS = PaperAssembler(m_db).assemblePaper(m_title);
    m_position = 1;
    m_flags = {};
    m_phase = Phase::Answering;
    m_startedAtMs = now();
    // The count is taken after the draw, and storeNewExam runs last so that the fingerprint it
    // stores is that of the new paper.
    m_questionCount = static_cast<int>(m_db.scalar(countQuery()).toLongLong());
    m_paperId = storeNewExam(m_db, m_title, msLeft, m_subQuestionCountS);
    return m_questionCount;
}

int ExamSession::resume(const StoredExam& stored) {
    m_title = stored.title;
    m_paperId = stored.paperId;
    m_subQuestionCountS = stored.subQuestionCountS;
    m_flags = stored.flags;
    m_phase = stored.submitted ? Phase::Review : Phase::Answering;
    m_questionCount = static_cast<int>(m_db.scalar(countQuery()).toLongLong());
    // max(…, 1) keeps the clamp range valid when the tables hold no question.
    m_position = std::clamp(stored.position, 1, std::max(m_questionCount, 1));
    // The clock stood while the program was closed: the minutes used are those the time left says were used.
    const std::int64_t msUsed = std::max<std::int64_t>(0, std::int64_t(ExamClock::kMinutes) * 60000 - stored.msLeft);
    // Example: if kMinutes were 120, msLeft 1,800,000 means 90 minutes used, so the start is
    // placed 90 minutes before now.
    m_startedAtMs = now() - msUsed;
    return m_questionCount;
}

void ExamSession::saveProgress(std::int64_t msLeft) {
    // The paper id is 0 until start or resume has run.
    if (m_phase != Phase::Answering || m_paperId == 0) return;
    saveExamProgress(m_db, m_paperId, m_position, msLeft, m_flags);
}

GateResult ExamSession::gate(int from, int to) {
    GateResult r = sectionGate(from, to, readSectionCounts(m_db), m_flags);
    m_flags = r.flags;
    return r;
}

std::optional<RecordedAnswer> ExamSession::recordAnswer(int position, const QString& verdict, const QString& answer) {
    if (m_phase != Phase::Answering) return std::nullopt;
    return exam::recordAnswer(m_db, position, verdict, answer);
}

std::optional<QVector<SectionScore>> ExamSession::beginSubmission() {
    if (m_phase != Phase::Answering) return std::nullopt;
    // Set before scoring, so a second call while scoring runs, such as one from the countdown, is
    // refused.
    m_phase = Phase::Submitting;
    try {
        return scorePaper(m_db, m_title, PaperStamp{now(), minutesUsed()}, [this] {
            if (m_paperId != 0) markExamSubmitted(m_db, m_paperId);
        });
    } catch (...) {
        // Back to Answering, so the paper can be submitted again.
        m_phase = Phase::Answering;
        throw;
    }
}

std::int64_t ExamSession::now() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

int ExamSession::minutesUsed() const {
    const std::int64_t elapsed = std::max<std::int64_t>(0, now() - m_startedAtMs);
    // Rounded to the nearest minute: 89 min 30 s gives 90, and 29,999 ms gives 0. Elapsed time
    // below zero counts as 0, and the result is capped at kMinutes.
    return static_cast<int>(std::min<std::int64_t>((elapsed + 30000) / 60000, ExamClock::kMinutes));
}

void ExamSession::finishSubmission() {
    if (m_phase == Phase::Submitting) m_phase = Phase::Review;
}

}  // namespace examora::exam
