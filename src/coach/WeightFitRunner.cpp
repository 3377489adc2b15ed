/*
 * Runs fitWeights at most once a day on a worker thread and stores its outcome. startIfDue checks
 * the day key and the threshold, then starts a thread that opens its own connection to the bank
 * file, reads the log and fits; the thread writes m_result, m_error or m_belowThreshold. collect,
 * queued back to the runner's thread when that thread finishes, reads them and writes the weights,
 * the FitRecord and the day. stop raises m_stop, which the progress callback turns into a
 * cancelled fit, and waits for the thread.
 */
#include "WeightFitRunner.h"

#include "CoachLogging.h"
#include "CoachSettings.h"
#include "ReviewLog.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QStringList>
#include <QThread>

#include <cmath>

namespace examora::coach {

namespace {
// The ISO day of the last stored outcome; startIfDue compares it with today.
const QString kFitDay = QStringLiteral("WEIGHT_FIT_DAY");
// Seven comma-separated numbers, in the order save writes them and load reads them.
const QString kFitScores = QStringLiteral("WEIGHT_FIT_SCORES");
}  // namespace

std::optional<FitRecord> FitRecord::load(Database& db) {
    CoachSettings settings(db);
    const std::optional<QString> day = settings.value(kFitDay);
    const std::optional<QString> scores = settings.value(kFitScores);
    if (!day || !scores) return std::nullopt;
    const QStringList parts = scores->split(QLatin1Char(','));
    // Any other count, a number that does not parse or is not finite, or an invalid day makes the
    // whole record absent rather than partial.
    if (parts.size() != 7) return std::nullopt;
    double v[7] = {};
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        v[i] = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(v[i])) return std::nullopt;
    }
    FitRecord r;
    r.day = QDate::fromString(*day, Qt::ISODate);
    if (!r.day.isValid()) return std::nullopt;
    // Review counts are stored as plain numbers alongside the scores and truncated back to
    // integers.
    r.trainReviews = static_cast<std::int64_t>(v[0]);
    r.defaults = {static_cast<std::int64_t>(v[1]), v[2], v[3]};
    r.fitted = {static_cast<std::int64_t>(v[4]), v[5], v[6]};
    return r;
}

void FitRecord::save(Database& db) const {
    CoachSettings settings(db);
    // Seventeen significant digits let each double read back as the same value.
    const auto n = [](double x) { return QString::number(x, 'g', 17); };
    settings.setValue(kFitScores, QStringList{QString::number(trainReviews), QString::number(defaults.reviews),
                                              n(defaults.logLoss), n(defaults.rmseBins),
                                              QString::number(fitted.reviews), n(fitted.logLoss), n(fitted.rmseBins)}
                                      .join(QLatin1Char(',')));
    settings.setValue(kFitDay, day.toString(Qt::ISODate));
}

WeightFitRunner::WeightFitRunner(Database& db, QObject* parent)
    : QObject(parent), m_db(db), m_clock([] { return QDateTime::currentDateTime(); }) {}

WeightFitRunner::~WeightFitRunner() { stop(); }

void WeightFitRunner::setClock(std::function<QDateTime()> clock) {
    // An empty function restores the system clock.
    m_clock = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
}

bool WeightFitRunner::thresholdReached() {
    CoachSettings settings(m_db);  // makes sure the coach's tables are there
    const std::int64_t reviews = m_db.scalar(QStringLiteral("select count(*) from tbl_review_log")).toLongLong();
    // The cheap count comes first; the distinct-day query runs only when the log is large enough.
    if (reviews < FitThreshold::kMinimumReviews) return false;
    // Calendar days in UTC, as FitThreshold counts them.
    const std::int64_t days =
        m_db.scalar(QStringLiteral("select count(distinct REVIEWED_AT / %1 - (REVIEWED_AT < 0 and REVIEWED_AT % %1 "
                                   "<> 0)) from tbl_review_log")
                        .arg(Fsrs::kDayMs))
            .toLongLong();
    return days >= FitThreshold::kMinimumDays;
}

bool WeightFitRunner::startIfDue() {
    // One fit at a time, and none on a closed database.
    if (m_thread || !m_db.isOpen()) return false;
    const QDate today = m_clock().date();
    // A day already recorded, by a stored fit or a below-threshold read, means no second fit
    // today; a failed or cancelled fit leaves the day unset and may start again.
    if (CoachSettings(m_db).value(kFitDay) == today.toString(Qt::ISODate)) return false;
    if (!thresholdReached()) return false;

    // Results of an earlier run are cleared before the new thread can write them.
    m_stop = false;
    m_result.reset();
    m_belowThreshold = false;
    m_error.clear();
    // Kept for collect, which drops the result when the log has shrunk since.
    m_logSizeAtStart = ReviewLog(m_db).size();
    const QString path = m_db.path();
    // The lambda captures the path, not m_db: the thread works only through the connection it
    // opens.
    m_thread = QThread::create([this, path] {
        std::vector<ReviewEvent> events;
        try {
            // `own` lives only inside the try block, so its connection is closed before the long
            // fit begins.
            Database own;
            openBank(own, path, true);
            events = ReviewLog(own).events();
        } catch (const DbError& e) {
            // Written on the fit's thread; collect reads it only after waiting for that thread.
            m_error = e.message();
            return;
        }
        // Checked again on the events actually read, which may differ from the earlier count in
        // the database.
        if (!FitThreshold::reached(events)) {
            m_belowThreshold = true;
            return;
        }
        m_result = fitWeights(std::move(events), kSteps, [this](int done, int total) {
            // m_stop is read before and after the signal, so a stop raised in between ends the fit
            // at this step.
            if (m_stop) return false;
            emit progressed(done, total);
            return !m_stop;
        });
    });
    m_thread->setObjectName(QStringLiteral("weightFit"));
    // Queued so collect runs on the runner's thread; the captured pointer makes the call do
    // nothing once stop() has already taken this thread down.
    connect(
        m_thread, &QThread::finished, this,
        [this, thread = m_thread] {
            if (m_thread == thread) collect();
        },
        Qt::QueuedConnection);
    qCInfo(lcCoach).noquote() << "fitting personal weights on" << m_logSizeAtStart << "reviews";
    // Started only after the finished connection exists, so its end cannot be missed.
    m_thread->start(QThread::LowPriority);
    emit started();
    return true;
}

void WeightFitRunner::stop() {
    if (!m_thread) return;
    // The fit sees the flag at its next progress call; the thread is then deleted without collect,
    // so nothing is stored and the day stays unset.
    m_stop = true;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void WeightFitRunner::collect() {
    // finished is emitted before the thread has fully ended; wait holds the delete until it has.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // On a read error nothing is stored, not even the day, so the next startIfDue tries again.
    if (!m_error.isEmpty()) {
        qCWarning(lcCoach).noquote() << "personal weights not fitted:" << m_error;
        emit failed(m_error);
        return;
    }
    CoachSettings settings(m_db);
    const QDate today = m_clock().date();
    if (m_belowThreshold) {
        // The count in the database and the log read disagree (a log written meanwhile elsewhere): tried tomorrow.
        settings.setValue(kFitDay, today.toString(Qt::ISODate));
        // Earlier weights are kept; the signal tells whether personal ones are stored.
        emit finished(settings.personalWeights().has_value());
        return;
    }
    // A cancelled fit stores nothing and emits no signal.
    if (!m_result || m_result->cancelled) return;
    // A bank replaced while the fit ran (a restore) holds another log: its weights are not these.
    if (ReviewLog(m_db).size() < m_logSizeAtStart) {
        qCInfo(lcCoach) << "personal weights dropped: the log changed under the fit";
        return;
    }
    const WeightFit& fit = *m_result;
    const bool personal = fit.better();
    {
        Savepoint unit(m_db);
        // When the defaults win, nullopt clears personal weights from any earlier fit; both writes
        // share one savepoint, released only after each has succeeded.
        settings.setPersonalWeights(personal ? std::optional<FsrsWeights>(fit.weights) : std::nullopt);
        // save writes the day too, so no other fit starts today.
        FitRecord{today, fit.trainReviews, fit.defaults, fit.fitted}.save(m_db);
        unit.release();
    }
    qCInfo(lcCoach).noquote() << QStringLiteral(
                                     "personal weights %1: log loss default %2 fitted %3, RMSE(bins) "
                                     "default %4 fitted %5")
                                     .arg(personal ? QStringLiteral("in use") : QStringLiteral("not better"))
                                     .arg(fit.defaults.logLoss)
                                     .arg(fit.fitted.logLoss)
                                     .arg(fit.defaults.rmseBins)
                                     .arg(fit.fitted.rmseBins);
    // settings.model() now reflects the weights just stored, so memory states are rebuilt under
    // them before listeners hear finished.
    ReviewLog(m_db, settings.model()).ensureMemoryStatesCurrent();
    emit finished(personal);
}

}  // namespace examora::coach
