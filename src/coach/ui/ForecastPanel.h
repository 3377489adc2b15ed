#pragma once

#include "coach/SectionForecast.h"

#include <QWidget>

class QLabel;
class QTableWidget;

namespace examora {
class DataModule;
}

namespace examora::ui {

// The coach's forecasts of the mock exam sections beside the scores the papers got, with the mean error, so that
// the candidate can see how far to trust them; and how the memory model in use was chosen (the personal weights'
// fit and its scores). A tab of the study report, read again with its details.
class ForecastPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ForecastPanel(DataModule& data, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QString errorText() const;
    // Which weights the memory model uses and how well they and the defaults predicted the later part of the log.
    QString modelText() const;
    // The line shown while personal weights are being fitted; empty otherwise.
    QString fitProgressText() const;
    const coach::ForecastError& error() const { return m_error; }

    void refresh();
    // A fit in the background has reached step `done` of `total`.
    void showFitProgress(int done, int total);
    // The fit has ended (or stopped): the progress line goes and the model line is read again.
    void endFitProgress();

private:
    DataModule& m_data;
    coach::ForecastError m_error;
    QLabel* m_errorLine;
    QLabel* m_modelLine;
    QLabel* m_fitProgress;
    QTableWidget* m_table;
};

}  // namespace examora::ui
