#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of the study report.
// Warnings and worse also go to the daily log once the program has installed its log handler.
inline const QLoggingCategory& lcReport() {
    static const QLoggingCategory category("examora.report");
    return category;
}

}  // namespace examora
