#pragma once

#include "BankModel.h"

#include <QStringList>

namespace examora::banktool {

// Reads the human-readable bank source (see bank/README.md). `source` is a file or a folder whose *.txt files
// are read in name order. Throws SourceError naming the file and line.
BankModel readSource(const QString& source);

// Gives every question and stem that the source gave no id= an id of its own: above every id written in the
// source and above @lastid, in the order written. Returns the highest id of the bank. An id written twice is
// refused.
std::int64_t assignItemIds(BankModel& model);

// Whether every question and stem has the id written in its source (or sheet): its bank then states stable ids.
bool everyItemHasId(const BankModel& model);

// Refuses a model in which a question or stem has no id=: a bank built from it could not keep its questions' ids
// from one release to the next. Throws SourceError naming the file and line of each (the first twenty).
void requireItemIds(const BankModel& model);

// Writes id= into every @q, @stem and @sub line of the source that has none, and @lastid into the file that holds
// @kemu (or the first file), so that a later edit keeps every question's id. Returns how many ids it wrote.
int numberSource(const QString& source);

// Parses one file's text; `fileName` only names it in messages.
void parseSource(BankModel& model, const QString& text, const QString& fileName);

}  // namespace examora::banktool
