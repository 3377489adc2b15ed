#pragma once

#include "pages/PageCommandDispatcher.h"
#include "records/RecordTree.h"
#include "records/ui/SearchWindow.h"
#include "store/AnswerStore.h"
#include "store/AttemptRecorder.h"
#include "store/DataModule.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <utility>

class QDialog;
class QModelIndex;
class QStandardItemModel;
class QTreeView;

namespace examora::browser {
class PageReader;
class PageView;
}  // namespace examora::browser

namespace examora::ui {

class ShellAccess;

// The record browser of the main window's panel rzpnlCommon: the chapter paths of one record kind in the tree
// dxDBTreeView3, the records of the clicked chapter in the page view wb2, and the page's collect, notes and
// feedback commands. The view in force is the main window's main_function_type ("1" to "4"). It builds the tree and
// the page view and hands them to the shell, which lays them out.
class RecordBrowser final : public QObject {
    Q_OBJECT
public:
    RecordBrowser(ShellAccess& shell, DataModule& data);

    QTreeView* tree() const { return m_tree; }
    browser::PageView* page() const { return m_page; }
    // The search window the search-hits entry opens modally.
    void setSearchWindow(SearchWindow* window) { m_search = window; }

    // The entries, after the main window has switched to the panel.
    void enterView(int recordKind);
    void enterSearchView();

    // Reloads the tree with the path nodes of a kind; enabled only when it holds a node. Returns the node count.
    int loadTree(int recordKind);
    // The tree's click: the records of a chapter into the page.
    void showChapterRecords(const QModelIndex& index);
    // The commands of a record page.
    void pageCommand(const pages::PageCommand& command);
    // The clock of the answers recorded from record pages (tests set their own).
    void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

    // The chapter the page on show belongs to (the chapter clicked for it); none for a blank page.
    std::optional<TreeNode> pageChapter() const { return m_pageChapter; }
    QString nodeTitle(const QModelIndex& index) const;
    // Ctrl+P on the record panel: the records of the chosen node (every chapter when none is chosen) on paper;
    // Ctrl+Shift+P: those of every chapter.
    void printChosen();
    void printAll();

signals:
    // The notes and feedback windows for a question of the page: the receiver shows its window modally and
    // returns when it has closed (Error_Problem_Id and the data module's record node are set before).
    void notesRequested(std::int64_t levelId);
    void feedbackRequested(std::int64_t levelId);
    // An answer given on a record page has been recorded in the practice tables.
    void answerRecorded();
    // The records of a kind on paper: those of the chapters below `nodeId`, or of every chapter when it is -1.
    void printRequested(int recordKind, std::int64_t nodeId);

private:
    void carryOut(const pages::PageAction& action, const std::optional<QString>& pageValue);
    // An option clicked on a record page: recorded as an attempt of the page's chapter, like practice answers.
    void recordAnswer(std::int64_t itemId, const QVariant& verdictAndLetters);
    // Error_Problem_Id and the data module's record node for the notes or feedback window of a question.
    void openWindowFor(std::int64_t levelId);
    void selectNode(const QModelIndex& index);
    int recordKind() const;

    ShellAccess& m_shell;
    DataModule& m_data;
    QTreeView* m_tree;
    browser::PageView* m_page;
    QStandardItemModel* m_model;
    QPointer<SearchWindow> m_search;
    records::RecordTree m_rows;
    std::optional<TreeNode> m_pageChapter;
    // The page's reads, one at a time in the order of the clicks; dropped with the page they were sent to.
    browser::PageReader* m_reader;
    AnswerStore m_answers;
    std::function<std::int64_t()> m_clock;
    AttemptRecorder m_attempts;
    bool m_recordFailureShown = false;
};

}  // namespace examora::ui
