#pragma once

// Benchmarks that show windows or pages run headless like the GUI tests: offscreen, the engine's sandbox off
// (as root), and the page scheme registered before the QApplication exists, as in the program.

#include "browser/ui/PageScheme.h"

#include <QApplication>

namespace examora::bench {

inline void prepareHeadlessGui() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    browser::registerPageScheme();
}

}  // namespace examora::bench
