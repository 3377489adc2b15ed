#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of the HTML view host: loads, render processes, page scripts.
// Warnings and worse also go to the daily log once the program has installed its log handler.
inline const QLoggingCategory& lcBrowser() {
    static const QLoggingCategory category("examora.browser");
    return category;
}

}  // namespace examora
