#pragma once

#include <QLoggingCategory>

namespace examora {

// Diagnostics of the mock exam: paper, scoring and its windows.
// Warnings and worse also go to the daily log once the program has installed its log handler.
inline const QLoggingCategory& lcExam() {
    static const QLoggingCategory category("examora.exam");
    return category;
}

}  // namespace examora
