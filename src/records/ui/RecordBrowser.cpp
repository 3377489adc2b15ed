#include "RecordBrowser.h"

#include "SearchWindow.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/ShellAccess.h"
#include "base/ui/MessageBox.h"
#include "browser/ui/PageView.h"
#include "pages/PageCommand.h"
#include "pages/PageRenderer.h"
#include "records/RecordsLogging.h"
#include "store/RecordStore.h"
#include "base/AppFolder.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

namespace examora::ui {

namespace {

constexpr int kRowRole = Qt::UserRole + 1;

const QString kCollectCaption = QStringLiteral("收藏本题");
const QString kUncollectCaption = QStringLiteral("取消收藏");

// The message a view shows when its kind has no path node (the error book shows none).
QString emptyViewMessage(int recordKind) {
    switch (recordKind) {
        case Collection:
            return QStringLiteral("当前还没有收藏记录！");
        case Note:
            return QStringLiteral("当前还没有学习笔记！");
        case SearchHit:
            return QStringLiteral("没有查询到符合条件的记录！");
        default:
            return {};
    }
}

void systemMessage(const QString& text) {
    showSystemMessage(QApplication::activeWindow(), text, QApplication::applicationName());
}

}  // namespace

RecordBrowser::RecordBrowser(ShellAccess& shell, DataModule& data)
    : QObject(shell.shellWindow()),
      m_shell(shell),
      m_data(data),
      m_tree(shell.shellWindow()->findChild<QTreeView*>(QStringLiteral("dxDBTreeView3"))),
      m_page(shell.shellWindow()->findChild<browser::PageView*>(QStringLiteral("wb2"))),
      m_model(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("RecordBrowser"));
    Q_ASSERT(m_tree && m_page);
    m_tree->setModel(m_model);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setMouseTracking(true);  // hot tracking
    m_tree->setEnabled(false);
    m_page->setCommandPrefixes(pages::recordCommandPrefixes());

    connect(m_tree, &QTreeView::clicked, this, &RecordBrowser::showChapterRecords);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { selectNode(current); });
    // A page loaded by anyone (a blank page included) ends the page's tie to its chapter; a chapter page sets
    // it again right after.
    connect(m_page, &browser::PageView::pageReplaced, this, [this] {
        m_pageChapter.reset();
        m_collects.clear();  // their page is gone, and the answers to its reads with it
        ++m_pageGeneration;
    });
    // The same chapter page again, in a new render process: only the reads sent to the dead one are lost.
    connect(m_page, &browser::PageView::pageRestarted, this, [this] {
        m_collects.clear();
        ++m_pageGeneration;
    });
    connect(m_page, &browser::PageView::pageCommand, this,
            [this](const pages::PageCommand& command) { guarded(lcRecords(), [&] { pageCommand(command); }); });
}

int RecordBrowser::recordKind() const { return m_shell.mainFunctionType().toInt(); }

void RecordBrowser::enterView(int recordKind) {
    const int nodes = loadTree(recordKind);
    const QString message = emptyViewMessage(recordKind);
    if (nodes == 0 && recordKind != SearchHit && !message.isEmpty()) showInfo(message);
}

void RecordBrowser::enterSearchView() {
    if (m_search) {
        m_search->setRecordKind(recordKind());
        m_search->exec();
    }
    if (loadTree(SearchHit) == 0) showInfo(emptyViewMessage(SearchHit));
}

int RecordBrowser::loadTree(int recordKind) {
    const QVector<TreeNode> rows = RecordStore(m_data.db()).listPathNodes(static_cast<RecordKind>(recordKind));
    m_rows = records::RecordTree::build(rows);
    m_data.currentRecordNode.reset();

    m_tree->setUpdatesEnabled(false);
    m_model->clear();
    // Each level's picture, and the selected picture for every node.
    QIcon icons[4];
    const QPixmap selected = m_shell.treeImage(records::kRecordTreeSelectedImage).pixmap(16, 16);
    for (int i = 0; i < 4; ++i) {
        icons[i].addPixmap(m_shell.treeImage(i).pixmap(16, 16), QIcon::Normal);
        icons[i].addPixmap(selected, QIcon::Selected);
    }
    std::function<QStandardItem*(int)> make = [&](int i) {
        const records::RecordTreeItem& row = m_rows.items[i];
        auto* item = new QStandardItem(row.node.title);
        item->setEditable(false);
        item->setToolTip(row.node.title);  // node hints
        item->setData(i, kRowRole);
        item->setIcon(icons[records::recordTreeImage(row.depth)]);
        QList<QStandardItem*> children;
        children.reserve(row.children.size());
        for (int c : row.children) children << make(c);
        if (!children.isEmpty()) item->appendRows(children);
        return item;
    };
    QList<QStandardItem*> top;
    top.reserve(m_rows.topLevel.size());
    for (int i : m_rows.topLevel) top << make(i);
    if (!top.isEmpty()) m_model->invisibleRootItem()->appendRows(top);
    m_tree->expandAll();
    m_tree->setEnabled(!rows.isEmpty());
    m_tree->setUpdatesEnabled(true);
    return static_cast<int>(rows.size());
}

void RecordBrowser::selectNode(const QModelIndex& index) {
    if (!index.isValid()) {
        m_data.currentRecordNode.reset();
        return;
    }
    const int row = index.data(kRowRole).toInt();
    if (row >= 0 && row < m_rows.items.size()) m_data.currentRecordNode = m_rows.items[row].node;
}

QString RecordBrowser::nodeTitle(const QModelIndex& index) const { return index.data(Qt::DisplayRole).toString(); }

void RecordBrowser::showChapterRecords(const QModelIndex& index) {
    selectNode(index);
    if (m_model->hasChildren(index)) return;  // a parent chapter: the page stays
    try {
        if (!index.isValid()) throw std::runtime_error("no chapter");
        const int row = index.data(kRowRole).toInt();
        if (row < 0 || row >= m_rows.items.size()) throw std::runtime_error("no chapter");
        const TreeNode node = m_rows.items[row].node;
        const std::optional<int> itemKind = records::chapterItemKind(node.levelType);
        if (!itemKind) throw std::runtime_error("not a number");
        const std::optional<QString> body =
            pages::PageRenderer(m_data.db()).recordPage(*itemKind, node.treeId, recordKind());
        if (!body) return;  // a kind without a record list: nothing happens
        m_page->loadQuestionPage(base::appFolder(), *body);
        m_pageChapter = node;
    } catch (const std::exception& e) {
        base::logCaught(lcRecords(), QStringLiteral("record page of row %1").arg(index.row()), e);
        systemMessage(QStringLiteral("无收藏！"));
    }
}

void RecordBrowser::pageCommand(const pages::PageCommand& command) {
    bool ok = false;
    const std::int64_t id = command.argument.toLongLong(&ok);
    if (!ok) return;
    if (command.prefix == QLatin1String("ctfk"))
        collect(id);
    else if (command.prefix == QLatin1String("ctsc"))
        openFeedback(id);
    else if (command.prefix == QLatin1String("note"))
        openNotes(id);
}

void RecordBrowser::collect(std::int64_t levelId) {
    // The page's own chapter: the tree's selection may have moved to a parent since the page was shown.
    if (!m_pageChapter) return;
    // One collect command at a time, in the order of the clicks: each reads the caption the one before set.
    m_collects.enqueue(levelId);
    if (m_collects.size() == 1) readNextCaption();
}

void RecordBrowser::readNextCaption() {
    if (m_collects.isEmpty()) return;
    const std::int64_t levelId = m_collects.head();
    // Read without waiting here: the caption arrives once the engine has wound up the command's navigation.
    m_page->runPageScript(QStringLiteral("(function(){var e=document.getElementById('scbt_%1');return e===null?null:"
                                         "e.getAttribute('value');})()")
                              .arg(levelId),
                          [this, levelId](const QVariant& caption) {
                              // Carried out from the window's own event loop, not inside the engine's answer: the
                              // command may show a message and wait for it.
                              QTimer::singleShot(0, this, [this, levelId, caption, generation = m_pageGeneration] {
                                  if (generation != m_pageGeneration) return;  // another page since
                                  guarded(lcRecords(), [&] {
                                      if (!caption.isNull() && caption.isValid())
                                          toggleCollection(levelId, caption.toString());
                                  });
                                  if (!m_collects.isEmpty()) m_collects.dequeue();
                                  readNextCaption();
                              });
                          });
}

void RecordBrowser::toggleCollection(std::int64_t levelId, const QString& caption) {
    if (!m_pageChapter) return;
    const TreeNode chapter = *m_pageChapter;
    const QString button = QStringLiteral("scbt_") + QString::number(levelId);
    RecordStore store(m_data.db());
    if (caption == kCollectCaption) {
        const std::optional<int> itemKind = records::chapterItemKind(chapter.levelType);
        if (!itemKind) return;
        store.addCollection(levelId, *itemKind, chapter.treeId);
        m_page->setElementValue(button, kUncollectCaption);
        systemMessage(QStringLiteral("收藏成功"));
    } else {
        store.removeCollection(levelId, chapter.treeId);
        systemMessage(QStringLiteral("取消收藏成功！"));
        m_page->setElementValue(button, kCollectCaption);
    }
}

void RecordBrowser::openNotes(std::int64_t levelId) {
    m_shell.setErrorProblemId(QString::number(levelId));
    if (m_pageChapter) m_data.currentRecordNode = m_pageChapter;
    emit notesRequested(levelId);
    const bool hasNote = RecordStore(m_data.db()).countRecords(Note, levelId) != 0;
    m_page->setElementValue(QStringLiteral("notes_") + QString::number(levelId),
                            hasNote ? QStringLiteral("查看笔记") : QStringLiteral("添加笔记"));
}

void RecordBrowser::openFeedback(std::int64_t levelId) {
    m_shell.setErrorProblemId(QString::number(levelId));
    if (m_pageChapter) m_data.currentRecordNode = m_pageChapter;
    emit feedbackRequested(levelId);
}

}  // namespace examora::ui
