/*
 * Shows, in two tabs, the learning records a bank update could not match to a question of the new
 * bank, and the questions whose answers the update corrected. refresh rereads both lists from the
 * database on each show; the left list of the first tab selects one set-aside question, whose
 * details fill the text box and whose opening words prefill the search. search gathers candidate
 * questions of the current bank into the right list, and attachSelected moves the selected
 * question's records onto the chosen candidate, while discardSelected deletes them after a
 * confirmation. Both actions refresh the lists and emit recordsChanged when they succeed.
 */
#include "RecordsAsideWindow.h"

#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "base/ui/WindowChrome.h"
#include "base/ui/WindowFrame.h"
#include "records/QuestionSearch.h"
#include "records/RecordsLogging.h"
#include "store/BankCodes.h"
#include "store/CorrectedQuestions.h"
#include "store/DataModule.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace examora::ui {

namespace {

// kIndexRole holds a row's index into m_questions; kKindRole and kIdRole hold a question's item
// kind and id on the target and corrected rows.
constexpr int kIndexRole = Qt::UserRole + 1;
constexpr int kKindRole = Qt::UserRole + 2;
constexpr int kIdRole = Qt::UserRole + 3;

// Zero or a negative value stands for no time and gives an empty cell.
QString timeText(std::int64_t ms) {
    return ms <= 0 ? QString()
                   : QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The first column takes all spare width; the others fit their contents and the last column is
// kept from stretching.
QTreeWidget* listOf(const QString& name, const QStringList& headings, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(headings);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < headings.size(); ++c) list->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(false);
    return list;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Qt::Window makes this a top-level window of its own although it has a parent.
RecordsAsideWindow::RecordsAsideWindow(DataModule& data, QWidget* parent) : QWidget(parent, Qt::Window), m_data(data) {
    setObjectName(QStringLiteral("TFrm_RecordsAside"));
    setWindowTitle(QStringLiteral("未能对应的学习记录"));
    // Within a 1366 × 768 screen with its task bar, the title bar included.
    resize(960, 600);
    // The layout goes into the widget that frameTitledWindow returns, below its title bar.
    auto* layout = new QVBoxLayout(
        frameTitledWindow(this, QStringLiteral("pnlRecordsAsideTitle"), QStringLiteral("lblRecordsAsideTitle")));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabRecordsAside"));
    layout->addWidget(m_tabs);

    auto* asidePage = new QWidget(m_tabs);
    asidePage->setObjectName(QStringLiteral("pageRecordsAside"));
    auto* asideLayout = new QVBoxLayout(asidePage);
    m_hint = new QLabel(QStringLiteral("题库更新后，下列学习记录所属的题目已不在新题库中，或已改得不再是同一道题，"
                                       "这些记录另行保存在这里。选中一道原题目，在右侧查找新题库中对应的题目，"
                                       "再点“对应到所选题目”；不再需要的记录可以删除。"),
                        asidePage);
    m_hint->setObjectName(QStringLiteral("lblAsideHint"));
    m_hint->setWordWrap(true);
    asideLayout->addWidget(m_hint);

    auto* split = new QSplitter(Qt::Horizontal, asidePage);
    split->setObjectName(QStringLiteral("splAside"));
    split->setChildrenCollapsible(false);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("原题目："), left));
    m_aside = listOf(QStringLiteral("tvAsideQuestions"),
                     {QStringLiteral("原题目"), QStringLiteral("记录"), QStringLiteral("保存时间")}, left);
    // What a question's records hold can be long: its column keeps a width of its own, the rest in its tip.
    m_aside->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    m_aside->header()->resizeSection(1, 200);
    leftLayout->addWidget(m_aside, 3);
    m_detail = new QPlainTextEdit(left);
    m_detail->setObjectName(QStringLiteral("txtAsideDetail"));
    m_detail->setReadOnly(true);
    leftLayout->addWidget(m_detail, 2);

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("在当前题库中查找对应的题目："), right));
    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(right);
    m_search->setObjectName(QStringLiteral("edtAsideSearch"));
    m_search->setPlaceholderText(QStringLiteral("输入题目中的文字"));
    // Search input is capped at 100 characters.
    m_search->setMaxLength(100);
    auto* find = button(QStringLiteral("btnAsideSearch"), QStringLiteral("查找"), right);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(find);
    rightLayout->addLayout(searchRow);
    m_targets = listOf(QStringLiteral("tvAsideTargets"),
                       {QStringLiteral("题目"), QStringLiteral("章节"), QStringLiteral("题型")}, right);
    rightLayout->addWidget(m_targets, 1);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    asideLayout->addWidget(split, 1);

    auto* actions = new QHBoxLayout;
    m_status = new QLabel(asidePage);
    m_status->setObjectName(QStringLiteral("lblAsideStatus"));
    m_status->setWordWrap(true);
    m_attach = button(QStringLiteral("btnAsideAttach"), QStringLiteral("对应到所选题目"), asidePage);
    m_discard = button(QStringLiteral("btnAsideDiscard"), QStringLiteral("删除这些记录"), asidePage);
    actions->addWidget(m_status, 1);
    actions->addWidget(m_attach);
    actions->addWidget(m_discard);
    asideLayout->addLayout(actions);
    // The tab texts stay empty until refresh writes them with their counts.
    m_tabs->addTab(asidePage, QString());

    auto* correctedPage = new QWidget(m_tabs);
    correctedPage->setObjectName(QStringLiteral("pageCorrectedQuestions"));
    auto* correctedLayout = new QVBoxLayout(correctedPage);
    auto* correctedHint = new QLabel(QStringLiteral("题库更新时，下列题目的答案或选项已更正：您在这些题目上的作答已按新"
                                                    "答案重新判定，复习进度从头开始，收藏和笔记保留。"),
                                     correctedPage);
    correctedHint->setObjectName(QStringLiteral("lblCorrectedHint"));
    correctedHint->setWordWrap(true);
    correctedLayout->addWidget(correctedHint);
    m_corrections = listOf(QStringLiteral("tvCorrectedQuestions"),
                           {QStringLiteral("题目（更正前）"), QStringLiteral("原答案"), QStringLiteral("新答案"),
                            QStringLiteral("改判次数"), QStringLiteral("更正时间")},
                           correctedPage);
    correctedLayout->addWidget(m_corrections, 1);
    m_tabs->addTab(correctedPage, QString());

    // Moving in the left list refreshes the detail and prefill, while moving in the right list
    // only changes which buttons are enabled.
    connect(m_aside, &QTreeWidget::currentItemChanged, this, [this] { showSelected(); });
    connect(m_targets, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    connect(find, &QPushButton::clicked, this, [this] { search(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(m_attach, &QPushButton::clicked, this, [this] { attachSelected(); });
    connect(m_discard, &QPushButton::clicked, this, [this] { discardSelected(); });
    // Nothing is selected yet, so both action buttons start disabled.
    updateButtons();
}

void RecordsAsideWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on every show, so reopening the window always reads the current lists.
    guarded(lcRecords(), this, [&] { refresh(); });
}

void RecordsAsideWindow::present() {
    const bool shown = isVisible();
    // Centred on the parent the first time only; later presents keep wherever the window was moved
    // to.
    if (!m_placed) {
        centreOnWindow(this, parentWidget());
        m_placed = true;
    }
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    // Showing a window that is already visible sends no show event, so the lists are refreshed
    // here instead.
    if (shown) guarded(lcRecords(), this, [&] { refresh(); });
}

void RecordsAsideWindow::presentCorrections() {
    // Index 1 is the corrected-questions tab added second in the constructor.
    m_tabs->setCurrentIndex(1);
    present();
}

void RecordsAsideWindow::refresh() {
    // The selection is kept by key, not by row, so it survives a reload in which rows come back in
    // another order.
    const std::optional<AsideQuestion> selected = selectedQuestion();
    m_questions = RecordsAside(m_data.db()).questions();
    {
        // The blocker keeps currentItemChanged from running showSelected for every rebuilt row;
        // showSelected runs once after the block.
        const QSignalBlocker quiet(m_aside);
        m_aside->clear();
        for (qsizetype i = 0; i < m_questions.size(); ++i) {
            const AsideQuestion& q = m_questions[i];
            // The list shows up to 60 characters of plain text; a question with no text falls back
            // to its kind name and old id.
            QString text = questionPlainText(q.questionHtml, 60);
            if (text.isEmpty())
                text = QStringLiteral("（%1，原编号 %2）")
                           .arg(itemKindName(q.key.itemKind.toInt()), q.key.oldItemId.toString());
            auto* row = new QTreeWidgetItem(m_aside, {text, q.holdings(), timeText(q.setAsideAt)});
            row->setData(0, kIndexRole, static_cast<int>(i));
            row->setToolTip(0, questionPlainText(q.questionHtml));
            row->setToolTip(1, q.holdings(200));
            // The old selection is restored when its key is still listed; otherwise the first row
            // is selected, when there is one.
            if (selected && selected->key == q.key) m_aside->setCurrentItem(row);
        }
        if (!m_aside->currentItem() && m_aside->topLevelItemCount() > 0)
            m_aside->setCurrentItem(m_aside->topLevelItem(0));
    }
    showSelected();
    m_tabs->setTabText(0, QStringLiteral("未能对应的记录（%1 题）").arg(m_questions.size()));

    // The corrected list is rebuilt in full and keeps no selection.
    const QVector<CorrectedQuestion> corrected = listCorrectedQuestions(m_data.db());
    m_corrections->clear();
    for (const CorrectedQuestion& c : corrected) {
        QString text = questionPlainText(c.oldText, 60);
        // When the text before the correction is empty, the current text stands in.
        if (text.isEmpty()) text = questionPlainText(c.currentText, 60);
        auto* row = new QTreeWidgetItem(
            m_corrections, {text, c.oldKey, c.newKey, QString::number(c.verdictsChanged), timeText(c.correctedAt)});
        row->setData(0, kKindRole, c.itemKind);
        row->setData(0, kIdRole, QVariant::fromValue<qlonglong>(c.itemId));
        // A question that still exists gets its current text and chapter in the tip; one without
        // current text shows its old text.
        row->setToolTip(0,
                        c.currentText.isEmpty()
                            ? questionPlainText(c.oldText)
                            : QStringLiteral("现在：%1（%2）").arg(questionPlainText(c.currentText), c.chapterTitle));
    }
    m_tabs->setTabText(1, QStringLiteral("已更正的题目（%1 题）").arg(corrected.size()));
}

std::optional<AsideQuestion> RecordsAsideWindow::selectedQuestion() const {
    const QTreeWidgetItem* row = m_aside->currentItem();
    if (!row) return std::nullopt;
    const int i = row->data(0, kIndexRole).toInt();
    // An index that no longer fits m_questions counts as no selection.
    if (i < 0 || i >= m_questions.size()) return std::nullopt;
    return m_questions[i];
}

void RecordsAsideWindow::showSelected() {
    const std::optional<AsideQuestion> q = selectedQuestion();
    if (!q) {
        // The "no records" text appears only when the list is empty; a list with rows but no
        // selection shows an empty box.
        m_detail->setPlainText(m_questions.isEmpty() ? QStringLiteral("没有未能对应的学习记录。") : QString());
        updateButtons();
        return;
    }
    QStringList lines;
    lines << QStringLiteral("原题目（%1，原编号 %2）：")
                 .arg(itemKindName(q->key.itemKind.toInt()),
                      q->key.oldItemId.isValid() ? q->key.oldItemId.toString() : QStringLiteral("不详"))
          << questionPlainText(q->questionHtml) << QString()
          << QStringLiteral("记录：%1，共 %2 条").arg(q->holdings(0)).arg(q->rows)
          << QStringLiteral("保存时间：%1").arg(timeText(q->setAsideAt));
    m_detail->setPlainText(lines.join(QLatin1Char('\n')));
    // A few words of the old text to start from: a reworded question usually keeps them.
    if (m_search->text().isEmpty() || m_search->text() == m_prefill) {
        m_prefill = questionPlainText(q->questionHtml).left(8).trimmed();
        m_search->setText(m_prefill);
    }
    updateButtons();
}

void RecordsAsideWindow::updateButtons() {
    const bool question = m_aside->currentItem() != nullptr;
    m_discard->setEnabled(question);
    m_attach->setEnabled(question && m_targets->currentItem() != nullptr);
}

void RecordsAsideWindow::search() {
    // The term is trimmed by the same rule QuestionSearch uses for its own input.
    const QString term = records::QuestionSearch::trimmed(m_search->text());
    m_targets->clear();
    updateButtons();
    // toUcs4 counts code points, so a character outside the BMP counts once; a single character is
    // refused with a hint.
    if (term.toUcs4().size() < 2) {
        m_status->setText(QStringLiteral("请输入至少两个字再查找。"));
        return;
    }
    using Search = records::QuestionSearch;
    QVector<QuestionPlace> found;
    // With kTargetsShown as N, the search collects at most N + 1 questions: the extra one only
    // shows that there are more, and the findByText limit of N + 1 minus those found keeps the
    // total there.
    const bool searched = guarded(lcRecords(), this, [&] {
        Search searcher(m_data.db());
        RecordsAside lookup(m_data.db());
        // seen drops a question that more than one search group returns.
        QSet<QPair<int, std::int64_t>> seen;
        for (Search::Group group : {Search::Single, Search::Multiple, Search::SharedStem}) {
            for (const Search::Hit& h : searcher.find(term, group, true, Search::SharedStemHit::Item)) {
                // Once N + 1 questions are found, the remaining hits are skipped.
                if (found.size() > kTargetsShown || seen.contains({h.itemKind, h.levelId})) continue;
                seen.insert({h.itemKind, h.levelId});
                // A hit with no place in the current bank is left out but stays in seen.
                if (const std::optional<QuestionPlace> place = lookup.placeOf(h.itemKind, h.levelId)) found << *place;
            }
        }
        // The kinds the search index does not hold, read one by one.
        if (found.size() <= kTargetsShown)
            found << lookup.findByText(term,
                                       {static_cast<int>(ItemKind::Exercise), static_cast<int>(ItemKind::Matching),
                                        static_cast<int>(ItemKind::Subjective)},
                                       kTargetsShown + 1 - static_cast<int>(found.size()));
    });
    // When the search fails, the list stays empty and the status keeps its previous text.
    if (!searched) return;
    for (const QuestionPlace& place : found) {
        // At most N rows are listed even when N + 1 were found.
        if (m_targets->topLevelItemCount() >= kTargetsShown) break;
        auto* row = new QTreeWidgetItem(
            m_targets, {questionPlainText(place.html, 60), place.chapterTitle, itemKindName(place.itemKind)});
        row->setData(0, kKindRole, place.itemKind);
        row->setData(0, kIdRole, QVariant::fromValue<qlonglong>(place.itemId));
        row->setToolTip(0, questionPlainText(place.html));
    }
    // More than N found means the list was cut, and the status asks for a longer term.
    if (found.isEmpty())
        m_status->setText(QStringLiteral("当前题库中没有含有“%1”的题目。").arg(term));
    else if (found.size() > kTargetsShown)
        m_status->setText(
            QStringLiteral("找到的题目超过 %1 道，只列出前 %1 道；请输入更多文字缩小范围。").arg(kTargetsShown));
    else
        m_status->setText(QStringLiteral("找到 %1 题。选中对应的题目后点“对应到所选题目”。").arg(found.size()));
}

bool RecordsAsideWindow::attachSelected() {
    const std::optional<AsideQuestion> q = selectedQuestion();
    const QTreeWidgetItem* target = m_targets->currentItem();
    // Also reached when the method is called with either selection missing, which the disabled
    // button prevents in the window itself.
    if (!q || !target) {
        showInfo(QStringLiteral("请先在左侧选择一道原题目，再在查找结果中选择与它对应的题目。"), this);
        return false;
    }
    const int kind = target->data(0, kKindRole).toInt();
    const std::int64_t id = target->data(0, kIdRole).toLongLong();
    // The title in the message is the shortened text shown in the target row.
    const QString title = target->text(0);
    AsideAttachment done;
    const bool attached =
        guarded(lcRecords(), this, [&] { done = RecordsAside(m_data.db()).attach(q->key, kind, id); });
    // After a failed attach the lists are reread, so they show what the database now holds.
    if (!attached) {
        m_status->setText(QStringLiteral("没有对应成功，这些记录仍保存在这里。"));
        guarded(lcRecords(), this, [&] { refresh(); });
        return false;
    }
    // placed is always reported; the counts of records already there and of verdicts changed are
    // added only when they are not zero.
    QString said = QStringLiteral("已对应到“%1”：放回 %2 条记录").arg(title).arg(done.placed);
    if (done.alreadyThere) said += QStringLiteral("，%1 条所选题目原已有，未重复").arg(done.alreadyThere);
    if (done.verdictsChanged)
        said += QStringLiteral("，按所选题目的答案重新判定了 %1 次作答").arg(done.verdictsChanged);
    said += QStringLiteral("。");
    guarded(lcRecords(), this, [&] { refresh(); });
    m_status->setText(said);
    // Records that could not be moved stay in this window, and a box says how many.
    if (done.keptAside)
        showInfo(
            QStringLiteral("有 %1 条记录未能对应（例如所选题目已有自己的反馈），仍保存在这里。").arg(done.keptAside),
            this);
    // Emitted only when the attach went through.
    emit recordsChanged();
    return true;
}

bool RecordsAsideWindow::discardSelected() {
    const std::optional<AsideQuestion> q = selectedQuestion();
    if (!q) {
        showInfo(QStringLiteral("请先在左侧选择一道原题目。"), this);
        return false;
    }
    // Anything other than OK returns false and leaves the records untouched.
    if (askOkCancel(QStringLiteral("确定删除这道原题目的 %1 条学习记录（%2）吗？删除后无法恢复。")
                        .arg(q->rows)
                        .arg(q->holdings()),
                    this) != kAnswerOk)
        return false;
    int removed = 0;
    // When the delete fails, false is returned and the lists are not reread.
    if (!guarded(lcRecords(), this, [&] { removed = RecordsAside(m_data.db()).discard(q->key); })) return false;
    guarded(lcRecords(), this, [&] { refresh(); });
    // removed is the count that discard returns, not the row count shown in the confirmation.
    m_status->setText(QStringLiteral("已删除 %1 条记录。").arg(removed));
    emit recordsChanged();
    return true;
}

}  // namespace examora::ui
