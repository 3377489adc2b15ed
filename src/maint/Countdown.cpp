/*
 * Computes the whole-day distance to the exam and keeps the exam date in the table TBL_SETDATE.
 * saveExamDate writes the day at midnight in one fixed text format inside a transaction.
 * loadExamDate reads the first row back and accepts that format, an ISO date-time or a bare ISO
 * date, so its result can be passed straight to countdown.
 */
#include "Countdown.h"

#include "store/Database.h"

#include <cstdlib>

namespace examora::maint {

int countdown(const QDateTime& examDate, const QDateTime& now) {
    // The absolute gap is divided first so that truncation goes toward zero on both sides, and the
    // sign is applied afterwards; 36 hours before or after the exam gives 1 or -1.
    const qint64 ms = std::llabs(now.msecsTo(examDate));
    // One day is 86,400,000 ms, so 2.5 days (216,000,000 ms) gives 2.
    const int days = static_cast<int>(ms / 86'400'000);
    return now > examDate ? -days : days;
}

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Returns an invalid QDateTime for empty text or text no format accepts; a bare date becomes
// midnight of that day.
QDateTime parseStored(const QVariant& v) {
    const QString text = v.toString().trimmed();
    if (text.isEmpty()) return {};
    QDateTime t = QDateTime::fromString(text, kDateFormat);
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) t = QDate::fromString(text, Qt::ISODate).startOfDay();
    return t;
}
}  // namespace

std::optional<QDateTime> loadExamDate(Database& db) {
    Statement st = db.prepare(QStringLiteral("select * from TBL_SETDATE"));
    // An empty table means no date has been set yet.
    if (!st.next()) return std::nullopt;
    const QDateTime t = parseStored(st.value(u"KAOSDATE"));
    if (!t.isValid()) return std::nullopt;
    return t;
}

void saveExamDate(Database& db, const QDate& day) {
    const QString stored = day.startOfDay().toString(kDateFormat);
    Transaction tx(db);
    // Counting inside the transaction keeps the insert-or-update choice consistent with the write
    // that follows.
    const qint64 rows = db.scalar(QStringLiteral("select count(*) from TBL_SETDATE")).toLongLong();
    if (rows < 1) {
        Statement st = db.prepare(QStringLiteral("insert into TBL_SETDATE (id, KAOSDATE) values (1, ?)"));
        st.bind(1, stored).exec();
    } else {
        // Only the lowest-rowid row is rewritten, and its id is forced to 1; any further rows are
        // left as they are.
        Statement st = db.prepare(QStringLiteral(
            "update TBL_SETDATE set KAOSDATE = ?, id = 1 where rowid = (select min(rowid) from TBL_SETDATE)"));
        st.bind(1, stored).exec();
    }
    tx.commit();
}

}  // namespace examora::maint
