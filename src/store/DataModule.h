#pragma once

#include "Database.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <optional>

namespace examora {

// A node of the exam outline (ICOM_OUTLINE_TABLE); the keys are real numbers as stored.
struct OutlineNode {
    double id = 0;
    double parentId = 0;
    double subjectId = 0;
    QString title;
};

// A node of the chapter tree (ICOM_QUESTION_TREE_TABLE, COLLECT_TREE).
struct TreeNode {
    std::int64_t treeId = 0;
    std::int64_t parentId = -1;
    QString title;
    QVariant levelType;  // as stored: a number, or empty for a node without items
    std::int64_t orderNumber = 0;
    QVariant subjectId;
};

// A line of the chapter list (tbl_temp_threetree).
struct ChapterRow {
    std::int64_t treeId = 0;
    QString title;
    int levelType = 0;
    int problemCount = 0;
    QString chapters;
    std::int64_t orderNumber = 0;
};

// The one place that reaches the question bank: the single connection, opened from the application folder,
// the rows that the start-up queries load, and the shared "current rows" that several windows read.
class DataModule final {
public:
    explicit DataModule(const QString& appFolder);
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;
    ~DataModule();

    // The bank file of an application folder (with its trailing separator).
    static QString bankPathFor(const QString& appFolder);

    // Opens the bank and runs the start-up queries. Throws DbError; the connection then stays closed and
    // every later statement fails with a clear error.
    void create();
    // Closes the connection (before the file is replaced) and opens it again afterwards. reopen() is for the
    // same bank (the shared current rows stay); reopenReplaced() for a file that now holds another bank (a
    // restore): nothing chosen in the old bank is kept.
    void close();
    void reopen();
    void reopenReplaced();

    bool isOpen() const { return m_db.isOpen(); }
    QString bankPath() const { return m_bankPath; }
    Database& db() { return m_db; }

    // Start-up queries.
    const QVector<OutlineNode>& outline() const { return m_outline; }
    const QVector<TreeNode>& practiceTree() const { return m_practiceTree; }
    // Reads the practice tree again (a chapter group was added or removed); the current node is kept when it
    // is still there.
    void reloadPracticeTree();

    // Lookups shared by several windows.
    int chapterQuestionCount(std::int64_t treeId, int itemKind);
    QString sectionTitle(std::int64_t configId);
    std::int64_t questionTotal();

    // Current outline node and its text (the first text row of the node; empty when it has none).
    void selectOutlineNode(std::optional<double> outlineId);
    std::optional<double> currentOutlineId() const { return m_currentOutlineId; }
    QString currentOutlineText() const { return m_currentOutlineText; }

    // Shared current rows: the node selected in the practice tree, the chapter selected in the chapter list
    // (a new practice window takes it), the node selected in the record tree.
    std::optional<TreeNode> currentPracticeNode;
    std::optional<ChapterRow> currentChapter;
    std::optional<TreeNode> currentRecordNode;

private:
    void runStartupQueries();
    void readPracticeTree();
    QString loadOutlineText(double outlineId);

    QString m_bankPath;
    Database m_db;
    QVector<OutlineNode> m_outline;
    QVector<TreeNode> m_practiceTree;
    std::optional<double> m_currentOutlineId;
    QString m_currentOutlineText;
};

}  // namespace examora
