#pragma once

#include "report/StudyReport.h"

#include <QWidget>

#include <functional>

class QChartView;
class QComboBox;
class QLabel;
class QTableWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

namespace examora {
class DataModule;
}

namespace examora::ui {

// The study report: a summary, the chapter tree with its practice (weak chapters marked), answers and share
// right per day, the mock exam history, and the sets to practise again. Read afresh whenever it is shown; the
// summary first, the rest once the window has painted it.
class ReportWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ReportWindow(DataModule& data, QWidget* parent = nullptr);

    // The days left to the exam, as the home panel's countdown shows them.
    void setDaysLeftSource(std::function<int()> source) { m_daysLeft = std::move(source); }
    // The day the report counts up to; today unless a test sets one.
    void setToday(const QDate& day) { m_today = day; }

    // Reads everything again at once.
    void refresh();
    void refreshSummary();
    void refreshDetails();

    QTreeWidget* chapterTree() const { return m_chapters; }
    QTableWidget* paperTable() const { return m_papers; }
    QString summaryText(const QString& name) const;
    // Opens the chapter of a tree row (through chapterRequested); false for a row that is not a chapter.
    bool openChapterRow(QTreeWidgetItem* row);

signals:
    // A chapter to open in a practice window: the shell opens it like the chapter list does.
    void chapterRequested(std::int64_t treeId, const QString& title, int itemKind, int questions);
    // The sets to practise again ("练习错题", the mock exam's error book).
    void practiceSetsRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDate today() const;
    report::StudyReport reportOf() const;
    void fillActivity();

    DataModule& m_data;
    std::function<int()> m_daysLeft;
    QDate m_today;
    QTabWidget* m_tabs;
    QTreeWidget* m_chapters;
    QTableWidget* m_papers;
    QChartView* m_activityChart;
    QChartView* m_paperChart;
    QComboBox* m_range;
    QPushButton* m_mistakesButton;
    QPushButton* m_errorBookButton;
    QWidget* m_summary;
};

}  // namespace examora::ui
