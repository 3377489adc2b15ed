#include "Calculator.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace examora::exam {

QString calculatorProgram(const QString& appFolder, const QStringList& searchPaths) {
#ifdef Q_OS_WIN
    const QString shipped = appFolder + QStringLiteral("calc.exe");
    const QStringList system{QStringLiteral("calc.exe")};
#else
    const QString shipped = appFolder + QStringLiteral("calc");
    // The desktops' calculators, most common first.
    const QStringList system{QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                             QStringLiteral("mate-calc"),        QStringLiteral("galculator"),
                             QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
#endif
    const QFileInfo info(shipped);
    if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
    for (const QString& name : system) {
        const QString found = QStandardPaths::findExecutable(name, searchPaths);
        if (!found.isEmpty()) return found;
    }
    return {};
}

}  // namespace examora::exam
