#pragma once

#include <QString>

namespace examora {
class Database;
}

namespace examora::exam {

// What a click on an option leaves behind: the question's new IF_TRUE (0 not answered, 1 right, 2 wrong) and
// the number of answered exam questions for the progress count.
struct RecordedAnswer {
    int ifTrue = 0;
    int answeredCount = 0;
    bool found = false;  // false when no exam question holds that position (nothing was written)
};

// The IF_TRUE a page verdict stands for: "right" 1, "error" 2, anything else 0.
int answerStateOf(const QString& verdict);

// Stores the candidate's answer of the question at `position`: IF_TRUE from the page's verdict and
// USER_ANSWER as given (an empty answer from unchecking the last box is stored empty, judged wrong).
RecordedAnswer recordAnswer(Database& db, int position, const QString& verdict, const QString& answer);

// Exam questions answered right or wrong, whatever their section.
int answeredCount(Database& db);

}  // namespace examora::exam
