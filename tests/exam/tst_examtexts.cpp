// What the exam's windows show that is not page text: the score grid's cells, and which calculator starts.

#include "exam/Calculator.h"
#include "exam/ExamTexts.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace examora::exam;

// Table-driven checks of scoreCellText and of the calculator lookup; neither needs a bank or a
// window.
class TestExamTexts : public QObject {
    Q_OBJECT
private slots:
    void scoreCell_data();
    void scoreCell();
    void calculator_shippedBeforeSystem();
};

void TestExamTexts::scoreCell_data() {
    // The column decides the format: column 6 adds a percent sign, while columns 4 and 5 show at
    // most the decimals needed.
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("accuracy 85") << 6 << QVariant(85.0) << "85%";
    QTest::newRow("accuracy 0") << 6 << QVariant(0.0) << "0%";
    QTest::newRow("accuracy 100") << 6 << QVariant(qlonglong(100)) << "100%";
    // 12.5 rounds up to 13, so halves go up and are not rounded to even.
    QTest::newRow("accuracy rounds half up") << 6 << QVariant(12.5) << "13%";
    // 18 × 133 / 100 = 23.94, and both decimals are kept.
    QTest::newRow("shared-stem total") << 4 << QVariant(18 * 133 / 100.0) << "23.94";
    QTest::newRow("whole score") << 5 << QVariant(24.0) << "24";
    QTest::newRow("point and a half") << 5 << QVariant(1.5) << "1.5";
    QTest::newRow("count") << 2 << QVariant(qlonglong(20)) << "20";
    QTest::newRow("title as is") << 1 << QVariant(QStringLiteral("共用题干单选题")) << "共用题干单选题";
    // A null value gives an empty cell, whatever the column.
    QTest::newRow("null") << 6 << QVariant() << "";
}

void TestExamTexts::scoreCell() {
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(scoreCellText(column, value), text);
}

void TestExamTexts::calculator_shippedBeforeSystem() {
    QTemporaryDir app, system, empty;
    // The trailing slash matters, since the shipped path is built by plain concatenation.
    const QString folder = app.path() + QLatin1Char('/');
#ifdef Q_OS_WIN
    const QString shipped = folder + QStringLiteral("calc.exe");
    const QString systemCalc = system.filePath(QStringLiteral("calc.exe"));
#else
    const QString shipped = folder + QStringLiteral("calc");
    const QString systemCalc = system.filePath(QStringLiteral("xcalc"));
#endif
    // Writes a shell header and sets the owner's execute bits, so the file counts as runnable.
    auto makeProgram = [](const QString& path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser));
    };
    // A program folder and a search directory without a calculator give an empty string.
    QCOMPARE(calculatorProgram(folder, {empty.path()}), QString());
    makeProgram(systemCalc);
    QCOMPARE(calculatorProgram(folder, {system.path()}), systemCalc);
    makeProgram(shipped);
    // Once the shipped calculator exists, it is chosen ahead of the one in the search directory.
    QCOMPARE(calculatorProgram(folder, {system.path()}), shipped);
#ifndef Q_OS_WIN
    // A file that cannot be run is not a calculator.
    QFile(shipped).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(calculatorProgram(folder, {system.path()}), systemCalc);
#endif
}

QTEST_APPLESS_MAIN(TestExamTexts)
#include "tst_examtexts.moc"
