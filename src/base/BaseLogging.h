#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of the shared parts: log, configuration, message boxes, error reports.
// Warnings and worse also go to the daily log once the program has installed its log handler; the rest is
// off unless asked for (QT_LOGGING_RULES="examora.*.info=true").
inline const QLoggingCategory& lcBase() {
    static const QLoggingCategory category("examora.base", QtWarningMsg);
    return category;
}

}  // namespace examora
