#pragma once

#include "store/BankCodes.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace examora {
class Database;
}

namespace examora::pages {

// Which questions of a chapter a page shows: every one, or only those of a set (the mistakes to practise again).
class QuestionFilter {
public:
    QuestionFilter() = default;
    explicit QuestionFilter(QSet<std::int64_t> itemIds) : m_ids(std::move(itemIds)) {}

    bool wants(std::int64_t itemId) const { return !m_ids || m_ids->contains(itemId); }
    // A set page: a stem or section title goes on it only above questions of the set.
    bool isSet() const { return m_ids.has_value(); }

private:
    std::optional<QSet<std::int64_t>> m_ids;
};

// The renderers of the question pages: each reads the bank afresh and returns the page body, which the window
// hands to its view (LoadQuestionPage). Each is named after the ItemKind it renders; an empty optional means "not
// a kind this renderer has a page for": the view keeps its page. A failing statement throws DbError and no page
// is produced.
//
// Open cases, settled here: a chapter without items gives an empty body (a blank page with the frame); a
// configuration without a title row gives no title; a choice item without a correct option gets an answer block
// with no letters, and the page scripts never judge an empty choice right.
class PageRenderer final {
public:
    explicit PageRenderer(Database& db) : m_db(db) {}
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // The page the practice window shows for a chapter of this kind (none for a kind without a page).
    std::optional<QString> practicePage(ItemKind kind, std::int64_t treeId);
    // The practice page of a set of the chapter's questions: the chapter's page with only the judged questions
    // whose ids are in `itemIds`, each stem shown above those of its members that are in the set, and a section
    // title above the first question shown and wherever the exercise page changes section. Questions that are
    // never judged (subjective, exercise matching) are left out. Empty body when none of the ids is in the chapter.
    std::optional<QString> practiceSetPage(ItemKind kind, std::int64_t treeId, const QSet<std::int64_t>& itemIds);
    // The page the record browser's view `recordKind` shows for a chapter of this kind.
    std::optional<QString> recordPage(ItemKind kind, std::int64_t treeId, RecordKind recordKind);

    // Single_Multi_Problem: a single-choice or multiple-choice chapter (none for another kind).
    std::optional<QString> choicePage(ItemKind kind, std::int64_t treeId, const QuestionFilter& filter = {});
    // CaseAnalyse: shared-stem groups, each stem above its members.
    QString sharedStemPage(std::int64_t treeId, const QuestionFilter& filter = {});
    // B_Radio: matching groups, each stem with its answer letters above its members.
    QString matchingPage(std::int64_t treeId, const QuestionFilter& filter = {});
    // Subjective: every question with its answer field (never judged, so never on a set page).
    QString subjectivePage(std::int64_t treeId);
    // ExercisePage: a mixed exercise chapter, every row by its own form.
    QString exercisePage(std::int64_t treeId, const QuestionFilter& filter = {});

    // RecordChoicePage: the chapter's choice items that carry a record of kind `recordKind`, once per record (none
    // for a kind other than single or multiple choice).
    std::optional<QString> choiceRecordPage(ItemKind kind, std::int64_t treeId, RecordKind recordKind);
    // RecordSubQuestionPage: one box per record made on a shared-stem member, under its stem's text.
    QString sharedStemMemberRecordPage(std::int64_t treeId, RecordKind recordKind);
    // RecordStemPage: one group per record made on a shared-stem stem, with all its members.
    QString sharedStemGroupRecordPage(std::int64_t treeId, RecordKind recordKind);
    // The exercise chapter's records of kind `recordKind`: a choice row in its box, a group member under its stem's
    // text, a stem with all its members.
    QString exerciseRecordPage(std::int64_t treeId, RecordKind recordKind);

private:
    Database& m_db;
};

}  // namespace examora::pages
