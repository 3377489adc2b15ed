/*
 * Stores one error report per question (LEVEL_ID, LEVEL_TYPE) in the local bank and sends it, with
 * its origin, to a remote SQL Server through Qt's ODBC driver. Every remote send runs in one
 * transaction on its own uniquely named connection. The two asynchronous senders start that
 * transaction on a detached thread and poll a shared SendState. Once the time limit passes, the
 * state is marked abandoned, and the worker then rolls back instead of committing, unless it had
 * already reached the commit. A process-wide counter of running sends lets the program's end wait
 * up to three seconds for workers, and feedbackQuestionBody renders the question for the feedback
 * window.
 */
#include "ErrorFeedback.h"

#include "records/RecordsLogging.h"
#include "store/BankCodes.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace examora::records {

// The index into this array is the index into FeedbackReport::flags, and both the local and the
// remote SQL list and bind the category columns in this order.
const std::array<const char*, FeedbackReport::kCategories> FeedbackReport::kColumns = {
    "image_not_show", "not_in_outline",  "not_in_subject",   "old_problem",      "error_word",
    "train_not_stem", "train_not_image", "train_not_answer", "train_error_word", "repeat_problem"};

QString FeedbackServer::connectionString() const {
    // Braces keep a value with ';', '=' or braces in one piece; plain values go as they are, since not every
    // driver strips the braces.
    auto braced = [](const QString& v) -> QString {
        // Matches any of ';', '=', '{', '}', or whitespace at either end; any such value is
        // wrapped.
        static const QRegularExpression special(QStringLiteral("[;={}]|^\\s|\\s$"));
        if (!v.contains(special)) return v;
        // Inside braces a '}' is doubled, so "a}b" becomes "{a}}b}".
        return QLatin1Char('{') + QString(v).replace(QLatin1Char('}'), QStringLiteral("}}")) + QLatin1Char('}');
    };
    // The driver name is always braced, and only user and password pass through `braced`. The
    // first arg fills %1 and %2, the second %3, and the last %4 to %6.
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6")
        .arg(odbcDriver, host)
        .arg(port)
        .arg(catalog, braced(user), braced(password));
}

// Fills every field with fixed values; the time limit of 10 seconds equals the struct's default.
FeedbackServer productionFeedbackServer() {
    // The maker's feedback server (Microsoft SQL Server through FreeTDS).
    FeedbackServer s;
    s.odbcDriver = QStringLiteral("FreeTDS");
    s.host = QStringLiteral("feedback.examora.invalid");
    s.port = 1433;
    s.catalog = QStringLiteral("qlfback");
    s.user = QStringLiteral("sa");
    s.password = QStringLiteral("k3n9h7z0g6u8d1w3");
    s.timeoutSeconds = 10;
    return s;
}

// Counts first, so zero rows or duplicate rows both give no report.
std::optional<FeedbackReport> loadLocalFeedback(Database& db, std::int64_t levelId, int levelType) {
    const int rows =
        db.scalar(QStringLiteral("select count(*) from TBL_ERROR_FEEDBACK where LEVEL_ID=? and LEVEL_TYPE=?"), levelId,
                  levelType)
            .toInt();
    // Only a count of exactly one goes on to read the row.
    if (rows != 1) return std::nullopt;
    Statement st = db.prepare(QStringLiteral("select * from TBL_ERROR_FEEDBACK where LEVEL_ID=? and LEVEL_TYPE=?"));
    st.bindAll(levelId, levelType);
    if (!st.next()) return std::nullopt;
    FeedbackReport r;
    r.levelId = levelId;
    r.levelType = levelType;
    for (int i = 0; i < FeedbackReport::kCategories; ++i)
        r.flags[i] = st.int64(QString::fromLatin1(FeedbackReport::kColumns[i])) == 1;
    r.content = st.text(u"FEEDBACK_CONTENT");
    return r;
}

// The update or insert is chosen from a fresh count. Any count other than one inserts a new row.
void saveLocalFeedback(Database& db, const FeedbackReport& r) {
    QString assignments;
    // Gives "image_not_show=?,...,repeat_problem=?," with a trailing comma, so FEEDBACK_CONTENT
    // can follow directly in both statements.
    for (const char* c : FeedbackReport::kColumns) assignments += QLatin1String(c) + QStringLiteral("=?,");
    const int rows =
        db.scalar(QStringLiteral("select count(*) from TBL_ERROR_FEEDBACK where LEVEL_ID=? and LEVEL_TYPE=?"),
                  r.levelId, r.levelType)
            .toInt();
    // The insert's column list is `assignments` with every "=?" removed, which leaves ten names
    // plus FEEDBACK_CONTENT, LEVEL_ID and LEVEL_TYPE, matching its 13 placeholders. Only the taken
    // branch is evaluated, so the in-place replace never touches the update.
    Statement st = rows == 1
                       ? db.prepare(QStringLiteral("update TBL_ERROR_FEEDBACK set %1FEEDBACK_CONTENT=?, LEVEL_ID=?, "
                                                   "LEVEL_TYPE=? where LEVEL_ID=? and LEVEL_TYPE=?")
                                        .arg(assignments))
                       : db.prepare(QStringLiteral("insert into TBL_ERROR_FEEDBACK (%1FEEDBACK_CONTENT, LEVEL_ID, "
                                                   "LEVEL_TYPE) values (?,?,?,?,?,?,?,?,?,?,?,?,?)")
                                        .arg(assignments.replace(QStringLiteral("=?"), QString())));
    // Positions start at 1: flags take 1 to 10, content 11, id 12 and type 13. The update's where
    // clause adds 14 and 15.
    int i = 0;
    for (bool f : r.flags) st.bind(++i, f ? 1 : 0);
    st.bind(++i, r.content);
    st.bind(++i, r.levelId);
    st.bind(++i, r.levelType);
    if (rows == 1) {
        st.bind(++i, r.levelId);
        st.bind(++i, r.levelType);
    }
    st.exec();
}

namespace {

// Maps an empty driver message to a fixed text, so a failing send always carries a reason.
QString sqlError(const QSqlError& e) {
    const QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("unknown error") : t;
}

// Runs on an open connection inside the caller's transaction. It counts first, then updates or
// inserts, and on any step's failure it returns false with the driver's text in `error`, if given.
bool sendOn(QSqlDatabase& db, const FeedbackReport& r, const FeedbackOrigin& o, QString* error) {
    QSqlQuery q(db);
    auto fail = [&](const QSqlError& e) {
        if (error) *error = sqlError(e);
        return false;
    };
    if (!q.prepare(QStringLiteral("select count(*) from TBL_ERROR_FEEDBACK where LEVEL_ID=? and LEVEL_TYPE=?")))
        return fail(q.lastError());
    q.addBindValue(static_cast<qlonglong>(r.levelId));
    q.addBindValue(r.levelType);
    if (!q.exec() || !q.next()) return fail(q.lastError());
    const int rows = q.value(0).toInt();
    // Releases the count's result set before the next statement on the same connection.
    q.finish();

    // Sixteen columns in order: three origin fields, the ten categories, then FEEDBACK_CONTENT,
    // LEVEL_ID and LEVEL_TYPE.
    QStringList columns = {QStringLiteral("lei"), QStringLiteral("xueke"), QStringLiteral("first_Row1")};
    for (const char* c : FeedbackReport::kColumns) columns << QString::fromLatin1(c);
    columns << QStringLiteral("FEEDBACK_CONTENT") << QStringLiteral("LEVEL_ID") << QStringLiteral("LEVEL_TYPE");
    QString sql;
    // The join leaves the last column without "=?", so it is appended before the where clause.
    if (rows == 1) {
        sql = QStringLiteral("update TBL_ERROR_FEEDBACK set ") + columns.join(QStringLiteral("=?,")) +
              QStringLiteral("=? where LEVEL_ID=? and LEVEL_TYPE=?");
    } else {
        // The report's key (LEVEL_ID, LEVEL_TYPE) makes a second insert of it a no-op: a report sent again after
        // an attempt that reached the server unnoticed, or sent from two places at once, stays one row.
        sql = QStringLiteral("insert into TBL_ERROR_FEEDBACK (") + columns.join(QLatin1Char(',')) +
              QStringLiteral(") select ") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
              QStringLiteral(" where not exists (select 1 from TBL_ERROR_FEEDBACK where LEVEL_ID=? and LEVEL_TYPE=?)");
    }
    // Both statements take 18 values: the update's 16 assignments and 2 keys in its where clause,
    // and the insert's 16 values and 2 keys in its "not exists" test. The same binding sequence
    // below therefore serves both.
    QSqlQuery w(db);
    if (!w.prepare(sql)) return fail(w.lastError());
    w.addBindValue(o.lei);
    w.addBindValue(o.xueke);
    w.addBindValue(o.firstRow1);
    for (bool f : r.flags) w.addBindValue(f ? 1 : 0);
    w.addBindValue(r.content);
    w.addBindValue(static_cast<qlonglong>(r.levelId));
    w.addBindValue(r.levelType);
    // The key is bound a second time for the where clause or the "not exists" subquery.
    w.addBindValue(static_cast<qlonglong>(r.levelId));
    w.addBindValue(r.levelType);
    if (!w.exec()) return fail(w.lastError());
    return true;
}

}  // namespace

namespace {

// One send on its way, shared by the worker and the window that waits for it.
struct SendState {
    // Guards every field below. The worker and the waiting side touch them only under this lock.
    std::mutex mutex;
    // Set once by the worker when the send has ended. `ok` and `error` are only read after it is
    // set.
    bool done = false;
    bool ok = false;
    bool committing = false;  // past the point where the report can still be withheld
    bool abandoned = false;   // the window gave up: the report must not reach the server any more
    QString error;
};

// Sends still under way. The program waits for them briefly when it ends, so that no worker is left inside
// the SQL module while it is being torn down.
struct RunningSends {
    std::mutex mutex;
    std::condition_variable changed;
    // Raised in launchSend before the thread starts and lowered by the worker as its last step.
    int count = 0;
};

RunningSends& runningSends() {
    // Kept on the heap and never freed, so a detached worker can still lock it during static
    // destruction.
    static RunningSends* sends = new RunningSends;  // outlives every worker: never destroyed
    return *sends;
}

// Registered through qAddPostRoutine and so run while the application object is destroyed. It
// returns at once when nothing runs, and otherwise waits at most 3 s.
void waitForRunningSendsAtExit() {
    RunningSends& r = runningSends();
    std::unique_lock lock(r.mutex);
    if (r.count == 0) return;
    qCWarning(lcRecords) << "the program ends with" << r.count << "feedback send(s) under way; they are cancelled";
    r.changed.wait_for(lock, std::chrono::seconds(3), [&r] { return r.count == 0; });
}

// The send itself, in one transaction that is committed only when `state` allows it.
bool sendInTransaction(const FeedbackServer& server, const FeedbackReport& report, const FeedbackOrigin& origin,
                       QString* error, SendState* state) {
    // A fresh name per send, so no two threads ever share one Qt SQL connection.
    const QString name = QStringLiteral("feedback-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        if (!db.isValid()) {
            if (error) *error = QStringLiteral("the ODBC driver of Qt SQL is not available");
        } else {
            db.setDatabaseName(server.connectionString());
            // The same value serves as both the login and the connection timeout.
            db.setConnectOptions(
                QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(server.timeoutSeconds));
            if (!db.open()) {
                if (error) *error = sqlError(db.lastError());
            } else if (!db.transaction()) {
                if (error) *error = sqlError(db.lastError());
                db.close();
            } else {
                ok = sendOn(db, report, origin, error);
                // The abandoned check and the committing mark happen under one lock. Either the
                // waiter gave up first and nothing is committed, or committing is set and the
                // waiter grants up to twice the limit. Without a state, as in sendRemoteFeedback,
                // nothing is checked.
                if (ok && state) {
                    std::lock_guard lock(state->mutex);
                    if (state->abandoned) {
                        ok = false;
                        if (error) *error = QStringLiteral("cancelled: the time limit had passed");
                    } else {
                        state->committing = true;
                    }
                }
                if (ok) {
                    ok = db.commit();
                    if (!ok && error) *error = sqlError(db.lastError());
                }
                // Any failure, an abandoned send or a failed commit is rolled back.
                if (!ok) db.rollback();
                db.close();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

}  // namespace

// Runs in the caller's thread with no state, so the only time limits are the connection's own
// timeouts.
bool sendRemoteFeedback(const FeedbackServer& server, const FeedbackReport& report, const FeedbackOrigin& origin,
                        QString* error) {
    const bool ok = sendInTransaction(server, report, origin, error, nullptr);
    // With a null `error` the logged reason is empty.
    if (!ok) qCWarning(lcRecords) << "feedback not sent:" << (error ? *error : QString());
    return ok;
}

namespace {

// Starts a send on a worker thread; the state tells the caller how it goes.
std::shared_ptr<SendState> launchSend(const FeedbackServer& server, const FeedbackReport& report,
                                      const FeedbackOrigin& origin) {
    // The exit wait is registered once, on the first asynchronous send.
    static std::once_flag exitHook;
    std::call_once(exitHook, [] { qAddPostRoutine(waitForRunningSendsAtExit); });

    // Shared with the worker. The worker's lambda copies server, report and origin, so they
    // outlive the caller's arguments.
    auto state = std::make_shared<SendState>();
    {
        std::lock_guard lock(runningSends().mutex);
        ++runningSends().count;
    }
    // A plain thread that may outlive the wait: a server that never answers must not hold the window. Once the
    // wait has given up, the send is cancelled: rolled back if it ever gets that far, so a report shown as
    // failed never reaches the server later.
    std::thread([server, report, origin, state] {
        QString e;
        const bool ok = sendInTransaction(server, report, origin, &e, state.get());
        // `late` means the waiting side already gave up. The outcome is then only logged, since
        // nobody reads the state any more.
        bool late = false;
        {
            std::lock_guard lock(state->mutex);
            state->ok = ok;
            state->error = e;
            state->done = true;
            late = state->abandoned;
        }
        if (late)
            qCInfo(lcRecords) << "a feedback send past its time limit ended:" << (ok ? QStringLiteral("sent") : e);
        // Lowered after the state is written, so the exit wait never ends before the outcome is
        // recorded.
        RunningSends& r = runningSends();
        std::lock_guard lock(r.mutex);
        --r.count;
        r.changed.notify_all();
    }).detach();
    return state;
}

// Whether the wait for a send is over, `elapsedMs` after it began; sets the outcome when it is.
bool sendSettled(SendState& state, qint64 elapsedMs, qint64 limitMs, bool* ok, QString* error, int timeoutSeconds) {
    std::lock_guard lock(state.mutex);
    if (state.done) {
        *ok = state.ok;
        *error = state.error;
        return true;
    }
    // Still committing after twice the limit: the server holds the answer, the report is lost to us.
    if ((elapsedMs >= limitMs && !state.committing) || elapsedMs >= 2 * limitMs) {
        state.abandoned = true;
        *ok = false;
        *error =
            state.committing
                ? QStringLiteral("no answer from the feedback server to the commit within %1 s").arg(2 * timeoutSeconds)
                : QStringLiteral("no answer from the feedback server within %1 s; the send is cancelled")
                      .arg(timeoutSeconds);
        return true;
    }
    return false;
}

}  // namespace

// Blocks the caller but runs a nested event loop, polling every 20 ms until sendSettled reports an
// outcome.
bool sendRemoteFeedbackWithin(const FeedbackServer& server, const FeedbackReport& report, const FeedbackOrigin& origin,
                              QString* error) {
    const std::shared_ptr<SendState> state = launchSend(server, report, origin);
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = qint64(server.timeoutSeconds) * 1000;
    bool ok = false;
    QString why;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    // The lambda captures locals by reference; the loop runs and ends inside this function.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (sendSettled(*state, clock.elapsed(), limit, &ok, &why, server.timeoutSeconds)) loop.quit();
    });
    poll.start();
    // A send already settled at the first check skips the loop. User input is excluded while
    // waiting, though painting and timers go on.
    if (!sendSettled(*state, clock.elapsed(), limit, &ok, &why, server.timeoutSeconds))
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (error) *error = why;
    if (!ok) qCWarning(lcRecords) << "feedback not sent:" << why;
    return ok;
}

// The poll timer is a child of `context`, so deleting `context` stops the polling and `done` is
// never called.
void sendRemoteFeedbackLater(const FeedbackServer& server, const FeedbackReport& report, const FeedbackOrigin& origin,
                             QObject* context, std::function<void(bool ok, const QString& error)> done) {
    const std::shared_ptr<SendState> state = launchSend(server, report, origin);
    auto* poll = new QTimer(context);
    poll->setInterval(50);
    // Shared so that every copy of the polling lambda reads the one clock started here.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const qint64 limit = qint64(server.timeoutSeconds) * 1000;
    const int timeoutSeconds = server.timeoutSeconds;
    QObject::connect(poll, &QTimer::timeout, context, [poll, state, clock, limit, timeoutSeconds, done] {
        bool ok = false;
        QString why;
        // Unsettled: the timer keeps polling every 50 ms.
        if (!sendSettled(*state, clock->elapsed(), limit, &ok, &why, timeoutSeconds)) return;
        // Stopping and deleting the timer ensures `done` runs at most once.
        poll->stop();
        poll->deleteLater();
        if (!ok) qCWarning(lcRecords) << "feedback not sent:" << why;
        done(ok, why);
    });
    // The context going away (the program ends) cancels the wait; the send is then rolled back if it can be.
    QObject::connect(poll, &QObject::destroyed, [state] {
        std::lock_guard lock(state->mutex);
        if (!state->done) state->abandoned = true;
    });
    poll->start();
}

namespace {

// The span and the hidden result div both carry LEVEL_ID in their ids; the paragraph shows
// LEVEL_CODE and LEVEL_VALUE.
QString questionSpan(const Statement& q) {
    return QStringLiteral(
               "<span id=problem_%1><p>%2、&nbsp&nbsp%3</p><div  style=\"DISPLAY: none\" value=\"error\" "
               "id=\"result_%1\"></div></span>")
        .arg(q.text(u"LEVEL_ID"), q.text(u"LEVEL_CODE"), q.text(u"LEVEL_VALUE"));
}

// One line per option; `blanksBeforeName` is the spacing the two forms of the line use.
QString optionLines(Database& db, const QString& optionSql, std::int64_t levelId, const QString& type,
                    const QString& blanksBeforeName) {
    QString out;
    Statement st = db.prepare(optionSql);
    st.bind(1, levelId);
    while (st.next()) {
        out += QStringLiteral(
                   "<input  style=\"cursor:hand;\"%1name=\"answer_%2\"  id=\"answer_select_%3\" "
                   "type=\"%4\" value=\"%5\" />%5、%6</br></br>")
                   .arg(blanksBeforeName, QString::number(levelId), st.text(u"QUESTION_ID"), type,
                        st.text(u"QUESTION_CODE"), st.text(u"QUESTION_VALUE"));
    }
    return out;
}

}  // namespace

// An unknown kind, or a question with no row, gives an empty string.
QString feedbackQuestionBody(Database& db, std::int64_t levelId, int itemKind) {
    // Two blanks precede the name for single and multiple forms, one blank for options under a
    // stem.
    const QString two = QStringLiteral("  "), one = QStringLiteral(" ");
    // Returns a prepared, bound statement that has not been stepped yet.
    auto row = [&](const QString& sql) {
        Statement st = db.prepare(sql);
        st.bind(1, levelId);
        return st;
    };
    const auto kind = static_cast<ItemKind>(itemKind);
    switch (kind) {
        case ItemKind::Single:
        case ItemKind::Multiple: {
            Statement q = row(QStringLiteral("select * from %1 where level_id=?").arg(itemTableOf(itemKind)));
            if (!q.next()) return {};
            return questionSpan(q) +
                   optionLines(db,
                               QStringLiteral("select * from %1 where LEVEL_ID=? order by QUESTION_CODE")
                                   .arg(optionTableOf(itemKind)),
                               levelId, kind == ItemKind::Single ? QStringLiteral("radio") : QStringLiteral("checkbox"),
                               two);
        }
        case ItemKind::SharedStem:
        case ItemKind::Exercise: {
            const QString items = itemTableOf(itemKind), options = optionTableOf(itemKind);
            Statement q = row(QStringLiteral("select * from %1 where  level_id=?").arg(items));
            if (!q.next()) return {};
            const bool exercise = kind == ItemKind::Exercise;
            // Only an exercise reads its own level_type. For a shared stem the form is -1 and is
            // never compared.
            const auto form = static_cast<ItemKind>(exercise ? q.int64(u"level_type") : -1);
            // An exercise in a single or multiple form is shown like a plain question of that
            // form, without a stem.
            if (exercise && (form == ItemKind::Single || form == ItemKind::Multiple)) {
                return questionSpan(q) +
                       optionLines(
                           db, QStringLiteral("select * from %1 where LEVEL_ID=? order by QUESTION_CODE").arg(options),
                           levelId, form == ItemKind::Single ? QStringLiteral("radio") : QStringLiteral("checkbox"),
                           two);
            }
            // An exercise in any other form than SharedStem or CaseStem shows nothing.
            if (exercise && form != ItemKind::SharedStem && form != ItemKind::CaseStem) return {};
            Statement stem = db.prepare(QStringLiteral("select * from %1 where level_id = ?").arg(items));
            // The stem is the row of the same table whose level_id is this item's UPPER_LEVEL_ID.
            stem.bind(1, q.int64(u"UPPER_LEVEL_ID"));
            const bool hasStem = stem.next();
            // Without a stem an empty paragraph still comes first.
            QString body = QStringLiteral("<p>%1</p>").arg(hasStem ? stem.text(u"LEVEL_VALUE") : QString());
            body += questionSpan(q);
            // The input type follows the stem's form: 0 (or exercise 3) one answer, 1 (or exercise 7) several.
            const QVariant stemForm = hasStem ? stem.value(u"level_type") : QVariant();
            QString type;
            // For exercises the type follows the item's own form. For shared stems the stem's
            // level_type is compared as text, and any other value, or no stem, leaves the type
            // empty.
            if (exercise)
                type = form == ItemKind::SharedStem ? QStringLiteral("radio") : QStringLiteral("checkbox");
            else if (stemForm.isValid() && stemForm.toString() == QLatin1String("0"))
                type = QStringLiteral("radio");
            else if (stemForm.isValid() && stemForm.toString() == QLatin1String("1"))
                type = QStringLiteral("checkbox");
            // An empty type shows the question without options.
            if (!type.isEmpty())
                body += optionLines(
                    db, QStringLiteral("select * from %1  where LEVEL_ID=? order by QUESTION_CODE").arg(options),
                    levelId, type, one);
            return body;
        }
        case ItemKind::Subjective:
        case ItemKind::Matching: {
            // No options to show: the stem, then the question.
            Statement q = row(QStringLiteral("select * from %1 where level_id=?").arg(itemTableOf(itemKind)));
            if (!q.next()) return {};
            QString body;
            // The stem is looked up only for a positive UPPER_LEVEL_ID; a missing stem row just
            // leaves it out.
            if (q.int64(u"UPPER_LEVEL_ID") > 0) {
                Statement stem =
                    db.prepare(QStringLiteral("select * from %1 where level_id = ?").arg(itemTableOf(itemKind)));
                stem.bind(1, q.int64(u"UPPER_LEVEL_ID"));
                if (stem.next()) body += QStringLiteral("<p>%1</p>").arg(stem.text(u"LEVEL_VALUE"));
            }
            return body + questionSpan(q);
        }
        default:
            return {};
    }
}

}  // namespace examora::records
