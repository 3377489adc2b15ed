#pragma once

#include <QString>
#include <QStringList>

namespace examora::exam {

// The calculator the exam window starts: the program "calc" shipped in the application folder when it is
// there ("calc.exe" on Windows), else the system's own calculator, looked up in `searchPaths` (the system
// path when empty). Empty when there is none.
QString calculatorProgram(const QString& appFolder, const QStringList& searchPaths = {});

// The platform's part (Calculator_posix.cpp, Calculator_win.cpp): the file name of the calculator shipped in
// the application folder, and the system's calculators to look for, most common first.
QString shippedCalculatorName();
QStringList systemCalculators();

}  // namespace examora::exam
