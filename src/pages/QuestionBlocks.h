#pragma once

#include "store/BankCodes.h"

#include <QString>

namespace examora::pages {

// The fixed pieces the question pages are made of. Question bank texts go in as they are (they are HTML).

// Section title: boxed at 18 px, or the plain paragraph.
QString boxedSectionTitle(const QString& title);
QString plainSectionTitle(const QString& title);

// Question box opening. Practice form: anchored by the number, the span at `spanFontPx` (16, exercise rows 18).
QString practiceQuestionBox(const QString& itemId, const QString& code, const QString& text, int spanFontPx = 16);
// Record form: no anchor.
QString recordQuestionBox(const QString& itemId, const QString& code, const QString& text);
// The numbered question text with its hidden verdict (record sub-question opening; the tail of both boxes).
QString questionSpan(const QString& itemId, const QString& code, const QString& text);

// How a choice question's options are offered; None shows no options at all.
enum class OptionInput { Radio, CheckBox, None };

// The inputs of a choice question of this form: radio buttons for single choice and shared-stem members, check
// boxes for multiple choice and case members.
inline OptionInput optionInputOf(ItemKind form) {
    return form == ItemKind::Single || form == ItemKind::SharedStem ? OptionInput::Radio : OptionInput::CheckBox;
}

// One option. Practice form: judges, then sends the stat command; record form: only judges.
QString practiceOptionInput(OptionInput input, const QString& itemId, const QString& code, const QString& optionId,
                            const QString& letter, const QString& optionText);
QString recordOptionInput(OptionInput input, const QString& itemId, const QString& optionId, const QString& letter,
                          const QString& optionText);

// The explanation is left out when it contains "null" or is exactly "略".
bool showsExplanation(const QString& explain);

// Hidden answer block of a choice question (#CCE7F5), with or without the explanation paragraph.
QString choiceAnswerBlock(const QString& itemId, const QString& letters, const QString& explain);

// Shared-stem stem paragraph of the practice page.
QString sharedStemParagraph(const QString& text);
// Matching stem paragraph; also the exercise page's subjective and matching stems.
QString plainParagraph(const QString& text);
// Record form of a stem: opens a box that the first sub-question's "</div>" closes.
QString recordStemBox(const QString& text);

// "<option value="L">L " for the first `answerCount` letters of A to O.
QString matchingAnswerLetters(int answerCount);
// Matching sub-question; on the exercise page without the change handler, so a pick there is not judged.
QString matchingSubQuestion(const QString& itemId, const QString& code, const QString& text, const QString& letters,
                            bool judged = true);
// Matching answer block (#eff9ff), always with the explanation.
QString matchingAnswerBlock(const QString& itemId, const QString& answer, const QString& explain);

// Subjective question: the question span, an answer field (40 columns on the subjective page, 20 on the exercise
// page) and the answer block.
QString answerField(int columns);
QString subjectiveAnswerBlock(const QString& itemId, const QString& explain);

// Exercise stem paragraph of shared-stem and case groups.
QString exerciseStemParagraph(const QString& text);

inline QString questionBoxClosing() { return QStringLiteral("</div>"); }

// The same blocks appended to a page under construction (no intermediate text per block).
void appendQuestionSpan(QString& out, const QString& itemId, const QString& code, const QString& text);
void appendPracticeQuestionBox(QString& out, const QString& itemId, const QString& code, const QString& text,
                               int spanFontPx);
void appendRecordQuestionBox(QString& out, const QString& itemId, const QString& code, const QString& text);
void appendPracticeOptionInput(QString& out, OptionInput input, const QString& itemId, const QString& code,
                               const QString& optionId, const QString& letter, const QString& optionText);
void appendRecordOptionInput(QString& out, OptionInput input, const QString& itemId, const QString& optionId,
                             const QString& letter, const QString& optionText);
void appendChoiceAnswerBlock(QString& out, const QString& itemId, const QString& letters, const QString& explain);
void appendMatchingSubQuestion(QString& out, const QString& itemId, const QString& code, const QString& text,
                               const QString& letters, bool judged);
void appendMatchingAnswerBlock(QString& out, const QString& itemId, const QString& answer, const QString& explain);
void appendSubjectiveAnswerBlock(QString& out, const QString& itemId, const QString& explain);

}  // namespace examora::pages
