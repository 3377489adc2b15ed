/*
 * Shows today's due review questions grouped by chapter in a tree, and turns a double click or the
 * print button into signals carrying chapter and question ids. Each row keeps its tree id, item
 * kind and due item ids in custom data roles on column 0, which openRow() and printDue() read back
 * instead of querying again. refresh() rebuilds the tree from reviewChapters() using the injected
 * clock, and runs on every show and whenever present() is called on a window that is already
 * visible. Button and double-click handlers run through guarded.
 */
#include "ReviewTodayWindow.h"

#include "base/ui/ErrorReport.h"
#include "base/ui/WindowFrame.h"
#include "coach/CoachLogging.h"
#include "coach/CoachSettings.h"
#include "coach/ReviewQueue.h"
#include "store/DataModule.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace examora::ui {

namespace {
// Data roles on column 0 of each chapter row, offset from Qt::UserRole so they cannot collide with
// the roles Qt itself uses.
constexpr int kTreeRole = Qt::UserRole + 1;
constexpr int kKindRole = Qt::UserRole + 2;
constexpr int kItemsRole = Qt::UserRole + 3;
}  // namespace

ReviewTodayWindow::ReviewTodayWindow(DataModule& data, QWidget* parent) : QWidget(parent, Qt::Window), m_data(data) {
    setObjectName(QStringLiteral("TFrm_ReviewToday"));
    setWindowTitle(QStringLiteral("今日复习"));
    resize(520, 520);
    // The default clock; setClock() replaces it and falls back to this one when given an empty
    // function.
    m_clock = [] { return QDateTime::currentDateTime(); };
    auto* layout = new QVBoxLayout(
        frameTitledWindow(this, QStringLiteral("pnlReviewTodayTitle"), QStringLiteral("lblReviewTodayTitle")));
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("Lbl_ReviewHint"));
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvReviewToday"));
    m_tree->setRootIsDecorated(false);
    m_tree->setHeaderLabels({QStringLiteral("章节"), QStringLiteral("题数"), QStringLiteral("最低回忆概率")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    layout->addWidget(m_tree);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* print = new QPushButton(QStringLiteral("打印…"), this);
    print->setObjectName(QStringLiteral("btnPrintReview"));
    print->setToolTip(QStringLiteral("打印或导出所选章节今天要复习的题目（PDF）；未选章节时为全部章节"));
    print->setAutoDefault(false);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, [this] { guarded(lcCoach(), this, [&] { printDue(); }); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { guarded(lcCoach(), this, [&] { openRow(row); }); });
}

void ReviewTodayWindow::setClock(std::function<QDateTime()> clock) {
    m_clock = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
}

void ReviewTodayWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    guarded(lcCoach(), this, [&] { refresh(); });
}

void ReviewTodayWindow::present() {
    // A hidden window is refreshed by showEvent() when show() runs, so only a window that was
    // already visible is refreshed here, which avoids reading twice.
    const bool shown = isVisible();
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    if (shown) guarded(lcCoach(), this, [&] { refresh(); });
}

void ReviewTodayWindow::refresh() {
    m_tree->clear();
    const QDateTime now = m_clock();
    // The last millisecond of today: midnight at the start of tomorrow minus 1, so questions due
    // at any moment today are included.
    const std::int64_t dayEnd = QDateTime(now.date().addDays(1), QTime(0, 0)).toMSecsSinceEpoch() - 1;
    const coach::Fsrs model = coach::CoachSettings(m_data.db()).model();
    const std::vector<coach::ReviewChapter> chapters =
        coach::reviewChapters(m_data.db(), model, now.toMSecsSinceEpoch(), dayEnd);
    for (const coach::ReviewChapter& c : chapters) {
        // Recall is shown as a rounded percentage, so a weakestRecall of 0.876 shows as 88%.
        auto* row = new QTreeWidgetItem(m_tree, {c.title, QString::number(c.itemIds.size()),
                                                 QStringLiteral("%1%").arg(std::lround(c.weakestRecall * 100))});
        row->setData(0, kTreeRole, QVariant::fromValue<qlonglong>(c.treeId));
        row->setData(0, kKindRole, c.itemKind);
        QVariantList ids;
        for (const std::int64_t id : c.itemIds) ids << QVariant::fromValue<qlonglong>(id);
        row->setData(0, kItemsRole, ids);
        row->setTextAlignment(1, Qt::AlignCenter);
        row->setTextAlignment(2, Qt::AlignCenter);
    }
    // The hint's threshold is the model's requested retention as a rounded percentage, so 0.9
    // shows as 90%.
    const std::int64_t total = coach::reviewCount(chapters);
    m_hint->setText(
        total == 0
            ? QStringLiteral("今天没有需要复习的题目。")
            : QStringLiteral("今天有 %1 道题需要复习（预计回忆概率已低于 %2%），"
                             "回忆概率最低的章节在前。双击章节开始复习；每道题答完、转到下一题或关闭窗口时即重新安排。")
                  .arg(total)
                  .arg(std::lround(model.requestRetention() * 100)));
}

namespace {
QVector<std::int64_t> itemsOf(const QTreeWidgetItem* row) {
    QVector<std::int64_t> ids;
    for (const QVariant& v : row->data(0, kItemsRole).toList()) ids.push_back(v.toLongLong());
    return ids;
}
}  // namespace

bool ReviewTodayWindow::printDue() {
    QVector<std::int64_t> treeIds;
    QVector<QVector<std::int64_t>> itemIds;
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    // Only the first selected row counts. With no selection every row is collected in tree order,
    // and an empty tree yields no ids, so nothing is emitted.
    const QTreeWidgetItem* chosen = selected.isEmpty() ? nullptr : selected.first();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_tree->topLevelItem(i);
        if (chosen && row != chosen) continue;
        treeIds.push_back(row->data(0, kTreeRole).toLongLong());
        itemIds.push_back(itemsOf(row));
    }
    if (treeIds.isEmpty()) return false;
    emit printRequested(treeIds, itemIds);
    return true;
}

bool ReviewTodayWindow::openRow(QTreeWidgetItem* row) {
    // A null row, or one with no tree id in its data role, is refused with false before any signal
    // is sent.
    if (!row || !row->data(0, kTreeRole).isValid()) return false;
    const QVector<std::int64_t> ids = itemsOf(row);
    // The chapter carries its tree id, title, item kind and the number of due questions, which
    // matches the ids emitted with it.
    const SetChapter chapter{row->data(0, kTreeRole).toLongLong(), row->text(0), row->data(0, kKindRole).toInt(),
                             static_cast<int>(ids.size())};
    emit practiceRequested(chapter, ids);
    return true;
}

}  // namespace examora::ui
