#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of backup, restore and the exam date.
// Warnings and worse also go to the daily log once the program has installed its log handler.
inline const QLoggingCategory& lcMaint() {
    static const QLoggingCategory category("examora.maint");
    return category;
}

}  // namespace examora
