#include "ExamSession.h"

#include "PaperAssembler.h"
#include "store/Database.h"

namespace examora::exam {

int ExamSession::start() {
    m_subQuestionCountS = PaperAssembler(m_db).assemblePaper(m_title);
    m_position = 1;
    m_flags = {};
    m_phase = Phase::Answering;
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
        return scorePaper(m_db, m_title);
    } catch (...) {
        m_phase = Phase::Answering;
        throw;
    }
}

void ExamSession::finishSubmission() {
    if (m_phase == Phase::Submitting) m_phase = Phase::Review;
}

}  // namespace examora::exam
