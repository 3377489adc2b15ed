#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of page text, frames and page commands.
// Warnings and worse also go to the daily log once the program has installed its log handler.
inline const QLoggingCategory& lcPages() {
    static const QLoggingCategory category("examora.pages");
    return category;
}

}  // namespace examora
