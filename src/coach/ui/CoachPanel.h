#pragma once

#include "coach/StudyPlanner.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QChartView;
class QLabel;
class QPushButton;
class QSpinBox;

namespace examora {
class DataModule;
}

namespace examora::ui {

// The review coach's part of the study report: today's review count with its button, the daily budget, "今日计划"
// and the plan to the exam date as a chart. The button is placed by the report beside its own sets; the panel is a
// tab of the report. Read again whenever the report is (refreshCount with its summary, refresh with its details).
class CoachPanel final : public QWidget {
    Q_OBJECT
public:
    explicit CoachPanel(DataModule& data, QWidget* parent = nullptr);

    // The days left to the exam date (as the home panel counts them); nullopt without an exam date.
    void setDaysLeftSource(std::function<std::optional<int>()> source) { m_daysLeft = std::move(source); }
    void setClock(std::function<QDateTime()> clock);

    // "今日复习（N）": the report shows it among its summary's buttons.
    QPushButton* reviewButton() const { return m_reviewButton; }
    QSpinBox* budgetBox() const { return m_budget; }
    QChartView* planChart() const { return m_chart; }
    const coach::StudyPlan& plan() const { return m_plan; }
    QString todayPlanText() const;
    QString planSummaryText() const;

    void refreshCount();
    void refresh();

signals:
    // The candidate asks for today's review.
    void reviewRequested();

private:
    void saveBudget();
    void fillChart();

    DataModule& m_data;
    std::function<std::optional<int>()> m_daysLeft;
    std::function<QDateTime()> m_clock;
    coach::StudyPlan m_plan;
    QPushButton* m_reviewButton;
    QSpinBox* m_budget;
    QLabel* m_today;
    QLabel* m_summary;
    QChartView* m_chart;
};

}  // namespace examora::ui
