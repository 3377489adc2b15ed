#pragma once

#include <cstdint>

namespace examora {

// Whether a question of the mock exam paper (ICOM_Person_Machine) has been answered, and how it was judged.
enum class AnswerState { Open, Right, Wrong };

inline bool isAnswered(AnswerState s) { return s == AnswerState::Right || s == AnswerState::Wrong; }

// The IF_TRUE column holds a state as 0 (open), 1 (right) or 2 (wrong); these two convert at the table's edge.
// Any other stored value reads as open, as it counts as unanswered everywhere.
inline int storedAnswerState(AnswerState s) {
    switch (s) {
        case AnswerState::Right:
            return 1;
        case AnswerState::Wrong:
            return 2;
        case AnswerState::Open:
            break;
    }
    return 0;
}

inline AnswerState answerStateFromStored(std::int64_t value) {
    if (value == 1) return AnswerState::Right;
    if (value == 2) return AnswerState::Wrong;
    return AnswerState::Open;
}

}  // namespace examora
