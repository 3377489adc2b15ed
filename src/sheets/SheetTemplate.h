#pragma once

#include "BankModel.h"
#include "SheetFile.h"

namespace examora::sheets {

// The question bank template: a workbook whose sheet "题目" holds one question a row (a sub-question of a shared
// stem a row too, its group number and shared stem repeated on each row of the group), with sheets for the
// chapter tree, the settings, the question types, the mock exam and the outline beside it. A sheet in the common
// layout (题型, 题干, 选项A–H, 正确答案, 解析, 章节, 难度) is read as it is; the other sheets are optional.

// What a question row is, as its 题型 cell says.
enum class RowKind { Single, Multiple, SharedStem, Matching, Case, Subjective };

// A cell that cannot be read: sheet name, 1-based row, 0-based column (-1 for the whole row) and a Chinese reason.
struct SheetProblem {
    QString sheet;
    int row = 0;
    int column = -1;
    QString reason;
    QString text() const;  // 工作表“题目” 第 12 行 F 列：…
};

struct SheetImport {
    BankModel model;
    QVector<SheetProblem> problems;
    int questionRows = 0;  // rows read as questions (good or bad)
    int badRows = 0;       // rows with at least one problem, left out of the model
};

struct SheetImportOptions {
    QString defaultTitle;                 // product title when the workbook gives none
    const BankModel* settings = nullptr;  // settings to use when the workbook has none (the sample's otherwise)
};

// The sheet of a workbook that holds the questions: the one named "题目", else the first other than the settings
// sheets with a heading row that has a "题干" column (searched in its first 10 rows). -1 when there is none.
struct QuestionSheet {
    int sheet = -1;
    int headerRow = -1;  // 0-based
};
QuestionSheet findQuestionSheet(const Workbook& book);

// Reads a workbook into a bank model. Every problem is listed; the model holds the good rows only.
SheetImport importWorkbook(const Workbook& book, const SheetImportOptions& options = {});

// The whole bank in the template. Throws SourceError for what the template cannot hold (more than 12 options).
Workbook exportWorkbook(const BankModel& model);

// Column layout of the sheets exportWorkbook writes (number columns, widths).
QVector<SheetLayout> templateLayouts();

// The settings a workbook without its own gets: the question types, their configuration and the mock exam.
BankModel defaultSettings();

}  // namespace examora::sheets
