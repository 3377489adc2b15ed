#pragma once

#include "store/AnswerStore.h"

#include <QDateTime>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace examora {
class DataModule;
}

namespace examora::ui {

// "今日复习": the questions due for review today across every chapter, the weakest chapter first. A double click on
// a chapter asks for a practice window on its due questions (the shell opens it as it opens "练习错题"). Read afresh
// whenever shown and whenever refresh() is called (an answer has reached the review log). "打印…" asks for the due
// questions of the chosen chapter, or of every chapter when none is chosen, on paper or as a PDF.
class ReviewTodayWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ReviewTodayWindow(DataModule& data, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    // The clock of "now" and of the end of today (tests set their own).
    void setClock(std::function<QDateTime()> clock);
    // Shows the window in front; one already shown is read again.
    void present();
    void refresh();
    // Asks for the chapter of a tree row; false for a row that is not a chapter.
    bool openRow(QTreeWidgetItem* row);
    // Asks to print the chosen chapter's due questions, or every chapter's; false when nothing is due.
    bool printDue();

signals:
    void practiceRequested(const examora::SetChapter& chapter, const QVector<std::int64_t>& itemIds);
    // The chapters (tree ids) and, for each, its due questions, in the window's order.
    void printRequested(const QVector<std::int64_t>& treeIds, const QVector<QVector<std::int64_t>>& itemIds);

protected:
    void showEvent(QShowEvent* event) override;

private:
    DataModule& m_data;
    std::function<QDateTime()> m_clock;
    QLabel* m_hint;
    QTreeWidget* m_tree;
};

}  // namespace examora::ui
