// The practice window's answer sheet: where its buttons go for a question total, and how answers colour and
// count them.

#include "pages/PageContract.h"
#include "practice/PracticeSheet.h"

#include <QtTest>

using namespace examora::practice;
using Mark = PracticeSheetState::Mark;

// Checks the answer sheet's layout and answer state without any window. Each `_data` slot feeds
// its rows to the slot of the same name without the suffix.
class TestPracticeSheet : public QObject {
    Q_OBJECT
private slots:
    void rows_byTotal_data();
    void rows_byTotal();
    void buttons_placedSixToARow_data();
    void buttons_placedSixToARow();
    void buttons_noneForEmptyChapter();
    void jumpScript_exactText();
    void state_answersColourAndCount_data();
    void state_answersColourAndCount();
    void state_numberWithoutButton_changesNothing();
};

// Each row gives, for one question total, the top of the first row of buttons and the vertical
// distance from one row to the next. Totals on both sides of each band edge (20/21, 30/31, 50/51,
// 80/81, 90/91, 100/101, 110/111) pin exactly where one band ends and the next begins. The pitch
// is not monotonic in the total.
void TestPracticeSheet::rows_byTotal_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("firstTop");
    QTest::addColumn<int>("pitch");
    QTest::newRow("1") << 1 << 111 << 16;
    QTest::newRow("10") << 10 << 111 << 25;
    QTest::newRow("20") << 20 << 111 << 35;
    QTest::newRow("21") << 21 << 110 << 26;
    QTest::newRow("30") << 30 << 110 << 35;
    QTest::newRow("31") << 31 << 110 << 31;
    QTest::newRow("50") << 50 << 110 << 50;
    QTest::newRow("51") << 51 << 110 << 31;
    QTest::newRow("60") << 60 << 110 << 40;
    QTest::newRow("61") << 61 << 110 << 31;
    QTest::newRow("70") << 70 << 110 << 40;
    QTest::newRow("71") << 71 << 110 << 31;
    QTest::newRow("80") << 80 << 110 << 40;
    QTest::newRow("81") << 81 << 115 << 26;
    QTest::newRow("90") << 90 << 115 << 35;
    QTest::newRow("91") << 91 << 120 << 31;
    QTest::newRow("100") << 100 << 120 << 40;
    QTest::newRow("101") << 101 << 110 << 31;
    QTest::newRow("110") << 110 << 110 << 40;
    // Above 110 the rows keep the columns' pitch, however long the chapter.
    QTest::newRow("111") << 111 << 110 << 30;
    QTest::newRow("300") << 300 << 110 << 30;
    QTest::newRow("544") << 544 << 110 << 30;
    QTest::newRow("2000") << 2000 << 110 << 30;
}

// The whole struct is compared at once, so the first top and the pitch must both match.
void TestPracticeSheet::rows_byTotal() {
    QFETCH(int, total);
    QFETCH(int, firstTop);
    QFETCH(int, pitch);
    QCOMPARE(practiceSheetRows(total), (PracticeSheetRows{firstTop, pitch}));
}

// The expected rectangles follow x = 10 + 30·column and y = firstTop + pitch·row, with row and
// column taken from number − 1 divided by six. For total 20 (top 111, pitch 35), number 20 is
// index 19: row 3, column 1, so x = 40 and y = 111 + 3·35 = 216.
void TestPracticeSheet::buttons_placedSixToARow_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("number");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("20: first") << 20 << 1 << QRect(10, 111, 27, 27);
    QTest::newRow("20: end of row 1") << 20 << 6 << QRect(160, 111, 27, 27);
    QTest::newRow("20: row 2") << 20 << 7 << QRect(10, 146, 27, 27);
    QTest::newRow("20: row 3") << 20 << 18 << QRect(160, 181, 27, 27);
    QTest::newRow("20: last") << 20 << 20 << QRect(40, 216, 27, 27);
    // With pitch 25 and 27-pixel buttons, row 2 starts at 136 while row 1 covers 111 to 137, so
    // the two rows share two pixel lines.
    QTest::newRow("10: rows overlap by 2") << 10 << 7 << QRect(10, 136, 27, 27);
    QTest::newRow("100: row 17") << 100 << 100 << QRect(100, 760, 27, 27);
    QTest::newRow("110: last, row 19") << 110 << 110 << QRect(40, 830, 27, 27);
    QTest::newRow("111: row 2") << 111 << 7 << QRect(10, 140, 27, 27);
    // Index 110 is row 18, column 2: x = 70, y = 110 + 18·30 = 650.
    QTest::newRow("111: last, row 19") << 111 << 111 << QRect(70, 650, 27, 27);
    QTest::newRow("544: row 2") << 544 << 12 << QRect(160, 140, 27, 27);
    // Index 543 is row 90, column 3: x = 100, y = 110 + 90·30 = 2810.
    QTest::newRow("544: last, row 91") << 544 << 544 << QRect(100, 2810, 27, 27);
    // Index 1999 is row 333, column 1: x = 40, y = 110 + 333·30 = 10100. This shows the fixed
    // pitch holds for very long chapters.
    QTest::newRow("2000: last, row 334") << 2000 << 2000 << QRect(40, 10100, 27, 27);
}

void TestPracticeSheet::buttons_placedSixToARow() {
    QFETCH(int, total);
    QFETCH(int, number);
    QFETCH(QRect, geometry);
    // There must be exactly one button per question. Button n sits at index n − 1.
    const QVector<PracticeSheetButton> buttons = practiceSheetButtons(total);
    QCOMPARE(buttons.size(), total);
    const PracticeSheetButton& b = buttons[number - 1];
    QCOMPARE(b.number, number);
    // Buttons are named Dy_panel followed by their number, and the window test finds them under
    // the same names.
    QCOMPARE(b.name, QStringLiteral("Dy_panel%1").arg(number));
    QCOMPARE(b.caption, QString::number(number));
    QCOMPARE(b.geometry, geometry);
}

void TestPracticeSheet::buttons_noneForEmptyChapter() {
    // A zero or negative total yields no buttons rather than failing.
    QVERIFY(practiceSheetButtons(0).isEmpty());
    QVERIFY(practiceSheetButtons(-3).isEmpty());
    const PracticeSheetState empty(0);
    // The opening counters put spaces around the zero ("已完成： 0 题"), while counters() after answers
    // has none. Both spellings are therefore pinned, here and in the window test.
    QCOMPARE(empty.initialCounters(), (PracticeCounters{QStringLiteral("已完成： 0 题"), QStringLiteral("未完成：0题"),
                                                        QStringLiteral("共    计：0题")}));
}

void TestPracticeSheet::jumpScript_exactText() {
    // The script sets the location to the fragment point_<number>. The window test checks
    // location.hash against the same form after a button click.
    QCOMPARE(examora::pages::jumpToQuestionScript(QStringLiteral("7")),
             QStringLiteral("function showpoint(){document.location.href = '#point_7';}showpoint();"));
}

void TestPracticeSheet::state_answersColourAndCount_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("answers");  // "number:verdict" in order
    QTest::addColumn<QString>("marks");    // mark per button: . not answered, g right, r wrong
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("notDone");
    QTest::newRow("right on a fresh sheet") << 10 << "3:right"
                                            << "..g......."
                                            << "已完成：1题"
                                            << "未完成：9题";
    // A second verdict on the same question replaces the first; the done count does not grow.
    QTest::newRow("changed to wrong, counted once") << 10 << "3:right 3:error"
                                                    << "..r......."
                                                    << "已完成：1题"
                                                    << "未完成：9题";
    QTest::newRow("multiple choice: red, then green") << 4 << "2:error 2:right"
                                                      << ".g.."
                                                      << "已完成：1题"
                                                      << "未完成：3题";
    // "3:" splits into "3" and an empty verdict. Like "none", an empty verdict leaves the mark as
    // it was, so question 2 stays green and question 3 stays unanswered.
    QTest::newRow("no verdict leaves the button") << 4 << "2:right 2:none 3:"
                                                  << ".g.."
                                                  << "已完成：1题"
                                                  << "未完成：3题";
    // Verdicts compare case-sensitively, so "Right" and "ERROR" mark nothing and count nothing.
    QTest::newRow("verdicts are exact") << 4 << "1:Right 2:ERROR"
                                        << "...."
                                        << "已完成：0题"
                                        << "未完成：4题";
    QTest::newRow("all answered") << 3 << "1:right 2:error 3:right"
                                  << "grg"
                                  << "已完成：3题"
                                  << "未完成：0题";
}

void TestPracticeSheet::state_answersColourAndCount() {
    QFETCH(int, total);
    QFETCH(QString, answers);
    QFETCH(QString, marks);
    PracticeSheetState state(total);
    // Before any answer, the not-done counter shows the whole total.
    QCOMPARE(state.initialCounters().notDone, QStringLiteral("未完成：%1题").arg(total));
    for (const QString& a : answers.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList p = a.split(u':');
        // applyVerdict returns true for every number that has a button, even when the verdict
        // changes nothing. p.value(1) gives an empty string for an entry without a colon instead
        // of indexing past the list.
        QVERIFY(state.applyVerdict(p[0].toInt(), p.value(1)));
    }
    QString got;
    for (int n = 1; n <= total; ++n) {
        const Mark m = state.mark(n);
        // Builds one character per button, in number order, for comparison with the marks column.
        got += m == Mark::Right ? u'g' : m == Mark::Wrong ? u'r' : u'.';
    }
    QCOMPARE(got, marks);
    QTEST(state.counters().done, "done");
    QTEST(state.counters().notDone, "notDone");
    QCOMPARE(state.counters().total, QStringLiteral("共    计：%1题").arg(total));
}

void TestPracticeSheet::state_numberWithoutButton_changesNothing() {
    PracticeSheetState state(5);
    QVERIFY(state.applyVerdict(5, QStringLiteral("right")));
    // Zero, negatives and numbers past the total return false and leave no mark. The counts stay
    // as they were after the single valid answer.
    for (int n : {0, 6, -1, 1000}) {
        QVERIFY(!state.applyVerdict(n, QStringLiteral("error")));
        QCOMPARE(state.mark(n), Mark::NotAnswered);
    }
    QCOMPARE(state.done(), 1);
    QCOMPARE(state.notDone(), 4);
}

// No QApplication is created, because these checks only call layout and state functions.
QTEST_APPLESS_MAIN(TestPracticeSheet)
#include "tst_practicesheet.moc"
