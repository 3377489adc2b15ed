#pragma once

#include "PredictionScore.h"
#include "WeightFit.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class QThread;

namespace examora {
class Database;
}

namespace examora::coach {

// The scores of the last fit that ran to its end, kept in tbl_coach_setting for the report: how the defaults and
// the fitted weights predicted the later part of the log, and the day of the fit.
struct FitRecord {
    QDate day;
    std::int64_t trainReviews = 0;
    PredictionScore defaults;
    PredictionScore fitted;

    static std::optional<FitRecord> load(Database& db);
    void save(Database& db) const;
};

// Fits personal weights in the background. startIfDue() starts a fit when the log has reached FitThreshold and no
// fit has ended yet today; the fit runs on a thread of its own with its own read-only connection to the bank file
// (the caller's connection never leaves the caller's thread), reads the log, and lets go of the file before the
// long part. Back on the caller's thread, the outcome is stored: the fitted weights when they predict the later
// part of the log better than the defaults, the defaults otherwise (personal weights from an earlier fit are
// dropped then, since they were not judged on today's log); the scores go to FitRecord, and the memory cache is
// rebuilt under the model now in use. A fit stopped part way (stop(), or the runner destroyed as the program
// closes) stores nothing and is tried again the next time.
class WeightFitRunner final : public QObject {
    Q_OBJECT
public:
    static constexpr int kSteps = 40;

    explicit WeightFitRunner(Database& db, QObject* parent = nullptr);
    ~WeightFitRunner() override;

    void setClock(std::function<QDateTime()> clock);

    // Whether the log is over the threshold (counted in the database, without reading the log whole).
    bool thresholdReached();
    // Starts a fit when one is due; returns whether it started. Throws DbError.
    bool startIfDue();
    bool isRunning() const { return m_thread != nullptr; }
    // Asks a running fit to stop and waits for its thread (at most one step of the fit).
    void stop();

signals:
    void started();
    // After each step of the fit, from the fit's thread (receivers on other threads get it queued).
    void progressed(int done, int total);
    // The fit has ended and its outcome is stored; `personal` tells which weights are in use now.
    void finished(bool personal);
    // The fit could not read the log; nothing was stored.
    void failed(const QString& message);

private:
    void collect();

    Database& m_db;
    std::function<QDateTime()> m_clock;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_stop{false};
    std::int64_t m_logSizeAtStart = 0;
    // Written by the fit's thread before it ends, read here once it has.
    std::optional<WeightFit> m_result;
    bool m_belowThreshold = false;
    QString m_error;
};

}  // namespace examora::coach
