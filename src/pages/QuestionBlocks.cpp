/*
 * Builds, as HTML text, the pieces the question pages are made of: section titles, question boxes,
 * option inputs, answer blocks and stem paragraphs. Nearly every piece comes in two forms: an
 * append form that writes into the caller's buffer, and a returning form that wraps it in a fresh
 * string. The pieces are tied together by ids built from the item id: problem_, result_, answer_
 * and answer_result_ each get the item id appended, so the page scripts can find a question's box,
 * verdict, inputs and answer block. Practice boxes also carry a point_ anchor built from the
 * question number.
 */
#include "QuestionBlocks.h"

namespace examora::pages {

// The boxed form wraps the bold title in an 18px div; plainSectionTitle below gives the same bold
// paragraph without the div.
QString boxedSectionTitle(const QString& title) {
    return QStringLiteral("<div style=\"font-size:18px\"><p><b>") % title % QStringLiteral("</b></p></div>");
}

QString plainSectionTitle(const QString& title) {
    return QStringLiteral("<p><b>") % title % QStringLiteral("</b></p>");
}

// The hidden result_ div starts with value "error" and sits inside the question's problem_ span.
void appendQuestionSpan(QString& out, const QString& itemId, const QString& code, const QString& text) {
    out += QStringLiteral("<span id=problem_") % itemId % QStringLiteral("><p>") % code %
           QStringLiteral("、&nbsp&nbsp") % text %
           QStringLiteral("</p><div  style=\"DISPLAY: none\" value=\"error\" id=\"result_") % itemId %
           QStringLiteral("\"></div></span>");
}

QString questionSpan(const QString& itemId, const QString& code, const QString& text) {
    QString s;
    appendQuestionSpan(s, itemId, code, text);
    return s;
}

// The anchor is point_ plus the question number, not the item id, so jumpToQuestionScript can
// reach it by that number. The outer box div is left open, so the options and answer block the
// caller appends next land inside it.
void appendPracticeQuestionBox(QString& out, const QString& itemId, const QString& code, const QString& text,
                               int spanFontPx) {
    out += QStringLiteral("<div class=\"wk\"  style=\"font-size:16px\" id = point_") % code %
           QStringLiteral("><span  style=\"font-size:") % QString::number(spanFontPx) %
           QStringLiteral("px\"  id=problem_") % itemId % QStringLiteral("><p>") % code %
           QStringLiteral("、&nbsp&nbsp") % text %
           QStringLiteral("</p><div  style=\"DISPLAY: none\" value=\"error\" id=\"result_") % itemId %
           QStringLiteral("\"></div></span>");
}

QString practiceQuestionBox(const QString& itemId, const QString& code, const QString& text, int spanFontPx) {
    QString s;
    appendPracticeQuestionBox(s, itemId, code, text, spanFontPx);
    return s;
}

// A record box has no point_ anchor, and its span takes the page's default size rather than a
// given font size.
void appendRecordQuestionBox(QString& out, const QString& itemId, const QString& code, const QString& text) {
    out += QStringLiteral("<div class=\"wk\"  style=\"font-size:16px\" >");
    appendQuestionSpan(out, itemId, code, text);
}

QString recordQuestionBox(const QString& itemId, const QString& code, const QString& text) {
    QString s;
    appendRecordQuestionBox(s, itemId, code, text);
    return s;
}

namespace {

// Every option of an item shares the name answer_ plus the item id, so radio buttons of one item
// exclude each other. Each option's value is its letter, and its id comes from the option's own
// id.
QString optionTail(OptionInput input, const QString& itemId, const QString& optionId, const QString& letter,
                   const QString& optionText) {
    return QStringLiteral(" name=\"answer_") % itemId % QStringLiteral("\"  id=\"answer_select_") % optionId %
           (input == OptionInput::Radio ? QStringLiteral("\" type=\"radio\" value=\"")
                                        : QStringLiteral("\" type=\"checkbox\" value=\"")) %
           letter % QStringLiteral("\" />") % letter % QStringLiteral("、") % optionText % QStringLiteral("</br></br>");
}

// Radio inputs call selectAnswer and checkboxes call selectCheckboxAnswer, so the one option tail
// serves both single and multiple choice.
QString judgeCall(OptionInput input) {
    return input == OptionInput::Radio ? QStringLiteral("selectAnswer(this)")
                                       : QStringLiteral("selectCheckboxAnswer(this)");
}

}  // namespace

// After the judge call, the practice form also navigates to an address that carries the question
// number and item id, joined by an underscore.
void appendPracticeOptionInput(QString& out, OptionInput input, const QString& itemId, const QString& code,
                               const QString& optionId, const QString& letter, const QString& optionText) {
    out += QStringLiteral("<input  style=\"cursor:hand;\" onclick=") % judgeCall(input) %
           QStringLiteral(";window.location.href('http://stat") % code % u'_' % itemId % QStringLiteral("')") %
           optionTail(input, itemId, optionId, letter, optionText);
}

QString practiceOptionInput(OptionInput input, const QString& itemId, const QString& code, const QString& optionId,
                            const QString& letter, const QString& optionText) {
    QString s;
    appendPracticeOptionInput(s, input, itemId, code, optionId, letter, optionText);
    return s;
}

// Same input as the practice form, but without the navigation step after judging.
void appendRecordOptionInput(QString& out, OptionInput input, const QString& itemId, const QString& optionId,
                             const QString& letter, const QString& optionText) {
    out += QStringLiteral("<input  style=\"cursor:hand;\" onclick=") % judgeCall(input) %
           optionTail(input, itemId, optionId, letter, optionText);
}

QString recordOptionInput(OptionInput input, const QString& itemId, const QString& optionId, const QString& letter,
                          const QString& optionText) {
    QString s;
    appendRecordOptionInput(s, input, itemId, optionId, letter, optionText);
    return s;
}

// Hides an explanation that contains "null" anywhere or is exactly "略". Any other text, an empty
// one included, is shown.
bool showsExplanation(const QString& explain) {
    return !explain.contains(QLatin1String("null")) && explain != QStringLiteral("略");
}

// The block's value attribute holds the correct letters, which the page scripts compare against.
// The closing tags end a table cell and row, so the caller must have opened them.
void appendChoiceAnswerBlock(QString& out, const QString& itemId, const QString& letters, const QString& explain) {
    out += QStringLiteral("<DIV style=\"DISPLAY: none;background-color:#CCE7F5\" id=answer_result_") % itemId %
           QStringLiteral(" class=Answer value=\"") % letters % QStringLiteral("\">正确答案：") % letters;
    if (showsExplanation(explain)) out += QStringLiteral("<p>答案解析：") % explain % QStringLiteral("</p>");
    out += QStringLiteral("</DIV></TD></TR>");
}

QString choiceAnswerBlock(const QString& itemId, const QString& letters, const QString& explain) {
    QString s;
    appendChoiceAnswerBlock(s, itemId, letters, explain);
    return s;
}

QString sharedStemParagraph(const QString& text) {
    return QStringLiteral("<div style=\"font-size:18px\"><p>") % text % QStringLiteral("</p></div>");
}

QString plainParagraph(const QString& text) { return QStringLiteral("<p>") % text % QStringLiteral("</p>"); }

QString recordStemBox(const QString& text) {
    return QStringLiteral("<div class=\"wk\"  style=\"font-size:16px\" ><p>") % text % QStringLiteral("</p>");
}

// Gives one option per letter from A onward, capped at 15. For example, 3 gives A, B, C, and 20
// gives A through O.
QString matchingAnswerLetters(int answerCount) {
    QString letters;
    const int n = qMin(answerCount, 15);
    for (int k = 0; k < n; ++k) {
        // k counts up from zero, so k = 2 gives 'C'.
        const QChar l(u'A' + k);
        letters += QStringLiteral("<option value=\"") % l % QStringLiteral("\">") % l % u' ';
    }
    return letters;
}

// Only a judged sub-question gets the onchange handler B_radio_select. Its select carries the
// problem_ id, and the selected first option is a placeholder.
void appendMatchingSubQuestion(QString& out, const QString& itemId, const QString& code, const QString& text,
                               const QString& letters, bool judged) {
    out += (judged ? QStringLiteral(" <select name=\"cars\" onchange=\"B_radio_select(this)\" id=\"problem_")
                   : QStringLiteral(" <select name=\"cars\" id=\"problem_")) %
           itemId % QStringLiteral("\"> <option value=\"daan\" selected>答案 ") % letters %
           QStringLiteral("</select><span>") % code % QStringLiteral("、&nbsp&nbsp") % text %
           QStringLiteral("</span><div  style=\"DISPLAY: none\" value=\"error\" id=\"result_") % itemId %
           QStringLiteral("\"></div></span>");
}

QString matchingSubQuestion(const QString& itemId, const QString& code, const QString& text, const QString& letters,
                            bool judged) {
    QString s;
    appendMatchingSubQuestion(s, itemId, code, text, letters, judged);
    return s;
}

// Unlike the choice block, this one always writes the explanation paragraph, with no
// showsExplanation check.
void appendMatchingAnswerBlock(QString& out, const QString& itemId, const QString& answer, const QString& explain) {
    out += QStringLiteral("<DIV style=\"DISPLAY: none;background-color:#eff9ff\" id=answer_result_") % itemId %
           QStringLiteral(" class=Answer value=\"") % answer % QStringLiteral("\">正确答案：") % answer %
           QStringLiteral("<p>答案解析：") % explain % QStringLiteral("</p></DIV></TD></TR>");
}

QString matchingAnswerBlock(const QString& itemId, const QString& answer, const QString& explain) {
    QString s;
    appendMatchingAnswerBlock(s, itemId, answer, explain);
    return s;
}

// Gives a three-row textarea whose width in columns is set by the caller.
QString answerField(int columns) {
    return QStringLiteral("<textarea rows=\"3\" cols=\"") % QString::number(columns) % QStringLiteral("\"></textarea>");
}

// The value attribute is left empty: a subjective answer has nothing for the scripts to compare.
void appendSubjectiveAnswerBlock(QString& out, const QString& itemId, const QString& explain) {
    out += QStringLiteral("<DIV style=\"DISPLAY: none;background-color:#eff9ff\" id=answer_result_") % itemId %
           QStringLiteral(" class=Answer value=\"\">答案解析：") % explain % QStringLiteral("</DIV></TD></TR>");
}

QString subjectiveAnswerBlock(const QString& itemId, const QString& explain) {
    QString s;
    appendSubjectiveAnswerBlock(s, itemId, explain);
    return s;
}

// Like sharedStemParagraph, but the text is bold and preceded by a space.
QString exerciseStemParagraph(const QString& text) {
    return QStringLiteral("<div style=\"font-size:18px\"><p><b> ") % text % QStringLiteral("</b></p></div>");
}

}  // namespace examora::pages
