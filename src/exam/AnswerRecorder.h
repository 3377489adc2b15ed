#pragma once

#include "store/AnswerState.h"

#include <QString>

namespace examora {
class Database;
}

namespace examora::exam {

using examora::AnswerState;
using examora::answerStateFromStored;
using examora::isAnswered;
using examora::storedAnswerState;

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
