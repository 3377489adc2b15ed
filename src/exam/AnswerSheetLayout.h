#pragma once

#include "AnswerRecorder.h"
#include "ExamTypes.h"
#include "PaperScorer.h"

#include <QHash>
#include <QRect>
#include <QString>
#include <QVector>

namespace examora {
class Database;
}

namespace examora::exam {

// The answer sheet: a heading label per section and a button per position, in the sheet's scroll area.
struct SheetLabel {
    QString text;
    QRect geometry;
    bool operator==(const SheetLabel&) const = default;
};

struct SheetButton {
    int position = 0;  // LSID; the button's tag, and its name "Dy_panel<position>"
    QRect geometry;
    bool operator==(const SheetButton&) const = default;
};

struct SheetLayout {
    QVector<SheetLabel> labels;
    QVector<SheetButton> buttons;
};

// Vertical offset of a section's buttons by its button count.
int sheetButtonOffset(int buttons);
// How far the next section starts below this one, by its button count.
int sheetSectionAdvance(int buttons, TitleLevel title);

// Lays out the sheet for the section rows of a title. Sections 3 and 7 get as many buttons as the paper holds
// sub-questions of kind 99 and 88; the others PROBLEM_NO (DeputySenior) or 25 (FullSenior).
SheetLayout layoutAnswerSheet(TitleLevel title, const QVector<SectionRow>& sections, int sharedSubCount,
                              int caseSubCount);

// The same, with the rows and counts read from the bank.
SheetLayout readAnswerSheet(Database& db, TitleLevel title);

QString sheetButtonName(int position);

// The captions (serino) of the exam questions by position.
QHash<int, QString> readSheetCaptions(Database& db);

// The answer state of every exam question by position, for colouring the sheet.
QHash<int, AnswerState> readAnswerStates(Database& db);

}  // namespace examora::exam
