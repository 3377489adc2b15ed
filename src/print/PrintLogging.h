#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of print preview, printing and PDF export.
inline const QLoggingCategory& lcPrint() {
    static const QLoggingCategory category("examora.print", QtWarningMsg);
    return category;
}

}  // namespace examora
