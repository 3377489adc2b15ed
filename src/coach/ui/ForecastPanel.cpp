/*
 * Builds a report tab that sets each mock exam section's forecast score beside its actual score
 * and explains which memory-model weights are in use. The constructor only lays out an error line,
 * a model line, a hidden fit-progress line and a five-column read-only table, and refresh() fills
 * all of them from the DataModule's database. A background fit calls showFitProgress() as it
 * advances and endFitProgress() when it ends, which hides the line and refreshes so the model line
 * shows the fit's outcome. The mean error from the last refresh is kept for error().
 */
#include "ForecastPanel.h"

#include "base/ui/ErrorReport.h"
#include "coach/CoachLogging.h"
#include "coach/CoachSettings.h"
#include "coach/WeightFitRunner.h"
#include "store/DataModule.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace examora::ui {

namespace {
// Points are shown with one decimal and fit metrics with four, so 12.345 reads 12.3 as points and
// 0.21317 reads 0.2132 as a score.
QString points(double v) { return QString::number(v, 'f', 1); }
QString score(double v) { return QString::number(v, 'f', 4); }
}  // namespace

ForecastPanel::ForecastPanel(DataModule& data, QWidget* parent) : QWidget(parent), m_data(data) {
    setObjectName(QStringLiteral("pnlSectionForecast"));
    auto* layout = new QVBoxLayout(this);
    m_errorLine = new QLabel(this);
    m_errorLine->setObjectName(QStringLiteral("lblForecastError"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setStyleSheet(QStringLiteral("color:#1d5fa5; font-size:14px;"));
    layout->addWidget(m_errorLine);
    m_modelLine = new QLabel(this);
    m_modelLine->setObjectName(QStringLiteral("lblModelWeights"));
    m_modelLine->setWordWrap(true);
    m_modelLine->setStyleSheet(QStringLiteral("color:#23344a;"));
    layout->addWidget(m_modelLine);
    m_fitProgress = new QLabel(this);
    m_fitProgress->setObjectName(QStringLiteral("lblWeightFitProgress"));
    m_fitProgress->setStyleSheet(QStringLiteral("color:#1d5fa5;"));
    m_fitProgress->hide();
    layout->addWidget(m_fitProgress);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tblSectionForecast"));
    m_table->setColumnCount(5);
    m_table->setHorizontalHeaderLabels({QStringLiteral("交卷时间"), QStringLiteral("题型"), QStringLiteral("满分"),
                                        QStringLiteral("预测得分"), QStringLiteral("实际得分")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
}

QString ForecastPanel::errorText() const { return m_errorLine->text(); }
QString ForecastPanel::modelText() const { return m_modelLine->text(); }
// Reports empty while the line is hidden, so callers can tell a fit in progress from the text left
// behind after endFitProgress().
QString ForecastPanel::fitProgressText() const { return m_fitProgress->isHidden() ? QString() : m_fitProgress->text(); }

void ForecastPanel::showFitProgress(int done, int total) {
    m_fitProgress->setText(QStringLiteral("正在后台用你的复习记录拟合个人参数：第 %1/%2 步").arg(done).arg(total));
    m_fitProgress->show();
}

void ForecastPanel::endFitProgress() {
    m_fitProgress->hide();
    // The refresh re-reads the stored fit record and settings, so the model line reflects whether
    // the new weights were adopted; it runs through guarded with the coach log category.
    guarded(lcCoach(), this, [&] { refresh(); });
}

void ForecastPanel::refresh() {
    const std::vector<coach::ForecastOutcome> outcomes = coach::forecastOutcomes(m_data.db());
    m_error = coach::forecastError(outcomes);
    // With no compared section the line explains when comparisons appear instead of showing
    // averages. Otherwise the sign of meanSigned picks the direction word and its absolute value
    // is printed, so a meanSigned of -2.34 shows as low by 2.3 points.
    if (m_error.sections == 0)
        m_errorLine->setText(
            QStringLiteral("还没有可对照的模拟考试：每次模拟考试前会按考试日期预测各题型得分，交卷后在此对照。"));
    else
        m_errorLine->setText(QStringLiteral("%1 次模拟考试、%2 个题型：预测与实际得分平均相差 %3 分（平均偏%4 %5 分）")
                                 .arg(m_error.papers)
                                 .arg(m_error.sections)
                                 .arg(points(m_error.meanAbsolute))
                                 .arg(m_error.meanSigned >= 0 ? QStringLiteral("高") : QStringLiteral("低"))
                                 .arg(points(std::abs(m_error.meanSigned))));
    // The model counts as personal only when settings hold personal weights. A fit record without
    // them means a fit was made but not adopted, and no record at all means the review log has not
    // yet met the fit thresholds.
    const bool personal = coach::CoachSettings(m_data.db()).personalWeights().has_value();
    const std::optional<coach::FitRecord> fit = coach::FitRecord::load(m_data.db());
    QString model =
        QStringLiteral("记忆模型：%1").arg(personal ? QStringLiteral("个人参数") : QStringLiteral("默认参数"));
    if (fit && !personal) model += QStringLiteral("（拟合出的个人参数没有预测得更准，未采用）");
    if (!fit)
        model += QStringLiteral("（复习记录满 %1 次、跨 %2 天后，会在后台用你的记录拟合个人参数，预测更准时才采用）")
                     .arg(coach::FitThreshold::kMinimumReviews)
                     .arg(coach::FitThreshold::kMinimumDays);
    else
        model += QStringLiteral(
                     "。%1 拟合，在较晚的 %2 次复习上检验：默认参数 对数损失 %3、分箱均方根误差 %4；"
                     "个人参数 对数损失 %5、分箱均方根误差 %6（越低越准）")
                     .arg(fit->day.toString(QStringLiteral("yyyy-MM-dd")))
                     .arg(fit->defaults.reviews)
                     .arg(score(fit->defaults.logLoss), score(fit->defaults.rmseBins), score(fit->fitted.logLoss),
                          score(fit->fitted.rmseBins));
    m_modelLine->setText(model);
    // Setting the row count first resizes the table, so a shorter result leaves no stale rows;
    // each new cell item is handed to the table, which owns it.
    m_table->setRowCount(static_cast<int>(outcomes.size()));
    // Newest paper first.
    int row = 0;
    // Walking the outcomes backwards puts the last element of the vector in row 0.
    for (auto it = outcomes.rbegin(); it != outcomes.rend(); ++it, ++row) {
        const QString when =
            QDateTime::fromMSecsSinceEpoch(it->submittedAtMs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        const QStringList cells = {when, it->title, points(it->fullPoints), points(it->predictedPoints),
                                   points(it->actualPoints)};
        for (int c = 0; c < cells.size(); ++c) m_table->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
}

}  // namespace examora::ui
