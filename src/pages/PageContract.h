#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

namespace examora::pages {

// What the question pages and the windows that show them agree on: the captions the windows read and rewrite,
// the ids of the elements they reach, the command prefixes the pages navigate to, and the scripts the windows run
// inside a page. The renderers write the same names into the pages.

// Captions of the action bar's buttons.
inline const QString kShowAnswerCaption = QStringLiteral("显示答案");
inline const QString kCollectCaption = QStringLiteral("收藏本题");
inline const QString kUncollectCaption = QStringLiteral("取消收藏");
inline const QString kFeedbackCaption = QStringLiteral("错题反馈");
inline const QString kAddNoteCaption = QStringLiteral("添加笔记");
inline const QString kViewNoteCaption = QStringLiteral("查看笔记");

// The collect button offers to uncollect a question that has a collection record; the notes button offers to
// view a note that exists.
inline QString collectCaption(bool collected) { return collected ? kUncollectCaption : kCollectCaption; }
inline QString notesCaption(bool hasNote) { return hasNote ? kViewNoteCaption : kAddNoteCaption; }

// Command prefixes: a page command is a navigation to "http://<prefix><argument>".
inline const QString kCollectCommand = QStringLiteral("ctfk");
inline const QString kFeedbackCommand = QStringLiteral("ctsc");
inline const QString kNotesCommand = QStringLiteral("note");
inline const QString kAnswerCommand = QStringLiteral("stat");      // practice pages: "<number>_<item id>"
inline const QString kExamAnswerCommand = QStringLiteral("scbt");  // exam pages: "_<item id>"
// Practice window only: a letter picked in a matching question, "<item id>". The page text has no such command
// (a pick is judged by the page and sends none); the window's own listener sends it, so the pick is recorded.
inline const QString kMatchingAnswerCommand = QStringLiteral("bsel");
// Record browser only: an option clicked on a record page, "<item id>". Record pages judge a click without telling
// the window; the browser's own listener sends this command, so the answer is recorded.
inline const QString kRecordAnswerCommand = QStringLiteral("rans");

// Element ids of a question, each the prefix followed by the item id.
inline const QString kShowAnswerButtonPrefix = QStringLiteral("display_answer_");
inline const QString kCollectButtonPrefix = QStringLiteral("scbt_");
inline const QString kFeedbackButtonPrefix = QStringLiteral("errorProblem_");
inline const QString kNotesButtonPrefix = QStringLiteral("notes_");
inline const QString kAnswerBlockPrefix = QStringLiteral("answer_result_");
inline const QString kVerdictPrefix = QStringLiteral("result_");

QString collectButtonId(std::int64_t itemId);         // scbt_<id>
QString notesButtonId(std::int64_t itemId);           // notes_<id>
QString verdictId(std::int64_t itemId);               // result_<id>: "right" or "error" once judged
QString examAnswerId(const QString& answerPosition);  // useranswer_<position> of an exam page

// The practice window's reading of an answer just judged: [verdict, letters] with the verdict the value of
// result_<id> (null without that element) and the letters given: the checked options of answer_<id> in ascending
// order, or the letter chosen in the matching select problem_<id>.
QString readAnswerScript(std::int64_t itemId);

// Installed in a practice page once it has loaded: after the page's own handler has judged a matching pick, the
// page sends the matching answer command with the question's id. Picking the placeholder sends nothing. Safe to run
// twice on the same page.
QString matchingAnswerListenerScript();

// Installed in a record page once it has loaded: after the page's own handler has judged a click on an option of
// question <id>, the page sends the record answer command with that id. Safe to run twice on the same page.
QString recordAnswerListenerScript();

// An answer to put back into a page.
struct RestoredAnswer {
    std::int64_t itemId = 0;
    QString letters;
    bool right = false;
};
// Puts answers back into a loaded practice page: the options checked (or the matching letter chosen) and the
// verdict element set as the page's own scripts would have left them; then scrolls to the first question in page
// order that is judged (it has options or a matching select) and has no answer here. With every question answered
// the view stays at the top.
QString restoreAnswersScript(const QVector<RestoredAnswer>& answers);

// A text as a JavaScript string literal.
QString jsString(const QString& text);

// The answer sheet's jump to question n (the page scrolls to the box with id point_n).
QString jumpToQuestionScript(const QString& number);

// Shows every answer block that is hidden: clicks each show-answer button that still reads "显示答案".
QString showAllAnswersScript();

// The value attribute of the element with this id; null when the page has no such element.
QString readValueScript(const QString& elementId);
// The value attributes of several elements in one reading, as an array in the same order (null for a missing one).
QString readValuesScript(const QStringList& elementIds);
// Sets the value attribute of the element with this id; nothing when the page has no such element.
QString setValueScript(const QString& elementId, const QString& value);

}  // namespace examora::pages
