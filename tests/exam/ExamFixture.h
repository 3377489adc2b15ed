#pragma once

#include "store/Database.h"

#include <QString>
#include <QVector>

namespace examora::test {

// A small bank for the mock exam: chapter 1 > 10 > 100 holds every item. Single-choice items have ids from
// 1001, multiple-choice from 2001, stems from 3001 (shared stems first, then case stems), sub-questions from
// 4001; every question has options A to E (A right; C right too for multiple choice and case sub-questions).
void fillExamBank(Database& db, int radio, int check, const QVector<int>& sharedStemSubs,
                  const QVector<int>& caseStemSubs);

// The four section rows of problem_type_config.
void fillExamSections(Database& db);

// Writes an exam table directly: per kind (1, 2, 99, 88) a string of answer states, one character per
// question ('0' open, '1' right, '2' wrong), numbered on in the order given. Question ids are 10000 + position.
void writeExamPaper(Database& db, const QVector<QPair<int, QString>>& parts);

}  // namespace examora::test
