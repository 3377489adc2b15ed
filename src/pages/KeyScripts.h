#pragma once

#include <QString>

namespace examora::pages {

// Scripts that the keyboard of the practice and exam windows runs in a page. Each acts the way a click would:
// an option is chosen by clicking its input, so the page judges it and sends its command as for the mouse.

// Exam page: clicks the option with this letter (A to E) of the question on the page.
QString clickExamOptionScript(int position, QChar letter);

// Practice page: the question boxes are the elements with the ids point_<n>; "the question at the top" is the
// first box whose lower edge is below the top of the view.
// Scrolls to the previous (step -1) or next (step 1) question box; a box cut by the top of the view counts as
// the current one for a step back, which brings its top into view.
QString stepQuestionScript(int step);
// Clicks the option with this letter of the question at the top.
QString clickTopOptionScript(QChar letter);
// Clicks the show-answer button of the question at the top (it shows or hides the answer).
QString toggleTopAnswerScript();

}  // namespace examora::pages
