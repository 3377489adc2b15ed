/*
 * Returns the shipped calculator if it is an executable file, else the first system calculator
 * found on the search paths, else an empty string.
 */
#include "Calculator.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace examora::exam {

QString calculatorProgram(const QString& appFolder, const QStringList& searchPaths) {
    const QFileInfo info(appFolder + shippedCalculatorName());
    if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
    for (const QString& name : systemCalculators()) {
        const QString found = QStandardPaths::findExecutable(name, searchPaths);
        if (!found.isEmpty()) return found;
    }
    return {};
}

}  // namespace examora::exam
