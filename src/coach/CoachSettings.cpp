/*
 * Reads and writes the coach's named text values in tbl_coach_setting and turns two of them into
 * typed settings: a daily question budget and the memory-model weights, stored as one
 * comma-separated line. Each typed getter falls back to a default when the stored text is missing
 * or unreadable, so model() yields an Fsrs in every case. The constructor makes sure the program's
 * own tables exist before any query runs.
 */
#include "CoachSettings.h"

#include "store/Database.h"
#include "store/OwnTables.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace examora::coach {

namespace {
const QString kDailyBudget = QStringLiteral("DAILY_BUDGET");
const QString kPersonalWeights = QStringLiteral("PERSONAL_WEIGHTS");
}  // namespace

CoachSettings::CoachSettings(Database& db) : m_db(db) { ensureOwnTables(m_db); }

std::optional<QString> CoachSettings::value(const QString& name) {
    const QVariant v = m_db.scalar(QStringLiteral("select VALUE from tbl_coach_setting where NAME=?"), name);
    // No row and a NULL VALUE both read as no value, so callers never tell the two apart.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
}

void CoachSettings::setValue(const QString& name, const QString& value) {
    m_db.prepare(QStringLiteral("insert or replace into tbl_coach_setting (NAME, VALUE) values (?, ?)"))
        .bindAll(name, value)
        .exec();
}

int CoachSettings::dailyBudget() {
    bool ok = false;
    // Missing text, text that is not a number, zero and negatives all give the default; 9000 is
    // cut to kMaximumDailyBudget.
    const int n = value(kDailyBudget).value_or(QString()).toInt(&ok);
    return ok && n >= 1 ? std::min(n, kMaximumDailyBudget) : kDefaultDailyBudget;
}

void CoachSettings::setDailyBudget(int questions) {
    setValue(kDailyBudget, QString::number(std::clamp(questions, 1, kMaximumDailyBudget)));
}

std::optional<FsrsWeights> CoachSettings::personalWeights() {
    const std::optional<QString> text = value(kPersonalWeights);
    if (!text || text->isEmpty()) return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(','));
    // A line with any other count of parts than the array's size is rejected whole rather than
    // partly used.
    if (parts.size() != static_cast<qsizetype>(FsrsWeights().size())) return std::nullopt;
    FsrsWeights w{};
    for (std::size_t i = 0; i < w.size(); ++i) {
        bool ok = false;
        w[i] = parts[static_cast<qsizetype>(i)].toDouble(&ok);
        // A damaged value falls back to the defaults rather than scheduling with nonsense.
        if (!ok || !std::isfinite(w[i])) return std::nullopt;
    }
    return w;
}

void CoachSettings::setPersonalWeights(const std::optional<FsrsWeights>& weights) {
    if (!weights) {
        // Clearing deletes the row, so personalWeights() then returns empty and model() goes back
        // to the defaults.
        m_db.prepare(QStringLiteral("delete from tbl_coach_setting where NAME=?")).bindAll(kPersonalWeights).exec();
        return;
    }
    QStringList parts;
    // Seventeen significant digits let each double read back to the same value, so the personal
    // weights round-trip exactly.
    for (const double w : *weights) parts << QString::number(w, 'g', 17);
    setValue(kPersonalWeights, parts.join(QLatin1Char(',')));
}

Fsrs CoachSettings::model() {
    const std::optional<FsrsWeights> personal = personalWeights();
    return personal ? Fsrs(*personal) : Fsrs();
}

}  // namespace examora::coach
