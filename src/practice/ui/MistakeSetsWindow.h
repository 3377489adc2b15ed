#pragma once

#include "store/AnswerStore.h"

#include <QWidget>

#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;
class QLabel;

namespace examora {
class DataModule;
}

namespace examora::ui {

class PracticeWindow;

// The sets of questions to practise again, chapter by chapter: "练习错题" (every question whose latest practice
// answer is wrong) and the mock exam's error book. A double click on a chapter opens it in a practice window. The
// lists are read afresh whenever the window is shown and whenever a practice window it opened closes.
class MistakeSetsWindow final : public QWidget {
    Q_OBJECT
public:
    MistakeSetsWindow(DataModule& data, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    // The status text a practice window opened here starts with (the main window's panel 0).
    void setStatusSource(std::function<QString()> source) { m_statusSource = std::move(source); }
    // Shows the window in front with one set only ("练习错题" or the exam's error book), or with both.
    void showSet(std::optional<AnswerSource> source);
    std::optional<AnswerSource> shownSet() const { return m_only; }
    // Reads both lists again.
    void refresh();
    // Opens the chapter of a tree row in a practice window; nothing for a row that is not a chapter.
    PracticeWindow* openRow(QTreeWidgetItem* row);
    // "打印…": the set or chapter of the current row.
    void printCurrent();

signals:
    // A practice window has been opened on a set; the shell connects what it asks of other features.
    void practiceWindowOpened(examora::ui::PracticeWindow* window);
    // The chosen set on paper: one chapter of it, or the whole set when `treeId` is -1.
    void printRequested(examora::AnswerSource source, std::int64_t treeId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill(QTreeWidgetItem* top, const QVector<SetChapter>& chapters, AnswerSource source);

    DataModule& m_data;
    QTreeWidget* m_tree;
    QLabel* m_hint;
    std::function<QString()> m_statusSource;
    std::optional<AnswerSource> m_only;
};

}  // namespace examora::ui
