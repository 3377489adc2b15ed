#pragma once

// GUI tests that show pages: the page scheme must be registered before the QApplication exists.

#include "browser/ui/PageScheme.h"

#include <QApplication>
#include <QtTest>

#define EXAMORA_BROWSER_TEST_MAIN(TestObject)                \
    int main(int argc, char* argv[]) {                       \
        examora::browser::registerPageScheme();              \
        QApplication app(argc, argv);                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);             \
        TestObject tc;                                       \
        QTEST_SET_MAIN_SOURCE_PATH                           \
        return QTest::qExec(&tc, argc, argv);                \
    }
