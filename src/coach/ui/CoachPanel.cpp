/*
 * Builds and refreshes the coach's panel: a review button with today's due count, a spin box for
 * the daily budget, labels for today's plan and its summary, and a chart of the plan. refresh
 * reads the model, the budget and the memory states from the database, runs StudyPlanner and hands
 * the plan to the labels and fillChart. A budget edit is saved and triggers refresh, while refresh
 * sets the spin box under a signal blocker so it never loops back into a save. The injected clock
 * decides every "now" and "today".
 */
#include "CoachPanel.h"

#include "base/ui/ErrorReport.h"
#include "coach/CoachLogging.h"
#include "coach/CoachSettings.h"
#include "coach/ReviewLog.h"
#include "coach/ReviewQueue.h"
#include "store/DataModule.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace examora::ui {

CoachPanel::CoachPanel(DataModule& data, QWidget* parent) : QWidget(parent), m_data(data) {
    setObjectName(QStringLiteral("pnlCoachPlan"));
    // Replaced by setClock; every refresh reads it.
    m_clock = [] { return QDateTime::currentDateTime(); };

    m_reviewButton = new QPushButton(QStringLiteral("今日复习"), this);
    m_reviewButton->setObjectName(QStringLiteral("btnReviewToday"));
    m_reviewButton->setToolTip(QStringLiteral("预计回忆概率今天低于目标的题目，跨所有章节，最薄弱的在前"));
    // The click is only forwarded; whoever owns the panel starts the review.
    connect(m_reviewButton, &QPushButton::clicked, this, &CoachPanel::reviewRequested);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* budgetCaption = new QLabel(QStringLiteral("每日题量："), this);
    m_budget = new QSpinBox(this);
    m_budget->setObjectName(QStringLiteral("sbDailyBudget"));
    // Limited to 1 through kMaximumDailyBudget, the settings' allowed range.
    m_budget->setRange(1, coach::CoachSettings::kMaximumDailyBudget);
    m_budget->setSuffix(QStringLiteral(" 题"));
    // With keyboard tracking off, valueChanged fires when editing ends or an arrow is used, not on
    // each typed digit, so only finished numbers are saved.
    m_budget->setKeyboardTracking(false);
    // Set before the connection below exists, so the starting value is not saved.
    m_budget->setValue(coach::CoachSettings::kDefaultDailyBudget);
    connect(m_budget, &QSpinBox::valueChanged, this, [this] { guarded(lcCoach(), this, [&] { saveBudget(); }); });
    top->addWidget(budgetCaption);
    top->addWidget(m_budget);
    m_today = new QLabel(this);
    m_today->setObjectName(QStringLiteral("lblTodayPlan"));
    m_today->setStyleSheet(QStringLiteral("color:#1d5fa5; font-size:15px; font-weight:bold;"));
    top->addSpacing(24);
    top->addWidget(m_today);
    top->addStretch(1);
    layout->addLayout(top);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblPlanSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_chart = new QChartView(this);
    m_chart->setObjectName(QStringLiteral("chartPlan"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_chart, 1);
}

void CoachPanel::setClock(std::function<QDateTime()> clock) {
    m_clock = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
}

QString CoachPanel::todayPlanText() const { return m_today->text(); }
QString CoachPanel::planSummaryText() const { return m_summary->text(); }

void CoachPanel::refreshCount() {
    const QDateTime now = m_clock();
    // Midnight starting tomorrow minus one millisecond: at 15:00 the window ends at 23:59:59.999
    // today, local time.
    const std::int64_t dayEnd = QDateTime(now.date().addDays(1), QTime(0, 0)).toMSecsSinceEpoch() - 1;
    // Counts questions due by the end of today under the model now in use, across all chapters.
    const std::int64_t due = coach::reviewCount(
        coach::reviewChapters(m_data.db(), coach::CoachSettings(m_data.db()).model(), now.toMSecsSinceEpoch(), dayEnd));
    m_reviewButton->setText(QStringLiteral("今日复习（%1）").arg(due));
}

void CoachPanel::saveBudget() {
    coach::CoachSettings settings(m_data.db());
    // An unchanged value saves nothing and skips the refresh.
    if (settings.dailyBudget() == m_budget->value()) return;
    settings.setDailyBudget(m_budget->value());
    refresh();
}

void CoachPanel::refresh() {
    refreshCount();
    coach::CoachSettings settings(m_data.db());
    const coach::Fsrs model = settings.model();
    {
        // Without the blocker, setValue would emit valueChanged and run saveBudget again.
        const QSignalBlocker quiet(m_budget);
        m_budget->setValue(settings.dailyBudget());
    }
    coach::ReviewLog log(m_data.db(), model);
    coach::PlanInput input;
    input.nowMs = m_clock().toMSecsSinceEpoch();
    // No source, or no exam date, gives 0 days to the exam.
    input.daysToExam = m_daysLeft ? m_daysLeft().value_or(0) : 0;
    input.dailyBudget = settings.dailyBudget();
    input.reviewed = log.memoryStates();
    // Each question without a memory state counts as new: 500 questions with 120 reviewed give
    // 380, and the max keeps it at 0 when there are more states than questions.
    input.newQuestions =
        std::max<std::int64_t>(0, m_data.questionTotal() - static_cast<std::int64_t>(input.reviewed.size()));
    m_plan = coach::StudyPlanner(model).plan(input);
    m_today->setText(m_plan.todayText());
    m_summary->setText(m_plan.summaryText());
    // The summary turns red only when a plan exists and does not cover the bank in time.
    m_summary->setStyleSheet(m_plan.coversInTime || m_plan.days.empty() ? QStringLiteral("color:#23344a;")
                                                                        : QStringLiteral("color:#c03030;"));
    fillChart();
}

void CoachPanel::fillChart() {
    // A fresh chart each time; the old one is deleted after the swap at the end.
    auto* chart = new QChart;
    chart->setTitle(m_plan.days.empty() ? QStringLiteral("考前每日计划（暂无数据）") : QStringLiteral("考前每日计划"));
    chart->setBackgroundBrush(Qt::white);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* reviews = new QLineSeries;
    reviews->setName(QStringLiteral("复习题数"));
    auto* fresh = new QLineSeries;
    fresh->setName(QStringLiteral("新题数"));
    auto* backlog = new QLineSeries;
    backlog->setName(QStringLiteral("积压的到期复习"));
    const QDate today = m_clock().date();
    // Points sit at noon so each falls inside its own day on an axis that runs from midnight.
    const auto x = [&today](int day) {
        return static_cast<qreal>(QDateTime(today.addDays(day), QTime(12, 0)).toMSecsSinceEpoch());
    };
    // Starting at 10 keeps a usable y axis when the plan is empty or tiny.
    std::int64_t top = 10;
    bool anyBacklog = false;
    for (const coach::PlanDay& d : m_plan.days) {
        reviews->append(x(d.day), static_cast<qreal>(d.reviews));
        fresh->append(x(d.day), static_cast<qreal>(d.newQuestions));
        backlog->append(x(d.day), static_cast<qreal>(d.backlog));
        // A day's height is its reviews plus its new questions, or its backlog when that is
        // larger.
        top = std::max({top, d.reviews + d.newQuestions, d.backlog});
        anyBacklog = anyBacklog || d.backlog > 0;
    }
    auto* xAxis = new QDateTimeAxis;
    xAxis->setFormat(QStringLiteral("MM-dd"));
    // At least one day, so an empty plan still spans today.
    const int days = std::max<int>(1, static_cast<int>(m_plan.days.size()));
    // Example: a 30-day plan gets min(30, 10) + 1 = 11 ticks.
    xAxis->setTickCount(std::min(days, 10) + 1);
    xAxis->setRange(QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(days - 1), QTime(23, 59)));
    auto* yAxis = new QValueAxis;
    yAxis->setTitleText(QStringLiteral("题数"));
    yAxis->setLabelFormat(QStringLiteral("%d"));
    yAxis->setRange(0, static_cast<qreal>(top) * 1.1);
    yAxis->applyNiceNumbers();
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    QList<QLineSeries*> lines{reviews, fresh};
    // A series never added to the chart is not owned by it, hence the delete when no day has a
    // backlog.
    if (anyBacklog)
        lines << backlog;
    else
        delete backlog;
    // The day by which every question should have been practised once.
    const int deadline = static_cast<int>(m_plan.days.size()) - coach::StudyPlan::kMarginDays;
    if (!m_plan.days.empty() && deadline >= 0) {
        auto* margin = new QLineSeries;
        margin->setName(QStringLiteral("考前%1天").arg(coach::StudyPlan::kMarginDays));
        // Two points at the same x draw a vertical line the full height of the axis.
        margin->append(x(deadline), 0);
        margin->append(x(deadline), static_cast<qreal>(top) * 1.1);
        QPen pen = margin->pen();
        pen.setStyle(Qt::DashLine);
        pen.setColor(QColor(0xc0, 0x30, 0x30));
        margin->setPen(pen);
        lines << margin;
    }
    for (QLineSeries* line : lines) {
        // A series has to be in the chart before it can attach axes.
        chart->addSeries(line);
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
    }
    if (m_plan.days.empty()) chart->legend()->hide();
    QChart* old = m_chart->chart();
    // setChart releases the previous chart without deleting it, so it is deleted here.
    m_chart->setChart(chart);
    delete old;
}

}  // namespace examora::ui
