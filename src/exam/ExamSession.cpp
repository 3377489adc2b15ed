#include "ExamSession.h"

#include "PaperAssembler.h"
#include "ExamCountdown.h"
#include "store/Database.h"

#include <QDateTime>

#include <algorithm>

namespace examora::exam {

int ExamSession::start() {
    m_subQuestionCountS = PaperAssembler(m_db).assemblePaper(m_title);
    m_position = 1;
    m_flags = {};
    m_phase = Phase::Answering;
    m_startedAtMs = now();
    m_questionCount = static_cast<int>(m_db.scalar(countQuery()).toLongLong());
    return m_questionCount;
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
    m_phase = Phase::Submitting;
    try {
        return scorePaper(m_db, m_title, PaperStamp{now(), minutesUsed()});
    } catch (...) {
        m_phase = Phase::Answering;
        throw;
    }
}

std::int64_t ExamSession::now() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

int ExamSession::minutesUsed() const {
    const std::int64_t elapsed = std::max<std::int64_t>(0, now() - m_startedAtMs);
    return static_cast<int>(std::min<std::int64_t>((elapsed + 30000) / 60000, ExamCountdown::kMinutes));
}

void ExamSession::finishSubmission() {
    if (m_phase == Phase::Submitting) m_phase = Phase::Review;
}

}  // namespace examora::exam
