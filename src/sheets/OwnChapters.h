#pragma once

#include "BankModel.h"
#include "SheetTemplate.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

namespace examora {
class Database;
}

namespace examora::sheets {

// A chapter group of the candidate's own: one imported spreadsheet, a node under the root "自编题目" of the
// practice tree whose chapters hold its questions.
struct OwnGroup {
    std::int64_t treeId = 0;
    QString title;
    int chapters = 0;
    int questions = 0;
};

QString ownRootTitle();  // 自编题目

// The question types and their configuration of the open bank, for reading a spreadsheet into its questions
// (the template's defaults when the bank has none).
BankModel bankSettings(Database& db);

// Reads a candidate's workbook into questions of the open bank's types: settings sheets the workbook may carry
// (product, question types, mock exam, outline) are not the candidate's to change and are left unread.
SheetImport readOwnWorkbook(Database& db, Workbook book);
// The same against settings read from the bank before (bankSettings): uses no connection, so it may run on any
// thread.
SheetImport readOwnWorkbook(const BankModel& settings, Workbook book);

// Adds every chapter of `model` that has questions as a chapter of a new group titled `title`, under the root
// "自编题目" (made when missing, after the other roots). Ids are taken from kOwnIdFirst up and every row is listed
// in tbl_own_content, so the group survives an update of the shipped bank. One transaction; throws DbError.
// `progress` is told after each chapter written (chapters written, chapters in all).
OwnGroup addOwnGroup(Database& db, const BankModel& model, const QString& title,
                     const std::function<void(int done, int total)>& progress = {});

// Keeps the texts of the candidate's own questions as content (pages::safeQuestionHtml), for groups imported before
// the import did so: one transaction, with the fingerprints and search index made again when a text changed.
// Returns how many texts changed; a second call changes none.
int sanitiseOwnTexts(Database& db);

// The candidate's groups, in the order they were added.
QVector<OwnGroup> ownGroups(Database& db);

// Removes a group with its chapters, items and options (the root too once no group is left). The study records
// on its questions stay where they are, like those of a question that left the shipped bank. Returns false when
// `groupTreeId` is no group of the candidate's own.
bool removeOwnGroup(Database& db, std::int64_t groupTreeId);

}  // namespace examora::sheets
