#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of the shared parts: log, configuration, message boxes, error reports.
// Warnings and worse also go to the daily log once the program has installed its log handler.
inline const QLoggingCategory& lcBase() {
    static const QLoggingCategory category("examora.base");
    return category;
}

}  // namespace examora
