#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of the review coach.
// Warnings and worse also go to the daily log once the program has installed its log handler.
inline const QLoggingCategory& lcCoach() {
    static const QLoggingCategory category("examora.coach");
    return category;
}

}  // namespace examora
