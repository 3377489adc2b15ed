/*
 * Names the calculator shipped beside the application on POSIX, and the desktop calculators tried
 * in order when it is absent.
 */
#include "Calculator.h"

namespace examora::exam {

QString shippedCalculatorName() { return QStringLiteral("calc"); }

QStringList systemCalculators() {
    // The desktops' calculators.
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),         QStringLiteral("mate-calc"),
            QStringLiteral("galculator"),       QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

}  // namespace examora::exam
