// The answer sheet's layout: section headings and one button per position, placed by the section's size.

#include "ExamFixture.h"
#include "TestSupport.h"
#include "exam/AnswerSheetLayout.h"
#include "exam/PaperAssembler.h"
#include "store/BankSchema.h"

#include <QtTest>

using namespace examora;
using namespace examora::exam;

namespace {

// Each row carries an id, a heading, a count and a kind; layout_deputy does not use the counts 24
// and 36 of the last two rows, because those sections take their sizes from the call's own
// arguments.
const QVector<SectionRow> kDeputyRows{{1, QStringLiteral("单选题"), 20, 1},
                                      {2, QStringLiteral("多选题"), 10, 2},
                                      {3, QStringLiteral("共用题干单选题"), 24, 99},
                                      {7, QStringLiteral("案例分析题"), 36, 88}};
// layout_full_takes25_evenWithOtherConfig expects the count of 10 on the multiple-choice row to
// give way to 25.
const QVector<SectionRow> kFullRows{{2, QStringLiteral("多选题"), 10, 2}, {7, QStringLiteral("案例分析题"), 36, 88}};

// Returns an empty QRect when no button has the position, so a missing button fails the comparison
// instead of indexing out of range.
QRect buttonAt(const SheetLayout& l, int position) {
    for (const SheetButton& b : l.buttons)
        if (b.position == position) return b.geometry;
    return {};
}

}  // namespace

class TestAnswerSheet : public QObject {
    Q_OBJECT
private slots:
    void offsets_data();
    void offsets();
    void layout_deputy();
    void layout_full_takes25_evenWithOtherConfig();
    void layout_fromPaper_coversEveryPosition();
};

// Rows sit on both sides of each step, so a moved boundary shows: 9 and 10 give advances of 40 and
// 120, the deputy advance drops to 0 at 80, the full one is 0 from 30 up, and the offset is back
// to 24 at 81.
void TestAnswerSheet::offsets_data() {
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("e");
    QTest::addColumn<int>("deputyAdvance");
    QTest::addColumn<int>("fullAdvance");
    QTest::newRow("0") << 0 << 24 << 40 << 40;
    QTest::newRow("9") << 9 << 24 << 40 << 40;
    QTest::newRow("10") << 10 << 24 << 120 << 120;
    QTest::newRow("11") << 11 << 14 << 120 << 120;
    QTest::newRow("20") << 20 << 14 << 200 << 200;
    QTest::newRow("21") << 21 << 8 << 200 << 200;
    QTest::newRow("30") << 30 << 8 << 220 << 0;
    QTest::newRow("31") << 31 << 0 << 220 << 0;
    QTest::newRow("40") << 40 << 0 << 240 << 0;
    QTest::newRow("41") << 41 << -12 << 240 << 0;
    QTest::newRow("50") << 50 << -12 << 800 << 0;
    QTest::newRow("51") << 51 << -21 << 800 << 0;
    QTest::newRow("60") << 60 << -21 << 900 << 0;
    QTest::newRow("61") << 61 << -33 << 900 << 0;
    QTest::newRow("71") << 71 << -38 << 900 << 0;
    QTest::newRow("80") << 80 << -38 << 0 << 0;
    QTest::newRow("81") << 81 << 24 << 0 << 0;
}

void TestAnswerSheet::offsets() {
    QFETCH(int, d);
    QTEST(sheetButtonOffset(d), "e");
    QTEST(sheetSectionAdvance(d, TitleLevel::DeputySenior), "deputyAdvance");
    QTEST(sheetSectionAdvance(d, TitleLevel::FullSenior), "fullAdvance");
}

void TestAnswerSheet::layout_deputy() {
    // The shared-stem and case sections take 16 and 32 from the arguments, so 20 + 10 + 16 + 32 =
    // 78 buttons.
    const SheetLayout l = layoutAnswerSheet(TitleLevel::DeputySenior, kDeputyRows, 16, 32);
    // Heading tops step by 200 after the 20-button section and by 120 after the 10-button one, the
    // advances the offsets table gives for 20 and 10.
    QCOMPARE(l.labels, (QVector<SheetLabel>{{QStringLiteral("单选题"), QRect(20, 62, 100, 30)},
                                            {QStringLiteral("多选题"), QRect(20, 262, 100, 30)},
                                            {QStringLiteral("共用题干单选题"), QRect(20, 382, 100, 30)},
                                            {QStringLiteral("案例分析题"), QRect(20, 502, 100, 30)}}));
    QCOMPARE(l.buttons.size(), 20 + 10 + 16 + 32);
    // Six buttons to a row, 34 apart: position 6 is at 14 + 5·34 = 184, and position 20 (index 19)
    // falls in row 3, column 1, at x 48 and y 94 + 3·34 = 196.
    QCOMPARE(buttonAt(l, 1), QRect(14, 94, 30, 28));
    QCOMPARE(buttonAt(l, 6), QRect(184, 94, 30, 28));
    QCOMPARE(buttonAt(l, 7), QRect(14, 128, 30, 28));
    QCOMPARE(buttonAt(l, 20), QRect(48, 196, 30, 28));
    QCOMPARE(buttonAt(l, 21), QRect(14, 304, 30, 28));
    QCOMPARE(buttonAt(l, 30), QRect(116, 338, 30, 28));
    QCOMPARE(buttonAt(l, 31), QRect(14, 414, 30, 28));
    QCOMPARE(buttonAt(l, 46), QRect(116, 474, 30, 28));
    QCOMPARE(buttonAt(l, 47), QRect(14, 560, 30, 28));
    QCOMPARE(buttonAt(l, 78), QRect(48, 720, 30, 28));
    for (int i = 0; i < l.buttons.size(); ++i) QCOMPARE(l.buttons[i].position, i + 1);
    QCOMPARE(sheetButtonName(17), QStringLiteral("Dy_panel17"));
}

void TestAnswerSheet::layout_full_takes25_evenWithOtherConfig() {
    // The first section gets 25 buttons although its row says 10, and the case section gets 30
    // from the argument: 25 + 30 = 55.
    const SheetLayout l = layoutAnswerSheet(TitleLevel::FullSenior, kFullRows, 0, 30);
    QCOMPARE(l.labels, (QVector<SheetLabel>{{QStringLiteral("多选题"), QRect(20, 62, 100, 30)},
                                            {QStringLiteral("案例分析题"), QRect(20, 262, 100, 30)}}));
    QCOMPARE(l.buttons.size(), 55);
    QCOMPARE(buttonAt(l, 1), QRect(14, 88, 30, 28));
    QCOMPARE(buttonAt(l, 25), QRect(14, 220, 30, 28));
    QCOMPARE(buttonAt(l, 26), QRect(14, 328, 30, 28));
    QCOMPARE(buttonAt(l, 55), QRect(184, 480, 30, 28));
}

// Read from a drawn paper: one button per exam question, captioned with its serino.
void TestAnswerSheet::layout_fromPaper_coversEveryPosition() {
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    test::fillExamBank(db, 20, 10, {2, 3, 1, 2, 2, 3, 1, 2}, QVector<int>(8, 4));
    test::fillExamSections(db);
    const int s = PaperAssembler(db).assemblePaper(TitleLevel::DeputySenior);
    const SheetLayout l = readAnswerSheet(db, TitleLevel::DeputySenior);
    // The 30 and 32 match 20 + 10 and the eight 4s passed to the bank filler; s, the assembler's
    // result, counts the positions between them.
    QCOMPARE(l.buttons.size(), 30 + s + 32);
    const QHash<int, QString> captions = readSheetCaptions(db);
    QCOMPARE(captions.size(), l.buttons.size());
    for (const SheetButton& b : l.buttons) QVERIFY(captions.contains(b.position));
    // Captions read stem number, dot, sub-number, and case stems are numbered on from the shared
    // ones, so the first case position reads 39.1 and, past four sub-questions, the fifth reads
    // 40.1.
    QCOMPARE(captions.value(30), QStringLiteral("30"));
    QCOMPARE(captions.value(31), QStringLiteral("31.1"));
    QCOMPARE(captions.value(30 + s + 1), QStringLiteral("39.1"));
    QCOMPARE(captions.value(30 + s + 5), QStringLiteral("40.1"));
    QCOMPARE(readAnswerStates(db).size(), l.buttons.size());
}

QTEST_APPLESS_MAIN(TestAnswerSheet)
#include "tst_answersheet.moc"
