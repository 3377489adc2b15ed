#pragma once

#include <QString>

#include <cstdint>

namespace examora {
class Database;
}

namespace examora::exam {

// Whether an exam question has been answered, and how it was judged.
enum class AnswerState { Open, Right, Wrong };

inline bool isAnswered(AnswerState s) { return s == AnswerState::Right || s == AnswerState::Wrong; }

// The IF_TRUE column holds a state as 0 (open), 1 (right) or 2 (wrong); these two convert at the table's edge.
// Any other stored value reads as open, as it counts as unanswered everywhere.
int storedAnswerState(AnswerState s);
AnswerState answerStateFromStored(std::int64_t value);

// What a click on an option leaves behind: the question's new state and the number of answered exam questions
// for the progress count.
struct RecordedAnswer {
    AnswerState state = AnswerState::Open;
    int answeredCount = 0;
    bool found = false;  // false when no exam question holds that position (nothing was written)
};

// The state a page verdict stands for: "right" right, "error" wrong, anything else open.
AnswerState answerStateOf(const QString& verdict);

// Stores the candidate's answer of the question at `position`: IF_TRUE from the page's verdict and
// USER_ANSWER as given (an empty answer from unchecking the last box is stored empty, judged wrong).
RecordedAnswer recordAnswer(Database& db, int position, const QString& verdict, const QString& answer);

// Exam questions answered right or wrong, whatever their section.
int answeredCount(Database& db);

}  // namespace examora::exam
