#pragma once

#include <QString>
#include <QVector>

namespace examora {
class Database;
}

namespace examora::exam {

// Section bounds and unanswered counts of the paper. Section 1 holds positions 1..d, section 2 d+1..m,
// section 3 m+1..C, section 4 C+1..K.
struct SectionCounts {
    int d = 0, m = 0, C = 0, K = 0;
    int u1 = 0, u2 = 0, u3 = 0, u4 = 0;
};

// Each section prompt comes up at most once per exam.
struct PromptFlags {
    bool multiShown = false;
    bool sharedStemShown = false;
    bool caseShown = false;
    bool operator==(const PromptFlags&) const = default;
};

enum class SectionPrompt { Multiple, SharedStem, CaseAnalysis };

struct GateResult {
    bool allowed = true;
    QVector<SectionPrompt> prompts;  // to show, in this order, before the move
    PromptFlags flags;               // the flags after the move
};

// Whether a move from one position to another may happen, and the section prompts it brings up. A move that
// leaves a section with an unanswered question is refused, in either direction; moves inside a section are
// free. A prompt comes up the first time the candidate crosses into (or past) its section with the sections
// before answered — and only on a move that actually happens, so that a refused move cannot use it up.
GateResult sectionGate(int from, int to, const SectionCounts& counts, PromptFlags flags);

// The counts as they stand in the exam table.
SectionCounts readSectionCounts(Database& db);

QString promptText(SectionPrompt p);
QString refusalMessage();

}  // namespace examora::exam
