/*
 * Drives the record panel: loadTree fills a tree model from the path nodes of one record kind, a
 * click on a leaf chapter renders its records into the page view, and the page's commands come
 * back through pageCommand. m_pageChapter ties the page to the chapter it was rendered for, and
 * commands, answers and the notes and feedback windows all work on that chapter rather than on the
 * tree's current selection. Commands that need a value from the page read it first through
 * m_reader, in click order, and then run the steps the dispatcher returns. Answers clicked on the
 * page become practice attempts through the AnswerStore and AttemptRecorder.
 */
#include "RecordBrowser.h"

#include "SearchWindow.h"
#include "base/AppFolder.h"
#include "base/ErrorTrace.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PanelTree.h"
#include "base/ui/ShellAccess.h"
#include "base/ui/ZoomMemory.h"
#include "browser/ui/PageReader.h"
#include "browser/ui/PageView.h"
#include "pages/PageCommandDispatcher.h"
#include "pages/PageContract.h"
#include "pages/PageRenderer.h"
#include "records/RecordsLogging.h"
#include "store/RecordStore.h"

#include <QApplication>
#include <QDateTime>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

namespace examora::ui {

namespace {

// Holds each item's index into m_rows.items, so a model index leads back to its TreeNode; it is
// only valid until the next loadTree.
constexpr int kRowRole = Qt::UserRole + 1;

// The message a view shows when its kind has no path node (the error book shows none).
QString emptyViewMessage(int recordKind) {
    // The error book and any other kind fall to the default and get an empty text, which enterView
    // takes as "say nothing".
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

// Parented on whatever window is active when the message is shown, not on the panel.
void systemMessage(const QString& text) {
    showSystemMessage(QApplication::activeWindow(), text, QApplication::applicationName());
}

}  // namespace

// m_attempts gets a lambda that calls m_clock instead of a copy of it, so a later setClock also
// changes the recorder's time source; m_answers and m_clock are declared before m_attempts, so
// both exist when the recorder is built.
RecordBrowser::RecordBrowser(ShellAccess& shell, DataModule& data)
    : QObject(shell.shellWindow()),
      m_shell(shell),
      m_data(data),
      m_tree(makePanelTree(QStringLiteral("dxDBTreeView3"))),
      m_page(new browser::PageView),
      m_model(new QStandardItemModel(this)),
      m_reader(new browser::PageReader(m_page)),
      m_answers(data.db()),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      m_attempts(m_answers, [this] { return m_clock(); }) {
    setObjectName(QStringLiteral("RecordBrowser"));
    m_page->setObjectName(QStringLiteral("wb2"));
    m_page->setContextMenuPolicy(Qt::PreventContextMenu);
    rememberZoom(m_page, QStringLiteral("records"));
    shell.placeRecords(m_tree, m_page);
    m_tree->setModel(m_model);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setMouseTracking(true);  // hot tracking
    // Stays disabled until loadTree finds at least one node.
    m_tree->setEnabled(false);
    m_page->setCommandPrefixes(pages::recordBrowserCommandPrefixes());

    connect(m_tree, &QTreeView::clicked, this, &RecordBrowser::showChapterRecords);
    // The print keys work wherever the focus is in the panel: on the tree or in the page.
    for (QWidget* part : {static_cast<QWidget*>(m_tree), static_cast<QWidget*>(m_page)}) {
        auto* printChosenKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), part);
        printChosenKey->setContext(Qt::WidgetWithChildrenShortcut);
        connect(printChosenKey, &QShortcut::activated, this, &RecordBrowser::printChosen);
        auto* printAllKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), part);
        printAllKey->setContext(Qt::WidgetWithChildrenShortcut);
        connect(printAllKey, &QShortcut::activated, this, &RecordBrowser::printAll);
    }
    // Keeps the data module's record node in step with keyboard moves too; clicks go through
    // showChapterRecords, which selects again.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { selectNode(current); });
    // A page loaded by anyone (a blank page included) ends the page's tie to its chapter; a chapter page sets
    // it again right after.
    connect(m_page, &browser::PageView::pageReplaced, this, [this] { m_pageChapter.reset(); });
    // Each command runs under guarded with the page as parent, so a failing command does not
    // escape the signal.
    connect(m_page, &browser::PageView::pageCommand, this,
            [this](const pages::PageCommand& command) { guarded(lcRecords(), m_page, [&] { pageCommand(command); }); });
}

// The panel code of a record view is the RecordKind it lists.
int RecordBrowser::recordKind() const { return static_cast<int>(m_shell.mainPanel()); }

// Search hits are left out here because enterSearchView reports its own empty result; the error
// book has no message and stays silent.
void RecordBrowser::enterView(int recordKind) {
    const int nodes = loadTree(recordKind);
    const QString message = emptyViewMessage(recordKind);
    if (nodes == 0 && recordKind != SearchHit && !message.isEmpty()) showInfo(message);
}

void RecordBrowser::enterSearchView() {
    // Without a search window the dialog is skipped, but the tree is still reloaded from the
    // search-hit path nodes.
    if (m_search) {
        m_search->setRecordKind(recordKind());
        m_search->exec();
    }
    if (loadTree(SearchHit) == 0) showInfo(emptyViewMessage(SearchHit));
}

int RecordBrowser::loadTree(int recordKind) {
    // A fresh store reads the nodes on each call; the old row indices die with the rebuild, so the
    // module's record node is cleared with them.
    const QVector<TreeNode> rows = RecordStore(m_data.db()).listPathNodes(static_cast<RecordKind>(recordKind));
    m_rows = records::RecordTree::build(rows);
    m_data.currentRecordNode.reset();

    // Painting is held off while the model is cleared and rebuilt, then turned back on once the
    // tree is expanded and enabled.
    m_tree->setUpdatesEnabled(false);
    m_model->clear();
    // Each level's picture, and the selected picture for every node.
    QIcon icons[4];
    const QPixmap selected = m_shell.treeImage(records::kRecordTreeSelectedImage).pixmap(16, 16);
    for (int i = 0; i < 4; ++i) {
        icons[i].addPixmap(m_shell.treeImage(i).pixmap(16, 16), QIcon::Normal);
        icons[i].addPixmap(selected, QIcon::Selected);
    }
    // Named std::function so the lambda can call itself; each item is built depth first and its
    // children are appended in one call.
    std::function<QStandardItem*(int)> make = [&](int i) {
        const records::RecordTreeItem& row = m_rows.items[i];
        auto* item = new QStandardItem(row.node.title);
        item->setEditable(false);
        item->setToolTip(row.node.title);  // node hints
        item->setData(i, kRowRole);
        // recordTreeImage turns the row's depth into the index of one of the four level icons.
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
    // The count here is of all path nodes, parents included, not only of the leaf chapters.
    m_tree->setEnabled(!rows.isEmpty());
    m_tree->setUpdatesEnabled(true);
    return static_cast<int>(rows.size());
}

void RecordBrowser::selectNode(const QModelIndex& index) {
    // An invalid index, such as after the model is cleared, leaves no record node.
    if (!index.isValid()) {
        m_data.currentRecordNode.reset();
        return;
    }
    const int row = index.data(kRowRole).toInt();
    // A row outside m_rows leaves the previous record node in place.
    if (row >= 0 && row < m_rows.items.size()) m_data.currentRecordNode = m_rows.items[row].node;
}

QString RecordBrowser::nodeTitle(const QModelIndex& index) const { return index.data(Qt::DisplayRole).toString(); }

void RecordBrowser::printChosen() {
    const QModelIndex index = m_tree->currentIndex();
    // With no valid selection, or a row from an older tree, printing falls back to every chapter
    // (-1).
    const int row = index.isValid() ? index.data(kRowRole).toInt() : -1;
    if (row < 0 || row >= m_rows.items.size()) {
        printAll();
        return;
    }
    emit printRequested(recordKind(), m_rows.items[row].node.treeId);
}

void RecordBrowser::printAll() { emit printRequested(recordKind(), -1); }

void RecordBrowser::showChapterRecords(const QModelIndex& index) {
    selectNode(index);
    // A parent chapter only updates the selection; the page keeps whatever it was showing.
    if (m_model->hasChildren(index)) return;  // a parent chapter: the page stays
    try {
        // Every way of not having a chapter page throws, so the single catch below logs it and
        // shows the one fixed message.
        if (!index.isValid()) throw std::runtime_error("no chapter");
        const int row = index.data(kRowRole).toInt();
        if (row < 0 || row >= m_rows.items.size()) throw std::runtime_error("no chapter");
        const TreeNode node = m_rows.items[row].node;
        const std::optional<int> itemKind = records::chapterItemKind(node.levelType);
        // A chapter whose levelType maps to no item kind ends up in the catch as well.
        if (!itemKind) throw std::runtime_error("not a number");
        const std::optional<QString> body =
            pages::PageRenderer(m_data.db())
                .recordPage(static_cast<ItemKind>(*itemKind), node.treeId, static_cast<RecordKind>(recordKind()));
        // Neither the page nor m_pageChapter changes in this case.
        if (!body) return;  // a kind without a record list: nothing happens
        m_page->loadQuestionPage(base::appFolder(), *body);
        // Recorded only after the load, and only for the chapter actually rendered.
        m_pageChapter = node;
        // Options answered on the page are recorded like those of practice.
        m_page->runPageScript(pages::recordAnswerListenerScript());
        // The recorder is told of each new chapter page before any of its answers reach judged().
        m_attempts.pageShown();
    } catch (const std::exception& e) {
        // index.row() is the row within its parent, not the kRowRole index into m_rows.
        base::logCaught(lcRecords(), QStringLiteral("record page of row %1").arg(index.row()), e);
        systemMessage(QStringLiteral("无收藏！"));
    }
}

void RecordBrowser::pageCommand(const pages::PageCommand& command) {
    const std::optional<pages::PageAction> action = pages::pageAction(command);
    if (!action) return;
    if (action->kind == pages::PageAction::Kind::RecordAnswer) {
        // Answers are dropped when the command carries no item id or no chapter page is on show.
        if (!action->itemId || !m_pageChapter) return;
        // The verdict and the letters in one reading.
        m_reader->read(pages::readAnswerScript(*action->itemId),
                       [this, id = *action->itemId](const QVariant& result) { recordAnswer(id, result); });
        return;
    }
    // An empty element name means the action needs no page value and is carried out at once.
    const QString element = pages::PageCommandDispatcher::elementToRead(*action);
    if (element.isEmpty()) {
        carryOut(*action, std::nullopt);
        return;
    }
    // In the order of the clicks: a collect reads the caption the one before it set. Carried out from the window's
    // own event loop, not inside the engine's answer: the command may show a message and wait for it.
    m_reader->readValue(element, [this, action = *action](const std::optional<QString>& value) {
        guarded(lcRecords(), m_page, [&] { carryOut(action, value); });
    });
}

void RecordBrowser::carryOut(const pages::PageAction& action, const std::optional<QString>& pageValue) {
    // The page's own chapter: the tree's selection may have moved to a parent since the page was shown.
    std::optional<pages::PageChapter> chapter;
    // For a blank page the chapter stays nullopt and the dispatcher gets none.
    if (m_pageChapter)
        chapter = pages::PageChapter{m_pageChapter->treeId, records::chapterItemKind(m_pageChapter->levelType)};
    RecordStore store(m_data.db());
    pages::PageCommandDispatcher dispatcher(store);
    // nullopt means the dispatcher has nothing to do for this action.
    const std::optional<QVector<pages::PageStep>> steps = dispatcher.handle(action, chapter, pageValue);
    if (!steps) return;
    for (const pages::PageStep& step : *steps) {
        switch (step.kind) {
            case pages::PageStep::Kind::ShowMessage:
                systemMessage(step.text);
                break;
            case pages::PageStep::Kind::SetValue:
                m_page->setElementValue(step.element, step.text);
                break;
            // openWindowFor runs before the signal because the receiver reads Error_Problem_Id and
            // the record node; the receiver returns once the notes window has closed, and only
            // then is the page's notes caption reset from dispatcher.afterNotes.
            case pages::PageStep::Kind::OpenNotes: {
                openWindowFor(step.itemId);
                emit notesRequested(step.itemId);
                const pages::PageStep caption = dispatcher.afterNotes(step.itemId);
                m_page->setElementValue(caption.element, caption.text);
                break;
            }
            // Feedback changes nothing on the page afterwards, so no caption step follows.
            case pages::PageStep::Kind::OpenFeedback:
                openWindowFor(step.itemId);
                emit feedbackRequested(step.itemId);
                break;
        }
    }
}

void RecordBrowser::recordAnswer(std::int64_t itemId, const QVariant& verdictAndLetters) {
    // The script returns a two-entry list, verdict then letters; QVariantList::value gives an
    // empty QVariant for a missing entry, so a short or non-list result yields an empty verdict
    // and is dropped below.
    const QVariantList pair = verdictAndLetters.toList();
    const QString verdict = pair.value(0).toString();
    const bool right = verdict == QLatin1String("right");
    // Only "right" and "error" count; any other verdict, or a blank page, records nothing.
    if (!m_pageChapter || (!right && verdict != QLatin1String("error"))) return;
    const std::optional<int> itemKind = records::chapterItemKind(m_pageChapter->levelType);
    if (!itemKind) return;
    try {
        PracticeAnswer a;
        a.itemId = itemId;
        a.itemKind = *itemKind;
        a.chapterId = m_pageChapter->treeId;
        // questionNumber is inside the try, so a failure here is handled like one in judged().
        a.number = m_answers.questionNumber(*itemKind, itemId);
        // The letters are cut to at most 64 characters.
        a.answer = pair.value(1).toString().left(64);
        a.right = right;
        a.source = AnswerSource::RecordPage;
        m_attempts.judged(a);
    } catch (const std::exception& e) {
        // The page has shown its verdict already; the candidate is told once, the log keeps every failure.
        const QString where = QStringLiteral("recording an answer on the record page of chapter %1")
                                  .arg(m_pageChapter ? m_pageChapter->treeId : 0);
        // The first failure goes to reportFailure on the page and sets the flag; the flag is never
        // cleared, so every later failure is only logged.
        if (m_recordFailureShown) {
            base::logCaught(lcRecords(), where, e);
        } else {
            m_recordFailureShown = true;
            reportFailure(lcRecords(), e, m_page, where);
        }
        return;
    }
    // Emitted only after judged() returned without throwing.
    emit answerRecorded();
}

void RecordBrowser::openWindowFor(std::int64_t levelId) {
    // The question id goes to the shell as a decimal string; the record node becomes the page's
    // own chapter, so the window sees the chapter the page shows even when the tree's selection
    // has moved.
    m_shell.setErrorProblemId(QString::number(levelId));
    if (m_pageChapter) m_data.currentRecordNode = m_pageChapter;
}

}  // namespace examora::ui
