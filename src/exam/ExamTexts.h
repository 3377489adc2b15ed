#pragma once

#include "ExamTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace examora::exam {

// The fixed texts of the mock exam's windows and what the score grid shows.

// The candidate card's eleven particulars, top to bottom (a sample candidate; they never change).
QStringList candidateCardLabels();

// The six particulars of the exam window's header.
QStringList examHeaderLabels();

// The two messages shown, one after the other, when an exam starts: the paper's sections, then the first
// section's instructions.
QStringList examStartMessages(TitleLevel title);

// Column headings of the score grid, in the order of TBL_KNOWLEDGE_SCORE's columns; the first is hidden.
QStringList scoreHeadings();

// A score cell as the grid shows it: ACCURACY (column 6) as a whole percentage ("0%": 85 shows as 85%),
// the other numbers in their shortest decimal form, the title as it is.
QString scoreCellText(int column, const QVariant& value);

}  // namespace examora::exam
