#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace examora {
class Database;
}

namespace examora::pages {

// The renderers of the question pages: each reads the bank afresh and returns the page body, which the window
// hands to its view (LoadQuestionPage). An empty optional means "not this renderer's kind": the view keeps its
// page. A failing statement throws DbError and no page is produced.
//
// Open cases, settled here: a chapter without items gives an empty body (a blank page with the frame); a
// configuration without a title row gives no title; a choice item without a correct option gets an answer block
// with no letters, and the page scripts never judge an empty choice right.
class PageRenderer final {
public:
    explicit PageRenderer(Database& db) : m_db(db) {}
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // Single_Multi_Problem: single-choice (1) or multiple-choice (2) chapter for the practice window.
    std::optional<QString> singleMultiProblem(int itemKind, std::int64_t treeId);
    // RecordChoicePage: the chapter's choice items that carry a record of kind `recordKind`, once per record.
    std::optional<QString> recordChoicePage(int itemKind, std::int64_t treeId, int recordKind);
    // CaseAnalyse: shared-stem groups (3).
    std::optional<QString> caseAnalyse(int itemKind, std::int64_t treeId);
    // B_Radio: matching groups (8).
    std::optional<QString> bRadio(int itemKind, std::int64_t treeId);
    // RecordSubQuestionPage: one box per record made on a shared-stem sub-question, under its stem's text.
    std::optional<QString> recordSubQuestionPage(int itemKind, std::int64_t treeId, int recordKind);
    // RecordStemPage: one group per record made on a shared-stem stem, with all its sub-questions.
    std::optional<QString> recordStemPage(int itemKind, std::int64_t treeId, int recordKind);
    // Subjective: subjective chapter (6).
    std::optional<QString> subjective(int itemKind, std::int64_t treeId);
    // ExercisePage: a mixed exercise chapter (4), every row by its own form.
    QString exercisePage(std::int64_t treeId);
    // The record browser's list of an exercise chapter's records of kind `recordKind`.
    QString recordExercisePage(std::int64_t treeId, int recordKind);

    // The page the practice window shows for a chapter of this ItemKind (none for a kind without a renderer).
    std::optional<QString> practicePage(int itemKind, std::int64_t treeId);
    // The practice page of a set of the chapter's questions (the mistakes to practise again): the chapter's page
    // with only the judged questions whose ids are in `itemIds`, each stem shown above those of its members that
    // are in the set, and a section title above the first question shown and wherever the exercise page changes
    // section. Questions that are never judged (subjective, exercise matching) are left out. Empty body when
    // none of the ids is in the chapter.
    std::optional<QString> practiceSetPage(int itemKind, std::int64_t treeId, const QSet<std::int64_t>& itemIds);
    // The page the record browser's view `recordKind` shows for a chapter of this ItemKind.
    std::optional<QString> recordPage(int itemKind, std::int64_t treeId, int recordKind);

private:
    Database& m_db;
    const QSet<std::int64_t>* m_only = nullptr;  // while a set page is built
};

}  // namespace examora::pages
