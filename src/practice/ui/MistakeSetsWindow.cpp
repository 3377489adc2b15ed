/*
 * A top-level window that lists the chapters of two answer sets, the practice mistakes and the
 * mock-exam error book, under one top item each, with each chapter's question count and a total
 * per set. refresh rebuilds both sets from a fresh AnswerStore when the window is shown, when
 * showSet switches the set of a visible window, after an open fails and when an opened practice
 * window is destroyed. Chapter rows carry their tree id, item kind and source in data roles. A
 * double click opens a set practice window from those roles, and the print button emits
 * printRequested for the current row or for its whole set.
 */
#include "MistakeSetsWindow.h"

#include "PracticeWindow.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/WindowFrame.h"
#include "practice/PracticeLogging.h"
#include "store/DataModule.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace examora::ui {

namespace {
// These roles are set only on column 0 of chapter rows; the top items have none, which is how the
// code tells the two kinds of row apart.
constexpr int kTreeRole = Qt::UserRole + 1;
constexpr int kKindRole = Qt::UserRole + 2;
constexpr int kSourceRole = Qt::UserRole + 3;
}  // namespace

MistakeSetsWindow::MistakeSetsWindow(DataModule& data, QWidget* parent) : QWidget(parent, Qt::Window), m_data(data) {
    setObjectName(QStringLiteral("TFrm_MistakeSets"));
    setWindowTitle(QStringLiteral("练习错题"));
    resize(460, 520);
    auto* layout = new QVBoxLayout(
        frameTitledWindow(this, QStringLiteral("pnlMistakeSetsTitle"), QStringLiteral("lblMistakeSetsTitle")));
    m_hint = new QLabel(QStringLiteral("双击章节开始练习。答对的题目从练习错题中移出，模拟考试错题本保持不变。"), this);
    m_hint->setObjectName(QStringLiteral("Lbl_MistakeHint"));
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvMistakeSets"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({QStringLiteral("章节"), QStringLiteral("题数")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    layout->addWidget(m_tree);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* print = new QPushButton(QStringLiteral("打印…"), this);
    print->setObjectName(QStringLiteral("btnPrintSet"));
    print->setToolTip(QStringLiteral("打印或导出所选的错题集或章节（PDF）"));
    print->setAutoDefault(false);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, &MistakeSetsWindow::printCurrent);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { guarded(lcPractice(), [&] { openRow(row); }); });
}

void MistakeSetsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    guarded(lcPractice(), [&] { refresh(); });
}

// m_only limits the list to one set, and nullopt shows both sets under the mistakes title.
void MistakeSetsWindow::showSet(std::optional<AnswerSource> source) {
    m_only = source;
    setWindowTitle(source == AnswerSource::ErrorBook ? QStringLiteral("模拟考试错题本") : QStringLiteral("练习错题"));
    // This is read before show(), because a window that was not yet visible refreshes from
    // showEvent, and refreshing here as well would read the list twice.
    const bool shown = isVisible();
    show();
    raise();
    activateWindow();
    // Shown already: read again for the set now asked for.
    if (shown) guarded(lcPractice(), [&] { refresh(); });
}

// The top item shows the sum of its chapters' counts: chapters of 3 and 5 questions give 8.
void MistakeSetsWindow::fill(QTreeWidgetItem* top, const QVector<SetChapter>& chapters, AnswerSource source) {
    int total = 0;
    for (const SetChapter& c : chapters) {
        auto* row = new QTreeWidgetItem(top, {c.title, QString::number(c.count)});
        row->setData(0, kTreeRole, QVariant::fromValue<qlonglong>(c.treeId));
        row->setData(0, kKindRole, c.itemKind);
        row->setData(0, kSourceRole, static_cast<int>(source));
        total += c.count;
    }
    top->setText(1, QString::number(total));
    top->setExpanded(true);
}

void MistakeSetsWindow::refresh() {
    m_tree->clear();
    AnswerStore answers(m_data.db());
    // The mistakes set is always top item 0 and the error book top item 1, which printCurrent
    // relies on.
    auto* mistakes = new QTreeWidgetItem(m_tree, {QStringLiteral("练习错题")});
    fill(mistakes, answers.mistakeChapters(), AnswerSource::Mistakes);
    auto* errorBook = new QTreeWidgetItem(m_tree, {QStringLiteral("模拟考试错题本")});
    fill(errorBook, answers.errorBookChapters(), AnswerSource::ErrorBook);
    // The other set is hidden rather than left out, so the top item indexes stay fixed.
    mistakes->setHidden(m_only == AnswerSource::ErrorBook);
    errorBook->setHidden(m_only == AnswerSource::Mistakes);
}

void MistakeSetsWindow::printCurrent() {
    QTreeWidgetItem* row = m_tree->currentItem();
    // With no current item, the top item of the set on show is used: item 1 only when the window
    // is limited to the error book.
    if (!row) row = m_tree->topLevelItem(m_only == AnswerSource::ErrorBook ? 1 : 0);
    if (!row) return;
    // A chapter row prints that chapter of its set; a top item prints its whole set, given as tree
    // id -1.
    if (row->data(0, kTreeRole).isValid()) {
        emit printRequested(static_cast<AnswerSource>(row->data(0, kSourceRole).toInt()),
                            row->data(0, kTreeRole).toLongLong());
    } else {
        emit printRequested(m_tree->indexOfTopLevelItem(row) == 1 ? AnswerSource::ErrorBook : AnswerSource::Mistakes,
                            -1);
    }
}

PracticeWindow* MistakeSetsWindow::openRow(QTreeWidgetItem* row) {
    if (!row || !row->data(0, kTreeRole).isValid()) return nullptr;
    // The chapter is rebuilt from the row's shown title and count text and from its data roles.
    const SetChapter chapter{row->data(0, kTreeRole).toLongLong(), row->text(0), row->data(0, kKindRole).toInt(),
                             row->text(1).toInt()};
    const auto source = static_cast<AnswerSource>(row->data(0, kSourceRole).toInt());
    PracticeWindow* window =
        PracticeWindow::openSet(m_data, chapter, source, m_statusSource ? m_statusSource() : QString(), parentWidget());
    // When no window opens, the list is read again so that it shows the sets as they now are.
    if (!window) {
        refresh();
        return nullptr;
    }
    // The list is read again once the practice window is gone, so the counts take in the answers
    // recorded in it.
    connect(window, &QObject::destroyed, this, [this] { guarded(lcPractice(), [&] { refresh(); }); });
    emit practiceWindowOpened(window);
    return window;
}

}  // namespace examora::ui
