#pragma once

// GUI tests: the page scheme must be registered before the QApplication exists, as in the program.

#include "browser/ui/PageScheme.h"

#include <QApplication>
#include <QtTest>

#define EXAMORA_GUI_TEST_MAIN(TestObject)                       \
    int main(int argc, char* argv[]) {                          \
        QApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        examora::browser::registerPageScheme();                 \
        QApplication app(argc, argv);                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                \
        TestObject tc;                                          \
        QTEST_SET_MAIN_SOURCE_PATH                              \
        return QTest::qExec(&tc, argc, argv);                   \
    }
