#pragma once

#include "PrintSet.h"

#include <QDate>
#include <QString>

namespace examora::print {

// What the title line of every page says besides the set's name.
struct DocumentHeading {
    QString productTitle;
    QDate date;
    QString programFolder;  // pictures of the bank's texts are found from here, as on the question pages
    QString fontFile;       // the Chinese font the program brings; empty: the system's fonts
};

// The printable document of a set: A4 pages laid out in the page by its own script (each question whole on one
// page where it fits, a title line and the page number on every page), answers under each question or all at
// the end. The script sets the document's title to kPrintReadyTitle followed by the page count when the pages are
// laid out, and to kPrintProgressTitle followed by "done/total" while it works. It is the document's last element,
// opened by kLayoutScriptOpen, a type the engine does not run: the host takes it out and runs it in a world of its
// own, while the page itself runs no script at all, so no text of a question can run or fake the end of layout.
QString printDocument(const PrintSet& set, AnswerPlacement placement, const DocumentHeading& heading);

inline constexpr char kPrintReadyTitle[] = "examora-print-ready:";
inline constexpr char kPrintProgressTitle[] = "examora-print-progress:";
inline constexpr char kLayoutScriptOpen[] = "<script type=\"text/x-examora-layout\">";

// The text of an answer line, for a scored paper with what the candidate gave and the points.
QString answerLine(const PrintQuestion& q);

}  // namespace examora::print
