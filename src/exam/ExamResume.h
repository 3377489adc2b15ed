#pragma once

#include "ExamTypes.h"
#include "SectionGate.h"
#include "store/PaperFingerprint.h"

#include <cstdint>
#include <optional>

namespace examora {
class Database;
}

namespace examora::exam {

// What is kept of the paper in the exam tables so that it can be opened again after a crash, a power cut or a
// closed exam window (tbl_exam_session). The answers themselves are in the exam table, stored at each click.
struct StoredExam {
    std::int64_t paperId = 0;
    TitleLevel title = TitleLevel::DeputySenior;
    int position = 1;
    std::int64_t msLeft = 0;
    PromptFlags flags;
    int subQuestionCountS = 0;
    bool submitted = false;
};

// What entering the mock exam finds: nothing to offer (no paper, or a submitted one), a paper to continue, or
// a paper whose time ran out before it was submitted, which is submitted and scored when it is resumed.
enum class ResumeOffer { None, Unsubmitted, Expired };

// The stored paper, when the exam tables still hold it (a row without exam questions is not a paper). A state
// whose fingerprint is not that of the paper in the exam tables (a paper drawn since by an older build, a state
// written before fingerprints were kept) belongs to no paper: it is deleted, logged, and nothing is offered.
std::optional<StoredExam> readStoredExam(Database& db);
ResumeOffer resumeOfferOf(const std::optional<StoredExam>& stored);

// A new paper is about to be drawn: what was stored of the previous one goes first, so that a draw cut short
// never offers the half-drawn tables with the old paper's state.
void forgetStoredExam(Database& db);
// The paper just drawn; returns its id.
std::int64_t storeNewExam(Database& db, TitleLevel title, std::int64_t msLeft, int subQuestionCountS);
// The position, time left and prompt flags of the paper `paperId`; nothing when another paper has replaced it
// or it is submitted.
void saveExamProgress(Database& db, std::int64_t paperId, int position, std::int64_t msLeft, PromptFlags flags);
// Inside the scoring's transaction: the paper is submitted and never offered again.
void markExamSubmitted(Database& db, std::int64_t paperId);

// The question put to the candidate in the program's message box: the time the paper has left and the number of
// questions answered of its `total`.
QString resumeQuestion(ResumeOffer offer, std::int64_t msLeft, int answered, int total);
// The words every resume question starts with.
QString resumeQuestionLead();

}  // namespace examora::exam
