#pragma once

#include "report/StudyReport.h"
#include "store/AnswerStore.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QChartView;
class QComboBox;
class QLabel;
class QTableWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QTimer;

namespace examora {
class DataModule;
}

namespace examora::ui {

// The study report: a summary, the chapter tree with its practice (weak chapters marked), answers, share right and
// time studied per day, the mock exam history, and the sets to practise again. Always current: read afresh whenever
// it is shown or brought up again, whenever something is recorded (refreshSoon) and at midnight; the summary first,
// the rest once the window has painted it.
class ReportWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ReportWindow(DataModule& data, QWidget* parent = nullptr);

    // The days left to the exam date stored in the bank, counted as the home panel counts them; nullopt without
    // an exam date.
    void setDaysLeftSource(std::function<std::optional<int>()> source) { m_daysLeft = std::move(source); }
    // The day the report counts up to; today unless a test sets one.
    void setToday(const QDate& day) { m_today = day; }
    // The clock of "today" and of midnight (tests set their own).
    void setClock(std::function<QDateTime()> clock);
    QTimer* midnightTimer() const { return m_midnight; }

    // Shows the window in front; one already shown is read again.
    void present();
    // Something has been recorded: a report on screen is read again once the event loop is free (several records
    // in a row are read once); a hidden one is read when shown.
    void refreshSoon();
    // Reads everything again at once.
    void refresh();
    void refreshSummary();
    void refreshDetails();

    QTreeWidget* chapterTree() const { return m_chapters; }
    QTableWidget* paperTable() const { return m_papers; }
    QString summaryText(const QString& name) const;
    // Opens the chapter of a tree row (through chapterRequested); false for a row that is not a chapter.
    bool openChapterRow(QTreeWidgetItem* row);

    // Parts another feature adds: a tab after the report's own, and a button after the sets to practise again.
    // They are read again with the report (summaryRefreshed, detailsRefreshed).
    void addPanel(QWidget* panel, const QString& title);
    void addSummaryButton(QPushButton* button);

signals:
    // A chapter to open in a practice window: the shell opens it like the chapter list does.
    void chapterRequested(std::int64_t treeId, const QString& title, int itemKind, int questions);
    // One of the sets to practise again: "练习错题" (Mistakes) or the mock exam's error book (ErrorBook).
    void practiceSetRequested(examora::AnswerSource source);
    // The summary, or the tables and charts, have just been read again.
    void summaryRefreshed();
    void detailsRefreshed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDate today() const;
    report::StudyReport reportOf() const;
    void fillActivity();
    void armMidnight();

    DataModule& m_data;
    std::function<std::optional<int>()> m_daysLeft;
    std::function<QDateTime()> m_clock;
    QDate m_today;
    QTimer* m_midnight = nullptr;
    bool m_refreshQueued = false;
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
