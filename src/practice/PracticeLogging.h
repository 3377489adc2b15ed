#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of the outline, chapter list and practice window.
// Warnings and worse also go to the daily log once the program has installed its log handler.
inline const QLoggingCategory& lcPractice() {
    static const QLoggingCategory category("examora.practice");
    return category;
}

}  // namespace examora
