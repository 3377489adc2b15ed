// A whole mock exam on the sample bank, for both titles: draw, walk the paper through the section rules
// answering every other question right, submit, and check the scores and the error book.

#include "TestSupport.h"
#include "exam/ExamPage.h"
#include "exam/ExamSession.h"
#include "store/BankSchema.h"

#include <QtTest>

using namespace examora;
using namespace examora::exam;

Q_DECLARE_METATYPE(TitleLevel)

namespace {

// The correct letters of the question at a position, as the page carries them in its answer block.
QString correctLetters(const QString& body, int position) {
    const QString marker = QStringLiteral("id=answer_result_%1 class=Answer value=\"").arg(position);
    const qsizetype at = body.indexOf(marker);
    return at < 0 ? QString() : body.mid(at + marker.size()).section(QLatin1Char('"'), 0, 0);
}

}  // namespace

class TestExamFlow : public QObject {
    Q_OBJECT
private slots:
    void wholeExam_data();
    void wholeExam();
};

void TestExamFlow::wholeExam_data() {
    QTest::addColumn<TitleLevel>("title");
    QTest::addColumn<QList<int>>("sections");  // SUBJECT_TYPE_ID of the result rows
    QTest::newRow("deputy") << TitleLevel::DeputySenior << QList<int>{1, 2, 3, 7};
    QTest::newRow("full") << TitleLevel::FullSenior << QList<int>{2, 7};
}

void TestExamFlow::wholeExam() {
    QFETCH(TitleLevel, title);
    QFETCH(QList<int>, sections);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("Ql_Data.db3"));
    QVERIFY(QFile::copy(test::sampleBank(), path));
    Database db;
    openBank(db, path);

    ExamSession session(db, title);
    const int n = session.start();
    const int caseStems = title == TitleLevel::DeputySenior ? 8 : 10;
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where LEVEL_TYPE = 7")).toInt(),
             caseStems);
    QVERIFY(n > (title == TitleLevel::DeputySenior ? 30 + 8 + 8 : 25 + 10));

    // The candidate answers position p on its page, right when p is odd, then presses Next.
    QMap<int, QPair<int, int>> expected;  // exam kind -> right, wrong
    QSet<std::int64_t> wrongItems;
    QStringList prompts;
    int position = 1;
    for (;;) {
        const QString body = readExamPageBody(db, position, session.reviewing());
        const std::optional<ExamPageQuestion> q = readExamQuestion(db, position);
        QVERIFY(q);
        QCOMPARE(q->lsid, position);
        QVERIFY(body.contains(QStringLiteral("id=problem_%1>").arg(position)));
        const QString letters = correctLetters(body, position);
        QVERIFY2(!letters.isEmpty(), qPrintable(QStringLiteral("no correct letters at %1").arg(position)));
        const bool right = position % 2 == 1;
        const QString answer = right ? letters : (letters == u"A" ? QStringLiteral("B") : QStringLiteral("A"));
        const auto recorded =
            session.recordAnswer(position, right ? QStringLiteral("right") : QStringLiteral("error"), answer);
        QVERIFY(recorded && recorded->found);
        QCOMPARE(recorded->answeredCount, position);
        (right ? expected[q->levelType].first : expected[q->levelType].second)++;
        if (!right) wrongItems.insert(q->levelId);
        // The answer shows checked on the page when it comes back.
        QVERIFY(readExamPageBody(db, position, false).contains(QStringLiteral("checked=\"true\"")));
        if (position == n) break;
        const GateResult gate = session.gate(position, position + 1);
        QVERIFY(gate.allowed);
        for (const SectionPrompt p : gate.prompts) prompts << QString::number(int(p));
        session.setCurrentPosition(++position);
    }
    QCOMPARE(prompts.join(QLatin1Char(' ')),
             title == TitleLevel::DeputySenior ? QStringLiteral("0 1 2") : QStringLiteral("2"));

    const auto scores = session.beginSubmission();
    QVERIFY(scores);
    session.finishSubmission();
    QList<int> ids;
    double total = 0;
    const QMap<int, int> kindOfSection{{1, 1}, {2, 2}, {3, 99}, {7, 88}};
    for (const SectionScore& s : *scores) {
        ids << s.subjectTypeId;
        const auto [right, wrong] = expected.value(kindOfSection.value(s.subjectTypeId));
        QCOMPARE(s.problemTotal, right + wrong);
        QCOMPARE(s.rightTotal, right);
        QCOMPARE(s.accuracy, double(accuracyPercent(right, right + wrong)));
        total += s.scoreTotal;
    }
    QCOMPARE(ids, sections);
    QVERIFY2(qAbs(total - 100) < 0.5,
             qPrintable(QString::number(total)));  // a nominal 100 points, give or take rounding
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from TBL_KNOWLEDGE_SCORE")).toInt(), sections.size());

    // Every wrong question is in the error book with its section's id, and its chapter path came along.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=3")).toInt(),
             wrongItems.size());
    Statement st =
        db.prepare(QStringLiteral("select c.LEVEL_ID, c.LEVEL_TYPE, p.LEVEL_TYPE, c.TREE_ID, p.TREE_ID from "
                                  "tbl_collect c join ICOM_Person_Machine p "
                                  "on p.LEVEL_ID = c.LEVEL_ID and p.LEVEL_TYPE not in (3, 7) where c.FUNCTION_TYPE=3"));
    int joined = 0;
    while (st.next()) {
        ++joined;
        QVERIFY(wrongItems.contains(st.int64(0)));
        QCOMPARE(kindOfSection.value(int(st.int64(1))), int(st.int64(2)));
        QCOMPARE(st.int64(3), st.int64(4));
    }
    QCOMPARE(joined, wrongItems.size());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_collect c where FUNCTION_TYPE=3 and not exists "
                                      "(select 1 from COLLECT_TREE t where t.FUNCTION_TYPE=3 and t.TREE_ID=c.TREE_ID)"))
                 .toInt(),
             0);

    // The review shows the answers without explanations, and nothing more is recorded.
    const QString review = readExamPageBody(db, 1, session.reviewing());
    QVERIFY(review.contains(QStringLiteral("<DIV style=\"background-color:#eff9ff\" id=answer_result_1 ")));
    QVERIFY(!session.recordAnswer(2, QStringLiteral("right"), QStringLiteral("A")));
    QVERIFY(!session.beginSubmission());
}

QTEST_APPLESS_MAIN(TestExamFlow)
#include "tst_examflow.moc"
