#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of the shell: start-up, main window, update check.
// Warnings and worse also go to the daily log once the program has installed its log handler.
inline const QLoggingCategory& lcApp() {
    static const QLoggingCategory category("examora.app");
    return category;
}

}  // namespace examora
