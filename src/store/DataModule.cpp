/*
 * Owns the one bank connection and the rows loaded at start-up. create() opens the bank, makes the
 * program's own tables present, and then reads the exam outline, the first outline node's text and
 * the top two levels of the practice tree. close, reopen and reopenReplaced cycle the connection
 * around a replacement of the file; only reopenReplaced clears the shared current rows. Chapter
 * counts, section titles and question totals are passed on to the bank lookup functions with this
 * connection.
 */
#include "DataModule.h"

#include "BankLookups.h"
#include "BankSchema.h"
#include "OwnTables.h"
#include "StoreLogging.h"

#include <QDir>

#include <algorithm>

namespace examora {

DataModule::DataModule(const QString& appFolder) : m_bankPath(bankPathFor(appFolder)) {}

DataModule::~DataModule() { close(); }

QString DataModule::bankPathFor(const QString& appFolder) {
    QString folder = QDir::fromNativeSeparators(appFolder);
    // Example: "C:\App" becomes "C:/App/", giving "C:/App/data/Ql_Data.db3". A folder that already
    // ends in '/' gets no second one.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QStringLiteral("data/Ql_Data.db3");
}

void DataModule::create() {
    // runStartupQueries appends to m_outline without clearing it, so this clear keeps a reopen
    // from doubling the outline. It also leaves no rows of the old bank behind when openBank
    // throws.
    m_outline.clear();
    m_practiceTree.clear();
    // openBank throws when it fails. The own-tables step and the start-up queries then never run,
    // and the connection stays closed.
    openBank(m_db, m_bankPath);
    try {
        ensureOwnTables(m_db);
    } catch (const DbError& e) {
        // A bank on a medium that cannot be written still opens for reading; the features that need the
        // tables report it when they write.
        qCWarning(lcStore).noquote() << "own tables not created:" << e.message();
    }
    qCInfo(lcStore).noquote() << "opened bank" << QDir::toNativeSeparators(m_bankPath);
    runStartupQueries();
}

void DataModule::close() { m_db.close(); }

void DataModule::reopen() {
    close();
    create();
}

void DataModule::reopenReplaced() {
    close();
    // These rows hold ids from the old bank, so they are dropped before create(), which picks the
    // new bank's first practice node.
    currentPracticeNode.reset();
    currentChapter.reset();
    currentRecordNode.reset();
    create();
}

void DataModule::runStartupQueries() {
    {
        Statement st = m_db.prepare(QStringLiteral("select * from ICOM_OUTLINE_TABLE"));
        // Each column position is found once, by name, so every row is read by index rather than
        // by a name search on each row.
        const int id = st.columnIndex(u"OUTLINE_ID"), parent = st.columnIndex(u"ICO_OUTLINE_ID"),
                  subject = st.columnIndex(u"SUBJECT_ID"), title = st.columnIndex(u"OUTLINE_TITLE");
        while (st.next()) {
            // The outline title is a text of at most 100 characters.
            m_outline.push_back({st.real(id), st.real(parent), st.real(subject), st.text(title).left(100)});
        }
    }
    // The first outline row becomes the current node, and its text is loaded at once; an empty
    // outline clears both the id and the text.
    selectOutlineNode(m_outline.isEmpty() ? std::nullopt : std::optional<double>(m_outline.first().id));
    readPracticeTree();
    currentPracticeNode.reset();
    // Replaces any earlier choice with the first node in ORDERNUMBER order.
    if (!m_practiceTree.isEmpty()) currentPracticeNode = m_practiceTree.first();
}

void DataModule::readPracticeTree() {
    m_practiceTree.clear();
    // Takes the roots (ico_tree_id = -1) and their direct children, so two levels only. It sorts
    // the union by ORDERNUMBER alone, so roots and children interleave by that number, and union
    // drops duplicate rows.
    Statement st = m_db.prepare(
        QStringLiteral("select * from (select * from ICOM_QUESTION_TREE_TABLE where ico_tree_id =-1\r\nunion\r\n"
                       "select * from ICOM_QUESTION_TREE_TABLE where ico_tree_id in (select tree_id from "
                       "ICOM_QUESTION_TREE_TABLE where ico_tree_id =-1)) order by ORDERNUMBER"));
    while (st.next()) {
        m_practiceTree.push_back({st.int64(u"TREE_ID"), st.int64(u"ICO_TREE_ID"), st.text(u"TREE_TITLE"),
                                  st.value(u"LEVEL_TYPE"), st.int64(u"ORDERNUMBER"), st.value(u"SUBJECT_ID")});
    }
}

void DataModule::reloadPracticeTree() {
    readPracticeTree();
    // The kept node is matched by treeId only. It is not replaced by the reread copy, so a title
    // changed in the bank stays old in currentPracticeNode.
    if (currentPracticeNode && std::none_of(m_practiceTree.begin(), m_practiceTree.end(), [this](const TreeNode& n) {
            return n.treeId == currentPracticeNode->treeId;
        }))
        currentPracticeNode.reset();
}

QString DataModule::loadOutlineText(double outlineId) {
    Statement st = m_db.prepare(QStringLiteral("select * from ICOM_OUTLINE_VALUE_TABLE where OUTLINE_ID=? limit 1"));
    st.bind(1, outlineId);
    // Only the first matching row is read; an id with no row gives empty text.
    return st.next() ? st.text(u"OUTLINE_VALUE_STR") : QString();
}

void DataModule::selectOutlineNode(std::optional<double> outlineId) {
    m_currentOutlineId = outlineId;
    m_currentOutlineText = outlineId ? loadOutlineText(*outlineId) : QString();
}

int DataModule::chapterQuestionCount(std::int64_t treeId, int itemKind) {
    return countChapterQuestions(m_db, treeId, itemKind);
}

QString DataModule::sectionTitle(std::int64_t configId) { return readSectionTitle(m_db, configId); }

std::int64_t DataModule::questionTotal() { return countBankQuestions(m_db); }

}  // namespace examora
