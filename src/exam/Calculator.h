#pragma once

#include <QString>
#include <QStringList>

namespace examora::exam {

// The calculator the exam window starts: the program "calc" shipped in the application folder when it is
// there ("calc.exe" on Windows), else the system's own calculator, looked up in `searchPaths` (the system
// path when empty). Empty when there is none.
QString calculatorProgram(const QString& appFolder, const QStringList& searchPaths = {});

}  // namespace examora::exam
