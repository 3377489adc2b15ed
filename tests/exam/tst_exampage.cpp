// The exam page body: every input variant with its own spacing, the candidate's choice checked, the answer block
// hidden with the explanation before submission and shown without it in the review.

#include "TestSupport.h"
#include "exam/ExamPage.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QtTest>

using namespace examora;
using namespace examora::exam;

// QTest::addColumn needs each column type known to the meta-type system, hence these three
// declarations.
Q_DECLARE_METATYPE(ExamPageQuestion)
Q_DECLARE_METATYPE(ExamPageStem)
Q_DECLARE_METATYPE(QVector<ExamPageOption>)

namespace {

// Expected pages, exactly as the window must load them.
const char* const kSingle =
    R"T(<div class="wk"  style="font-size:16px" ><span id=problem_7><p>第7题&nbsp&nbsp<b>哪一项</b>正确？</p><div  style="DISPLAY: none" value="none" id="result_7"></div><div  style="DISPLAY: none" value="none" id="useranswer_7"></div></span><input  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_7')" name="answer_7"  id="answer_select_501" type="radio" value="A" />A、甲</br></br><input checked="true"  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_7')" name="answer_7"  id="answer_select_502" type="radio" value="B" />B、乙</br></br><input  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_7')" name="answer_7"  id="answer_select_503" type="radio" value="C" />C、丙</br></br><DIV style="DISPLAY: none;background-color:#eff9ff" id=answer_result_7 class=Answer value="B">正确答案：B&nbsp&nbsp解析<i>文字</i></DIV></TD></TR><HR></div>)T";
// In the review the answer block loses DISPLAY: none and shows the correct letters without the
// explanation the question has; checked boxes carry two spaces before name where the unchecked one
// has one.
const char* const kMultipleReview =
    R"T(<div class="wk"  style="font-size:16px" ><span id=problem_23><p>第23题&nbsp&nbsp多选</p><div  style="DISPLAY: none" value="none" id="result_23"></div><div  style="DISPLAY: none" value="none" id="useranswer_23"></div></span><input checked="true"  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_23')"  name="answer_23"  id="answer_select_601" type="checkbox" value="A" />A、a</br></br><input  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_23')" name="answer_23"  id="answer_select_602" type="checkbox" value="B" />B、b</br></br><input checked="true"  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_23')"  name="answer_23"  id="answer_select_603" type="checkbox" value="C" />C、c</br></br><DIV style="background-color:#eff9ff" id=answer_result_23 class=Answer value="AC">正确答案：AC</DIV></TD></TR><HR></div>)T";
// The stem's code and text head the page with &nbsp; entities, the sub-question shows its own code
// with 、, while the ids use position 33; no option is correct, so no answer block follows.
const char* const kSharedSub =
    R"T(<div class="wk"  style="font-size:16px" ><p></p><p>第31题&nbsp;&nbsp;&nbsp;&nbsp;患者男，45岁</p><span id=problem_33><p>3、&nbsp&nbsp诊断是</p><div  style="DISPLAY: none" value="none" id="result_33"></div><div  style="DISPLAY: none" value="none" id="useranswer_33"></div></span><input  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_33')"   name="answer_33"  id="answer_select_701" type="radio" value="A" />A、x</br></br><input  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_33')"   name="answer_33"  id="answer_select_702" type="radio" value="B" />B、y</br></br><HR></div>)T";
// A checked sub-question input gets an extra space before checked, and an empty explanation leaves
// the block ending in a bare &nbsp&nbsp.
const char* const kCaseSub =
    R"T(<div class="wk"  style="font-size:16px" ><p></p><p>第40题&nbsp;&nbsp;&nbsp;&nbsp;案例</p><span id=problem_52><p>1、&nbsp&nbsp治疗</p><div  style="DISPLAY: none" value="none" id="result_52"></div><div  style="DISPLAY: none" value="none" id="useranswer_52"></div></span><input  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_52')"   name="answer_52"  id="answer_select_801" type="checkbox" value="A" />A、p</br></br><input  checked="true"  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_52')"   name="answer_52"  id="answer_select_802" type="checkbox" value="B" />B、q</br></br><input  checked="true"  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_52')"   name="answer_52"  id="answer_select_803" type="checkbox" value="D" />D、r</br></br><DIV style="DISPLAY: none;background-color:#eff9ff" id=answer_result_52 class=Answer value="BD">正确答案：BD&nbsp&nbsp</DIV></TD></TR><HR></div>)T";
// An upper id of -1 drops the opening div, the stem and the question text, yet the closing </div>
// stays.
const char* const kSubWithoutStem =
    R"T(<input  checked="true"  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_9')"   name="answer_9"  id="answer_select_901" type="radio" value="A" />A、z</br></br><DIV style="DISPLAY: none;background-color:#eff9ff" id=answer_result_9 class=Answer value="A">正确答案：A&nbsp&nbspe</DIV></TD></TR><HR></div>)T";

// levelId is set to 1000 plus the position and appears in none of the expected pages, whose
// element ids come from lsid and the option ids.
ExamPageQuestion question(int kind, std::int64_t lsid, const QString& code, const QString& text, const QString& explain,
                          const QString& upper, const QString& answer) {
    ExamPageQuestion q;
    q.levelId = 1000 + lsid;
    q.levelType = kind;
    q.lsid = lsid;
    // The code, not the position, numbers the question text: the shared sub-question's code 3
    // gives 3、 while its ids use 33.
    q.levelCode = code;
    q.levelValue = text;
    q.explainValue = explain;
    q.upperLevelId = upper;
    // The answer letters, matched regardless of case, decide which inputs are checked; the option
    // flag only decides the letters in the answer block.
    q.userAnswer = answer;
    return q;
}

}  // namespace

class TestExamPage : public QObject {
    Q_OBJECT
private slots:
    void body_exactText_data();
    void body_exactText();
    void body_valuesInsertedOnce();
    void readFromPaper_stemFromPaper_optionsByCode();
};

// Each row pins one input variant character for character, so any change of spacing or attribute
// order fails; the bool of an option marks it correct, and review picks the review form.
void TestExamPage::body_exactText_data() {
    QTest::addColumn<ExamPageQuestion>("q");
    QTest::addColumn<ExamPageStem>("stem");
    QTest::addColumn<QVector<ExamPageOption>>("options");
    QTest::addColumn<bool>("review");
    QTest::addColumn<QString>("expected");
    const QString none;
    // Kind 1 gives radio inputs calling selectAnswer; the answer B checks option B, and the hidden
    // block holds B followed by the explanation as given.
    QTest::newRow("single choice, answered, hidden answer with explanation")
        << question(1, 7, QStringLiteral("7"), QStringLiteral("<b>哪一项</b>正确？"), QStringLiteral("解析<i>文字</i>"),
                    none, QStringLiteral("B"))
        << ExamPageStem{}
        << QVector<ExamPageOption>{{501, QStringLiteral("A"), QStringLiteral("甲"), false},
                                   {502, QStringLiteral("B"), QStringLiteral("乙"), true},
                                   {503, QStringLiteral("C"), QStringLiteral("丙"), false}}
        << false << QString::fromUtf8(kSingle);
    // Kind 2 gives checkboxes calling selectCheckboxAnswer; AC checks A and C, and the block value
    // AC comes from the two flagged options.
    QTest::newRow("multiple choice in review, two boxes checked")
        << question(2, 23, QStringLiteral("23"), QStringLiteral("多选"), QStringLiteral("不显示"), none,
                    QStringLiteral("AC"))
        << ExamPageStem{}
        << QVector<ExamPageOption>{{601, QStringLiteral("A"), QStringLiteral("a"), true},
                                   {602, QStringLiteral("B"), QStringLiteral("b"), false},
                                   {603, QStringLiteral("C"), QStringLiteral("c"), true}}
        << true << QString::fromUtf8(kMultipleReview);
    QTest::newRow("shared-stem sub-question under its stem, no correct option, no answer block")
        << question(99, 33, QStringLiteral("3"), QStringLiteral("诊断是"), QStringLiteral("e"), QStringLiteral("3001"),
                    none)
        << ExamPageStem{QStringLiteral("31"), QStringLiteral("患者男，45岁")}
        << QVector<ExamPageOption>{{701, QStringLiteral("A"), QStringLiteral("x"), false},
                                   {702, QStringLiteral("B"), QStringLiteral("y"), false}}
        << false << QString::fromUtf8(kSharedSub);
    // Kind 88 also gives checkboxes; the answer bd checks B and D, matching the flagged B and D.
    QTest::newRow("case sub-question, lower-case answer checks its letters")
        << question(88, 52, QStringLiteral("1"), QStringLiteral("治疗"), none, QStringLiteral("3002"),
                    QStringLiteral("bd"))
        << ExamPageStem{QStringLiteral("40"), QStringLiteral("案例")}
        << QVector<ExamPageOption>{{801, QStringLiteral("A"), QStringLiteral("p"), false},
                                   {802, QStringLiteral("B"), QStringLiteral("q"), true},
                                   {803, QStringLiteral("D"), QStringLiteral("r"), true}}
        << false << QString::fromUtf8(kCaseSub);
    // The stem passed in is ignored because the upper id is -1; the one option is still written,
    // checked and flagged.
    QTest::newRow("sub-question marked without stem: no heading, options still there")
        << question(99, 9, QStringLiteral("1"), QStringLiteral("不显示"), QStringLiteral("e"), QStringLiteral("-1"),
                    QStringLiteral("A"))
        << ExamPageStem{QStringLiteral("5"), QStringLiteral("不显示")}
        << QVector<ExamPageOption>{{901, QStringLiteral("A"), QStringLiteral("z"), true}} << false
        << QString::fromUtf8(kSubWithoutStem);
    // With no options, a stem row's body is only the closing rule and div.
    QTest::newRow("stem row: nothing to answer")
        << question(3, 31, QStringLiteral("31"), QStringLiteral("题干"), none, none, none) << ExamPageStem{}
        << QVector<ExamPageOption>{} << false << QStringLiteral("<HR></div>");
}

// The whole body is compared as one string, so the constants above must match byte for byte.
void TestExamPage::body_exactText() {
    QFETCH(ExamPageQuestion, q);
    QFETCH(ExamPageStem, stem);
    QFETCH(QVector<ExamPageOption>, options);
    QFETCH(bool, review);
    QFETCH(QString, expected);
    QCOMPARE(examPageBody(q, stem, options, review), expected);
}

// Bank texts are HTML fragments that go in unchanged, even where they look like a place holder of the page.
void TestExamPage::body_valuesInsertedOnce() {
    // The texts hold «…» markers and a bare &; each must come through exactly once, unescaped and
    // not read as a page placeholder.
    const ExamPageQuestion q =
        question(1, 4, QStringLiteral("4"), QStringLiteral("«LSID» & <sup>2</sup>"), QStringLiteral("«X»"), {}, {});
    // The option is flagged correct but the answer is empty, so its letter reaches the answer
    // block while no input is checked.
    const QString body = examPageBody(q, {}, {{11, QStringLiteral("A"), QStringLiteral("«C»"), true}}, false);
    QVERIFY(body.contains(QStringLiteral("第4题&nbsp&nbsp«LSID» & <sup>2</sup></p>")));
    QVERIFY(body.contains(QStringLiteral("A、«C»</br></br>")));
    QVERIFY(body.contains(QStringLiteral("正确答案：A&nbsp&nbsp«X»</DIV>")));
    QVERIFY(!body.contains(QStringLiteral("checked")));
}

// What the exam window shows for a sub-question comes from the paper alone: its stem is the paper's row above
// it, and its options come in letter order however they were stored.
void TestExamPage::readFromPaper_stemFromPaper_optionsByCode() {
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    // A bank may lack this index, whose scan would hand the options over sorted anyway.
    db.exec(QStringLiteral("drop index if exists idx_exam_answer"));
    // Both stems share tree 100, but the sub-question at position 1 points to 3001, so its stem
    // must be 12, not 13; its options are stored C, A, B with only A right.
    db.exec(QStringLiteral(R"(
        insert into ICOM_Person_Machine (LEVEL_ID, TREE_ID, UPPER_LEVEL_ID, LEVEL_VALUE, LEVEL_CODE, LEVEL_TYPE, LSID,
                                         serino, USER_ANSWER)
          values (3001, 100, -1, '共用的题干', '12', 3, 0, '0', null),
                 (3002, 100, -1, '另一题干', '13', 3, 0, '0', null),
                 (4001, 100, 3001, '小题', '1', 99, 1, '1', 'B');
        insert into ICOM_Person_Machine_Answer (LEVEL_ID, QUESTION_ID, QUESTION_VALUE, IF_RIGHT, QUESTION_CODE)
          values (4001, 3, '丙', 0, 'C'), (4001, 1, '甲', 1, 'A'), (4001, 2, '乙', 0, 'B');
    )"));
    // The stems have LSID 0, so only row 4001 answers position 1.
    const std::optional<ExamPageQuestion> q = readExamQuestion(db, 1);
    QVERIFY(q);
    QCOMPARE(q->levelId, std::int64_t(4001));
    // The expected page is built by examPageBody from hand-sorted options, so the comparison
    // checks what readExamPageBody picks and orders rather than the markup.
    const QString expected = examPageBody(*q, ExamPageStem{QStringLiteral("12"), QStringLiteral("共用的题干")},
                                          {{1, QStringLiteral("A"), QStringLiteral("甲"), true},
                                           {2, QStringLiteral("B"), QStringLiteral("乙"), false},
                                           {3, QStringLiteral("C"), QStringLiteral("丙"), false}},
                                          false);
    // Without this a body lacking the stem on both sides would still compare equal.
    QVERIFY(expected.contains(QStringLiteral("共用的题干")));
    QCOMPARE(readExamPageBody(db, 1, false), expected);
}

// Runs without a QApplication; the page bodies are plain strings.
QTEST_APPLESS_MAIN(TestExamPage)
#include "tst_exampage.moc"
