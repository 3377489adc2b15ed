// The section rules of the exam window: which moves are refused, which prompts a move brings up, for both
// titles, and the counts as read from the exam table.

#include "ExamFixture.h"
#include "TestSupport.h"
#include "exam/SectionGate.h"
#include "store/BankSchema.h"

#include <QtTest>

using namespace examora;
using namespace examora::exam;

// Registering SectionCounts lets it be a QTest data column.
Q_DECLARE_METATYPE(SectionCounts)

namespace {

// Sections of n1..n4 questions with u1..u4 of them unanswered.
SectionCounts counts(int n1, int n2, int n3, int n4, int u1, int u2, int u3, int u4) {
    SectionCounts c;
    // d, m, C and K are cumulative end positions. counts(20, 10, 16, 24, …) gives 20, 30, 46 and
    // 70, which are the last positions of the four deputy sections.
    c.d = n1;
    c.m = c.d + n2;
    c.C = c.m + n3;
    c.K = c.C + n4;
    // The u fields are per-section unanswered counts, not cumulative.
    c.u1 = u1, c.u2 = u2, c.u3 = u3, c.u4 = u4;
    return c;
}

// Flags as letters: m multiple choice, s shared stem, c case analysis.
PromptFlags flags(const QString& f) { return {f.contains(u'm'), f.contains(u's'), f.contains(u'c')}; }
// Prints the shown-prompt flags in the fixed order m, s, c, the inverse of flags().
QString letters(const PromptFlags& f) {
    return QString(f.multiShown ? QStringLiteral("m") : QString()) +
           (f.sharedStemShown ? QStringLiteral("s") : QString()) + (f.caseShown ? QStringLiteral("c") : QString());
}
// Keeps the order in which sectionGate returned the prompts. Any prompt other than Multiple or
// SharedStem prints as c.
QString letters(const QVector<SectionPrompt>& prompts) {
    QString out;
    for (const SectionPrompt p : prompts)
        out += p == SectionPrompt::Multiple ? u'm' : p == SectionPrompt::SharedStem ? u's' : u'c';
    return out;
}

}  // namespace

class TestSectionGate : public QObject {
    Q_OBJECT
private slots:
    void gate_data();
    void gate();
    void prompts_exactText();
    void counts_readFromExamTable();
};

// from and to are question positions. flagsIn lists the prompts already shown before the move,
// prompts those shown by this move, and flagsOut the flags afterwards.
void TestSectionGate::gate_data() {
    QTest::addColumn<SectionCounts>("c");
    QTest::addColumn<QString>("flagsIn");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("prompts");
    QTest::addColumn<QString>("flagsOut");

    // DeputySenior: 1-20 single, 21-30 multiple, 31-46 shared stem, 47-70 case.
    auto deputy = [](int u1, int u2, int u3, int u4) { return counts(20, 10, 16, 24, u1, u2, u3, u4); };
    QTest::newRow("inside section 1, unanswered: free forward") << deputy(3, 10, 16, 24) << "" << 5 << 6 << true << ""
                                                                << "";
    QTest::newRow("inside section 1, unanswered: free back") << deputy(3, 10, 16, 24) << "" << 6 << 5 << true << ""
                                                             << "";
    // Moving from 20 to 21 crosses from section 1 into section 2 while u1 = 1, so the move is
    // refused and no flag changes.
    QTest::newRow("1: leaving section 1 with one open") << deputy(1, 10, 16, 24) << "" << 20 << 21 << false << ""
                                                        << "";
    // Even a long jump is refused while section 1 is open. Its flags stay empty, so no prompt is
    // spent on a move that did not happen.
    QTest::newRow("1: jump out of section 1 with one open, later sections done: no prompt used up")
        << deputy(1, 0, 0, 24) << "" << 3 << 50 << false << ""
        << "";
    // Entering section 2 for the first time shows the multiple-choice prompt and sets its flag.
    // The next row shows a set flag stops it from showing again.
    QTest::newRow("3: into section 2, prompt once") << deputy(0, 10, 16, 24) << "" << 20 << 21 << true << "m"
                                                    << "m";
    QTest::newRow("3: prompt already shown") << deputy(0, 10, 16, 24) << "m" << 20 << 21 << true << ""
                                             << "m";
    QTest::newRow("2: leaving section 2 forward with one open")
        << deputy(0, 1, 16, 24) << "m" << 25 << 31 << false << ""
        << "m";
    QTest::newRow("2: leaving section 2 back with one open") << deputy(0, 1, 16, 24) << "m" << 21 << 20 << false << ""
                                                             << "m";
    QTest::newRow("back from answered section 2 into 1") << deputy(0, 0, 16, 24) << "m" << 21 << 20 << true << ""
                                                         << "m";
    QTest::newRow("5: into section 3") << deputy(0, 0, 16, 24) << "m" << 30 << 31 << true << "s"
                                       << "ms";
    // Jumping from 20 into section 3 passes section 2 with two open questions. The move is
    // allowed, but only section 2's prompt shows, and the shared-stem prompt waits.
    QTest::newRow("5: not while section 2 is open: jump 1 -> 3 shows only m")
        << deputy(0, 2, 16, 24) << "" << 20 << 35 << true << "m"
        << "m";
    // With sections 1 to 3 answered, one jump from 1 to 50 brings up all three prompts in section
    // order.
    QTest::newRow("3 5 7: one jump past every section, all done before")
        << deputy(0, 0, 0, 24) << "" << 1 << 50 << true << "msc"
        << "msc";
    QTest::newRow("7: not across an open section 3") << deputy(0, 0, 16, 24) << "m" << 30 << 47 << true << "s"
                                                     << "ms";
    QTest::newRow("4: leaving section 3 forward with one open")
        << deputy(0, 0, 1, 24) << "ms" << 46 << 47 << false << ""
        << "ms";
    QTest::newRow("4: leaving section 3 back with one open") << deputy(0, 0, 1, 24) << "ms" << 31 << 30 << false << ""
                                                             << "ms";
    QTest::newRow("7: into section 4") << deputy(0, 0, 0, 24) << "ms" << 46 << 47 << true << "c"
                                       << "msc";
    QTest::newRow("6: leaving section 4 back with one open") << deputy(0, 0, 0, 1) << "msc" << 47 << 46 << false << ""
                                                             << "msc";
    QTest::newRow("6: section 4 answered, back is free") << deputy(0, 0, 0, 0) << "msc" << 47 << 46 << true << ""
                                                         << "msc";
    QTest::newRow("inside section 4, open: free both ways") << deputy(0, 0, 0, 5) << "msc" << 60 << 50 << true << ""
                                                            << "msc";
    // With no case questions K equals C = 46, so moving to 47 enters no case section and shows no
    // case prompt.
    QTest::newRow("no case section: no case prompt")
        << counts(20, 10, 16, 0, 0, 0, 0, 0) << "ms" << 46 << 47 << true << ""
        << "ms";
    // With no shared-stem questions C equals m = 30, so position 31 is already the case section.
    QTest::newRow("no shared-stem section: no shared-stem prompt")
        << counts(20, 10, 0, 24, 0, 0, 0, 24) << "m" << 30 << 31 << true << "c"
        << "mc";

    // FullSenior: d = 0 and C = m; 1-25 multiple choice, 26-55 case.
    auto full = [](int u2, int u4) { return counts(0, 25, 0, 30, 0, u2, 0, u4); };
    QTest::newRow("full: inside section 2, never the multiple-choice prompt")
        << full(25, 30) << "" << 1 << 2 << true << ""
        << "";
    QTest::newRow("full: leaving section 2 with one open") << full(1, 30) << "" << 25 << 26 << false << ""
                                                           << "";
    QTest::newRow("full: into the case section, its prompt only") << full(0, 30) << "" << 25 << 26 << true << "c"
                                                                  << "c";
    // A jump from inside the answered section 2 straight into the cases shows the case prompt
    // alone.
    QTest::newRow("full: sheet jump from 3 into the cases") << full(0, 30) << "" << 3 << 40 << true << "c"
                                                            << "c";
    QTest::newRow("full: back out of the cases with one open") << full(0, 1) << "c" << 26 << 25 << false << ""
                                                               << "c";
    QTest::newRow("full: back out of answered cases") << full(0, 0) << "c" << 26 << 25 << true << ""
                                                      << "c";
}

void TestSectionGate::gate() {
    QFETCH(SectionCounts, c);
    QFETCH(QString, flagsIn);
    QFETCH(int, from);
    QFETCH(int, to);
    // sectionGate takes the current flags and returns the updated ones, so each row checks the
    // verdict, the prompts and the new flags.
    const GateResult r = sectionGate(from, to, c, flags(flagsIn));
    QTEST(r.allowed, "allowed");
    QTEST(letters(r.prompts), "prompts");
    QTEST(letters(r.flags), "flagsOut");
}

void TestSectionGate::prompts_exactText() {
    // All three prompts share the same first sentence, separated from the section text by a
    // carriage return.
    const QStringList expected{
        QStringLiteral("提示：进入此部分后不能修改上一部分已答题目；本部分在答题过程中不能回退。\r多选题：（每题2个得分"
                       "点）：以下每道考题有五个备选答案，每题至少有2个正确答案，多选、少选、漏选均不得分。"),
        QStringLiteral("提示：进入此部分后不能修改上一部分已答题目；本部分在答题过程中不能回退。\r共用题干单选题：（每"
                       "个提问有1个得分点）：以下每道考题有2~6个提问，每个提问有五个备选答案，请选择一个最佳答案。"),
        QStringLiteral("提示：进入此部分后不能修改上一部分已答题目；本部分在答题过程中不能回退。\r案例分析题：请从11个"
                       "案例中任选8个案例作答。每个案例至少有3个提问，每个提问有6~"
                       "12个备选答案，其中正确答案有1个或几个，每选择一个正确答案得1个得分点，每选择一个错误答案扣1个得"
                       "分点，扣至本提问得分点为0！"),
    };
    QCOMPARE(promptText(SectionPrompt::Multiple), expected[0]);
    QCOMPARE(promptText(SectionPrompt::SharedStem), expected[1]);
    QCOMPARE(promptText(SectionPrompt::CaseAnalysis), expected[2]);
    QCOMPARE(refusalMessage(), QStringLiteral("请答完您所答的题型，才允许答下一个题型"));
}

void TestSectionGate::counts_readFromExamTable() {
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    // The parts hold 4, 2, 3 and 4 questions, giving cumulative ends of 4, 6, 9 and 13. Only '0'
    // counts as unanswered: one in part 1, two in part 2, one in part 99 and one in part 88. The
    // '2' in "201" counts as answered.
    test::writeExamPaper(db, {{1, QStringLiteral("1102")},
                              {2, QStringLiteral("00")},
                              {99, QStringLiteral("201")},
                              {88, QStringLiteral("1110")}});
    // Stems are no questions.
    db.exec(QStringLiteral(
        "insert into ICOM_Person_Machine (LEVEL_ID, LEVEL_TYPE, LSID) values (3001, 3, 7), (3002, 7, 8)"));
    const SectionCounts c = readSectionCounts(db);
    QCOMPARE((QVector<int>{c.d, c.m, c.C, c.K, c.u1, c.u2, c.u3, c.u4}), (QVector<int>{4, 6, 9, 13, 1, 2, 1, 1}));
}

QTEST_APPLESS_MAIN(TestSectionGate)
#include "tst_sectiongate.moc"
