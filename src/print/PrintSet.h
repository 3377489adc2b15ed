#pragma once

#include <QString>
#include <QVector>

namespace examora::print {

// A question set as it goes on paper: the bank's texts (HTML) as they are, the candidate's own texts (notes,
// answers) as plain text.

struct PrintOption {
    QString letter;
    QString text;  // HTML
};

enum class QuestionForm { Choice, Matching, Subjective };

struct PrintQuestion {
    QString number;  // as shown: "12", or "31.2" on a paper
    QString text;    // HTML
    QuestionForm form = QuestionForm::Choice;
    QVector<PrintOption> options;
    QString answer;   // the right letters; empty for a subjective question
    QString explain;  // HTML; empty when there is none to show
    QString note;     // the candidate's note, plain text with its line breaks

    // A scored paper: what the candidate answered and the points.
    bool scored = false;
    QString userAnswer;
    bool right = false;
    double points = 0;  // what the question is worth
};

// One block on paper: a plain question, or a stem (shared stem, case, matching list, subjective material) with
// its questions. A question is never printed apart from its stem.
struct PrintGroup {
    QString chapter;       // printed above the group when a set of several chapters enters a new one
    QString sectionTitle;  // printed above the group when it opens a section
    QString stem;          // HTML; empty for a plain question
    QVector<PrintQuestion> questions;
};

struct PrintSet {
    QString name;  // what the title line calls the set: a chapter, "错题本", "模拟考试试卷"
    QVector<PrintGroup> groups;
    QString summary;  // a line under the title (a paper's score); may be empty

    int questionCount() const {
        int n = 0;
        for (const PrintGroup& g : groups) n += static_cast<int>(g.questions.size());
        return n;
    }
    bool isEmpty() const { return questionCount() == 0; }
};

enum class AnswerPlacement { Inline, AtEnd };

}  // namespace examora::print
