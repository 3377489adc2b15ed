#include "ForecastPanel.h"

#include "store/DataModule.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace examora::ui {

namespace {
QString points(double v) { return QString::number(v, 'f', 1); }
}  // namespace

ForecastPanel::ForecastPanel(DataModule& data, QWidget* parent) : QWidget(parent), m_data(data) {
    setObjectName(QStringLiteral("pnlSectionForecast"));
    auto* layout = new QVBoxLayout(this);
    m_errorLine = new QLabel(this);
    m_errorLine->setObjectName(QStringLiteral("lblForecastError"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setStyleSheet(QStringLiteral("color:#1d5fa5; font-size:14px;"));
    layout->addWidget(m_errorLine);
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

void ForecastPanel::refresh() {
    const std::vector<coach::ForecastOutcome> outcomes = coach::forecastOutcomes(m_data.db());
    m_error = coach::forecastError(outcomes);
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
    m_table->setRowCount(static_cast<int>(outcomes.size()));
    // Newest paper first.
    int row = 0;
    for (auto it = outcomes.rbegin(); it != outcomes.rend(); ++it, ++row) {
        const QString when =
            QDateTime::fromMSecsSinceEpoch(it->submittedAtMs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        const QStringList cells = {when, it->title, points(it->fullPoints), points(it->predictedPoints),
                                   points(it->actualPoints)};
        for (int c = 0; c < cells.size(); ++c) m_table->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
}

}  // namespace examora::ui
