#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of the record browser, notes, search and feedback.
// Warnings and worse also go to the daily log once the program has installed its log handler; the rest is
// off unless asked for (QT_LOGGING_RULES="examora.*.info=true").
inline const QLoggingCategory& lcRecords() {
    static const QLoggingCategory category("examora.records", QtWarningMsg);
    return category;
}

}  // namespace examora
