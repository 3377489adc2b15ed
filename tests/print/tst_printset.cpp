// The question sets that go on paper, read from a small bank: order, groups, answers, notes and a scored paper.

#include "TestSupport.h"
#include "print/PrintDocument.h"
#include "print/PrintSetReader.h"
#include "store/BankCodes.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QtTest>

using namespace examora;
using namespace examora::print;

// Each test opens the bank built once in initTestCase; the tests that only read share m_bank,
// while those that insert rows work on a copy from bankCopy, so later tests still see the bank as
// built.
class TestPrintSet : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Path of the bank built in initTestCase; it lies inside m_tmp, so it goes away with the
    // temporary directory.
    QString m_bank;

    // A fresh copy of the print bank for a test that writes records.
    QString bankCopy(const QString& name) {
        const QString path = m_tmp.filePath(name);
        // QFile::copy fails when the target exists, so an earlier copy of the same name is removed
        // first.
        QFile::remove(path);
        QFile::copy(m_bank, path);
        // Makes the copy readable and writable by its owner, whatever permissions the built bank
        // carries, because the test will insert into it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // Flattens the question numbers of every group in print order, so one comparison checks both
    // the grouping and the order across sections.
    static QStringList numbers(const PrintSet& set) {
        QStringList n;
        for (const PrintGroup& g : set.groups)
            for (const PrintQuestion& q : g.questions) n << q.number;
        return n;
    }

private slots:
    // Builds the bank from the print data directory with the bank tool; every test needs this
    // bank, so a nonzero exit code fails the whole run here.
    void initTestCase() {
        m_bank = m_tmp.filePath(QStringLiteral("print.db3"));
        QByteArray err;
        QCOMPARE(test::runBankTool({QStringLiteral("build"),
                                    QStringLiteral(EXAMORA_SOURCE_DIR "/tests/print/data/printbank"), m_bank},
                                   nullptr, &err),
                 0);
    }

    void chapter_groupsInPageOrderWithAnswers() {
        Database db;
        openBank(db, m_bank, true);
        const PrintSet set = readChapterSet(db, 100);
        QCOMPARE(set.name, QStringLiteral("第一节 综合练习"));
        // Sections in config order as the practice page shows them: single choice, case, matching, subjective.
        QCOMPARE(numbers(set), QStringList({"1", "4", "5", "2", "3", "6"}));
        // Six questions in four groups: one single choice, two case members (4, 5), two matching
        // members (2, 3) and one subjective (6).
        QCOMPARE(set.groups.size(), 4);
        QCOMPARE(set.groups[0].sectionTitle, QStringLiteral("单选题"));
        QCOMPARE(set.groups[0].questions[0].answer, QStringLiteral("A"));
        QCOMPARE(set.groups[0].questions[0].options.size(), 3);

        // The case members share one stem on the group and keep their own answers, so a multiple
        // answer such as "AB" stays on its member.
        const PrintGroup& caseGroup = set.groups[1];
        QCOMPARE(caseGroup.stem, QStringLiteral("患者，男，60岁，高血压十年，近来头晕加重。"));
        QCOMPARE(caseGroup.questions[0].answer, QStringLiteral("AB"));
        QCOMPARE(caseGroup.questions[1].answer, QStringLiteral("A"));

        const PrintGroup& matching = set.groups[2];
        QVERIFY(matching.stem.contains(QStringLiteral("维生素丙")));
        QCOMPARE(matching.questions[0].form, QuestionForm::Matching);
        QCOMPARE(matching.questions[0].answer, QStringLiteral("A"));
        QCOMPARE(matching.questions[1].answer, QStringLiteral("B"));
        // Matching members carry no options of their own; the shared choices are in the group
        // stem, which is why that stem is searched for their text.
        QVERIFY(matching.questions[0].options.isEmpty());

        const PrintQuestion& subjective = set.groups[3].questions[0];
        QCOMPARE(subjective.form, QuestionForm::Subjective);
        QCOMPARE(subjective.explain, QStringLiteral("及早发现新的不良反应。"));
    }

    void chapter_unknownOrEmpty() {
        Database db;
        openBank(db, m_bank, true);
        // Tree 101 gives an empty set, while an id with no tree at all throws, so an empty chapter
        // and an unknown one can be told apart.
        QVERIFY(readChapterSet(db, 101).isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, readChapterSet(db, 999));
    }

    // A stem's id takes its whole group; a member's id only that member, under its stem.
    void subset_stemTakesGroup_memberTakesItself() {
        Database db;
        openBank(db, m_bank, true);
        // The same LEVEL_CODE can belong to a stem and to a member, so the query compares the
        // truth of UPPER_LEVEL_ID=-1 with 1 for a stem and 0 for a member.
        const auto id = [&](const char* code, bool stem = false) {
            return db
                .scalar(QStringLiteral("select LEVEL_ID from ICOM_EXERCISE_LEVEL_TABLE where TREE_ID=100 and "
                                       "LEVEL_CODE=? and (UPPER_LEVEL_ID=-1)=?"),
                        QString::fromLatin1(code), stem ? 1 : 0)
                .toLongLong();
        };
        const std::int64_t caseStem =
            db.scalar(
                  QStringLiteral("select LEVEL_ID from ICOM_EXERCISE_LEVEL_TABLE where TREE_ID=100 and level_type=7"))
                .toLongLong();
        // Selecting the case stem brings in both of its members (4, 5); member "3" comes alone,
        // and the label given is put before the chapter name.
        const PrintSet set = readChapterSubset(db, 100, {caseStem, id("3")}, QStringLiteral("错题本"));
        QCOMPARE(set.name, QStringLiteral("错题本 · 第一节 综合练习"));
        QCOMPARE(numbers(set), QStringList({"4", "5", "3"}));
        // Member 3 is still printed under its own stem, taken from the bank, even though that stem
        // was not selected.
        QVERIFY(set.groups[1].stem.contains(QStringLiteral("维生素甲")));
    }

    // Notes keep their line breaks; a set of all chapters names each chapter; a chosen node keeps to its chapters.
    void records_notesAndChapters() {
        const QString path = bankCopy(QStringLiteral("records.db3"));
        Database db;
        openBank(db, path);
        const std::int64_t first =
            db.scalar(
                  QStringLiteral("select LEVEL_ID from ICOM_EXERCISE_LEVEL_TABLE where TREE_ID=100 and LEVEL_CODE=1"))
                .toLongLong();
        // Adds chapter 102 under node 10 next to chapter 100, plus a separate node 20 with chapter
        // 200, so a set read for node 10 must leave chapter 200 out.
        db.exec(QStringLiteral(
            "insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, "
            "ORDERNUMBER, SUBJECT_ID) values (102, 10, '第三节 单选', 1, 3, 1), (20, 1, '其他', null, 2, 1), "
            "(200, 20, '第一节 其他', 1, 1, 1)"));
        db.exec(
            QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, "
                           "EXPLAIN_VALUE, config_id) values (9001, 102, 1, '第三节的题', '', 1), "
                           "(9101, 200, 1, '其他章的题', '', 1)"));
        Statement add = db.prepare(QStringLiteral(
            "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE, notes) values (?, ?, ?, 2, ?)"));
        add.bindAll(9101, 1, 200, QStringLiteral("另一章")).exec();
        // The prepared insert is reused for three rows, so it is reset before each new set of
        // bindings.
        add.reset();
        add.bindAll(first, 4, 100, QStringLiteral("第一行\r\n第二行\n\n第四行")).exec();
        add.reset();
        // A null QString gives a record with no note text.
        add.bindAll(9001, 1, 102, QString()).exec();

        const PrintSet all = readRecordSet(db, RecordKind::Note, std::nullopt);
        QCOMPARE(all.name, QStringLiteral("笔记"));
        QStringList chapters;
        for (const PrintGroup& g : all.groups)
            if (!g.chapter.isEmpty()) chapters << g.chapter;
        // Chapter 200's record was inserted first but comes last, so the order follows the
        // chapters and not the order of insertion.
        QCOMPARE(chapters, QStringList({"第一节 综合练习", "第三节 单选", "第一节 其他"}));
        QCOMPARE(all.groups[0].questions[0].note, QStringLiteral("第一行\r\n第二行\n\n第四行"));

        const QString html = printDocument(all, AnswerPlacement::Inline, {});
        // In the HTML each "\r\n" becomes "\n" and the empty line stays, so the note keeps its
        // line layout.
        QVERIFY(html.contains(QStringLiteral("<div class=\"note-text\">第一行\n第二行\n\n第四行</div>")));

        const PrintSet group = readRecordSet(db, RecordKind::Note, 10);
        QCOMPARE(group.name, QStringLiteral("笔记 · 综合"));
        // Only the records of chapters 100 and 102 remain, and each is numbered 1 within its own
        // chapter.
        QCOMPARE(numbers(group), QStringList({"1", "1"}));
        // Only note records were inserted, so reading collections gives an empty set.
        QVERIFY(readRecordSet(db, RecordKind::Collection, std::nullopt).isEmpty());
    }

    // The paper: every question with the candidate's answer, the right one and its points, stems with members.
    void scoredPaper_answersAndPoints() {
        const QString path = bankCopy(QStringLiteral("paper.db3"));
        Database db;
        openBank(db, path);
        db.exec(QStringLiteral(R"(
            insert into ICOM_Person_Machine (LEVEL_ID, TREE_ID, UPPER_LEVEL_ID, LEVEL_VALUE, EXPLAIN_VALUE, LEVEL_CODE,
              LEVEL_TYPE, LSID, serino, IF_TRUE, USER_ANSWER) values
              (11, 1, null, '单选一', '', '1', 1, 1, '1', 1, 'A'),
              (12, 1, null, '单选二', '', '2', 1, 2, '2', 2, 'B'),
              (30, 1, null, '共用题干', '', '3', 3, 3, '3', 0, ''),
              (31, 1, 30, '小题一', 'null', '1', 99, 3, '3.1', 0, '');
            insert into ICOM_Person_Machine_Answer (LEVEL_ID, QUESTION_ID, QUESTION_VALUE, IF_RIGHT, QUESTION_CODE) values
              (11, 1, '甲', 1, 'A'), (11, 2, '乙', 0, 'B'), (12, 3, '丙', 1, 'A'), (12, 4, '丁', 0, 'B'),
              (31, 5, '戊', 0, 'A'), (31, 6, '己', 1, 'B');
            insert into TBL_KNOWLEDGE_SCORE (SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, PROBLEM_TOTAL, RIGHT_TOTAL, SCORE_TOTAL,
              SCORE, ACCURACY) values (1, '单选题', 2, 1, 2, 1, 50), (3, '共用题干单选题', 18, 0, 23.94, 0, 0);
        )"));
        const PrintSet set = readScoredPaper(db);
        // Score 1 + 0 over SCORE_TOTAL 2 + 23.94 gives "1 / 25.94".
        QCOMPARE(set.summary, QStringLiteral("得分 1 / 25.94"));
        // Stem 30 is not a question itself; its member is numbered by serino "3.1".
        QCOMPARE(numbers(set), QStringList({"1", "2", "3.1"}));
        const PrintQuestion& right = set.groups[0].questions[0];
        QVERIFY(right.scored && right.right);
        // Points per question are SCORE_TOTAL / PROBLEM_TOTAL of its section: 2 / 2 = 1.
        QCOMPARE(right.points, 1.0);
        QCOMPARE(set.groups[0].sectionTitle, QStringLiteral("单选题"));
        const PrintQuestion& wrong = set.groups[1].questions[0];
        // Question 12 was answered B, but the answer row marked right is A, so it scores 0 of 1
        // and is shown with the wrong class.
        QCOMPARE(answerLine(wrong),
                 QStringLiteral("你的答案：B　正确答案：A　得分：<span class=\"wrong\">0 / 1</span>"));
        const PrintGroup& stem = set.groups[2];
        QCOMPARE(stem.stem, QStringLiteral("共用题干"));
        QCOMPARE(stem.sectionTitle, QStringLiteral("共用题干单选题"));
        // Section 3 gives 23.94 / 18 = 1.33 points per question.
        QCOMPARE(stem.questions[0].points, 1.33);
        QCOMPARE(stem.questions[0].explain, QString());  // "null" is no explanation
        // An empty USER_ANSWER prints as 未答, and the right answer is the code of the row with
        // IF_RIGHT=1, here B.
        QCOMPARE(answerLine(stem.questions[0]),
                 QStringLiteral("你的答案：未答　正确答案：B　得分：<span class=\"wrong\">0 / 1.33</span>"));
    }

    // Answers at the end: none under the questions, every one in the key after the last question.
    void document_answersAtEnd() {
        Database db;
        openBank(db, m_bank, true);
        const PrintSet set = readChapterSet(db, 100);
        const QString end = printDocument(set, AnswerPlacement::AtEnd, {QStringLiteral("题库"), QDate(2026, 3, 1)});
        const QString inlineDoc =
            printDocument(set, AnswerPlacement::Inline, {QStringLiteral("题库"), QDate(2026, 3, 1)});
        const qsizetype key = end.indexOf(QStringLiteral("参考答案</div>"));
        QVERIFY(key > 0);
        // Checks that a question comes before the key and that no question comes after it, so the
        // key closes the document.
        QVERIFY(end.lastIndexOf(QStringLiteral("class=\"question\""), key) < key);
        QCOMPARE(end.indexOf(QStringLiteral("class=\"question\""), key), -1);
        // Both placements print all six answers once; only their position differs.
        QCOMPARE(end.count(QStringLiteral("class=\"answer\"")), 6);
        QCOMPARE(inlineDoc.count(QStringLiteral("class=\"answer\"")), 6);
        QVERIFY(!inlineDoc.contains(QStringLiteral("参考答案</div>")));
        // The date passed in is printed in ISO form.
        QVERIFY(end.contains(QStringLiteral("2026-03-01")));
    }
};

QTEST_GUILESS_MAIN(TestPrintSet)
#include "tst_printset.moc"
