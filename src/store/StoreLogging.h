#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of the question bank and the study records.
// Warnings and worse also go to the daily log once the program has installed its log handler; the rest is
// off unless asked for (QT_LOGGING_RULES="examora.*.info=true").
inline const QLoggingCategory& lcStore() {
    static const QLoggingCategory category("examora.store", QtWarningMsg);
    return category;
}

}  // namespace examora
