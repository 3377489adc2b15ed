#pragma once

#include <QString>

namespace examora::pages {

// Question text that comes from outside the shipped bank (a spreadsheet, a CSV file, the candidate's own
// questions) as it is stored: content, never code. The formatting a question needs is kept, written as this
// function writes it:
//   b i u sub sup br p, tables (table thead tbody tr th td, with border, cellspacing, cellpadding, colspan and
//   rowspan given as numbers), img whose src is a relative path into the program folder (with alt, width, height);
// every other tag, comment or markup declaration is escaped and shows as the text it is, an attribute that is not
// listed above is dropped, every element is closed within the text (a close tag that matches nothing is dropped),
// and a bare "&" is escaped while character references are kept. Such a text cannot run script, load anything but
// a picture beside the program, or hide what a page shows after it.
//
// Applying it again changes nothing, so text that went through it (an exported bank) reads back the same.
QString safeQuestionHtml(const QString& text);

// Whether a picture reference stays inside the program folder: relative, no scheme, no ".." step.
bool isRelativePicturePath(const QString& src);

}  // namespace examora::pages
