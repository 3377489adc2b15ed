#pragma once

#include "ExamTypes.h"

#include <QtGlobal>

namespace examora {
class Database;
}

namespace examora::exam {

// Draws a random paper for a title into ICOM_Person_Machine (stems and questions) and
// ICOM_Person_Machine_Answer (their options). Positions (LSID) of the exam questions run 1..N without a gap,
// in section order; a stem carries its own number, which only prefixes its sub-questions' captions.
class PaperAssembler final {
public:
    explicit PaperAssembler(Database& db) : m_db(db) {}

    // Clears both exam tables and draws a new paper; returns SubQuestionCountS, the number of shared-stem
    // sub-questions drawn (0 for FullSenior). A source with fewer rows than its section asks for yields a
    // shorter section, and the following sections are numbered on from the last number given.
    int assemblePaper(TitleLevel title);

    // Draws `count` rows of exam kind 1, 2, 3 or 7, numbers them n+1 onward and copies their options.
    // Returns the last number given (n when nothing was drawn).
    int drawItems(int kind, int count, int n);

    // For every stem of `stemKind` (3 or 7) in the exam table, in drawn order, copies all its sub-questions as
    // rows of `subKind` (99 or 88) numbered n+1 onward. Returns the last number given.
    int drawSubQuestions(int stemKind, int subKind, int n);

private:
    Database& m_db;
};

}  // namespace examora::exam
