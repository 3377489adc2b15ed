/*
 * On Windows the shipped and system calculator are both calc.exe.
 */
#include "Calculator.h"

namespace examora::exam {

QString shippedCalculatorName() { return QStringLiteral("calc.exe"); }

QStringList systemCalculators() { return {QStringLiteral("calc.exe")}; }

}  // namespace examora::exam
