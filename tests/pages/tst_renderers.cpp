// Every renderer's page body, compared whole against the fixed templates on a small bank made here.

#include "TestSupport.h"
#include "pages/ActionBar.h"
#include "pages/PageRenderer.h"
#include "store/BankSchema.h"
#include "store/RecordStore.h"

#include <QtTest>

using namespace examora;
using namespace examora::pages;

namespace {

// The templates, written out from the page documentation (not from the renderer's code).
QString bar(const QString& id, const QString& collect = QStringLiteral("收藏本题"),
            const QString& notes = QStringLiteral("添加笔记")) {
    // Expected action bar for one item. Every %1 is the item id, both in the element ids and in
    // the ctfk, ctsc and note link targets; %2 and %3 are the collect and notes captions. The
    // defaults are the captions of an item with no records, as the "no records" row of
    // actionBar_captions shows, so most calls pass only the id.
    return QStringLiteral(
               "<div style=\" width:100%; margin:0px auto; text-align:right;\"><input onfocus=\"this.blur()\" "
               "class=\"button\"  id=\"display_answer_%1\" name=\"\" type=\"button\" value=\"显示答案\" "
               "onclick='showAnswer(this,\"answer_result_%1\")'; /><input onfocus=\"this.blur()\" "
               "class=\"button\"  name=\"\" id =\"scbt_%1\" onclick=\"window.location.href('http://ctfk%1')\" "
               "type=\"button\" value=\"%2\" /><input onfocus=\"this.blur()\" class=\"button\"  name=\"\" id "
               "=\"errorProblem_%1\" onclick=\"window.location.href('http://ctsc%1')\"  type=\"button\" "
               "value=\"错题反馈\" /><input onfocus=\"this.blur()\" class=\"button\"  name=\"\" id =\"notes_%1\" "
               "onclick=\"window.location.href('http://note%1')\"  type=\"button\" value=\"%3\" /> </div>")
        .arg(id, collect, notes);
}

// Question span used on record, subjective and exercise pages: problem_<id> wraps the numbered
// text and is followed by the hidden result_<id> block. Unlike practiceBox, it opens no box of its
// own.
QString span(const QString& id, const QString& code, const QString& text) {
    return QStringLiteral(
               "<span id=problem_%1><p>%2、&nbsp&nbsp%3</p><div  style=\"DISPLAY: none\" value=\"error\" "
               "id=\"result_%1\"></div></span>")
        .arg(id, code, text);
}

// Opening of a question on a practice page. The outer box is keyed by the item's code, not its id:
// item 1234 with code 3 gives point_3. The box is left open, so the caller appends "</div>" after
// the answer block. px is the span font size, 16 on chapter pages and 18 on exercise pages.
QString practiceBox(const QString& id, const QString& code, const QString& text, const QString& px = "16") {
    return QStringLiteral(
               "<div class=\"wk\"  style=\"font-size:16px\" id = point_%2><span  style=\"font-size:%4px\"  "
               "id=problem_%1><p>%2、&nbsp&nbsp%3</p><div  style=\"DISPLAY: none\" value=\"error\" "
               "id=\"result_%1\"></div></span>")
        .arg(id, code, text, px);
}

// Record-page box: the same open wk box as practiceBox, but with no point_ id and no span font
// size.
QString recordBox(const QString& id, const QString& code, const QString& text) {
    return QStringLiteral("<div class=\"wk\"  style=\"font-size:16px\" >") + span(id, code, text);
}

QString practiceOption(bool radio, const QString& id, const QString& code, const QString& optId, const QString& letter,
                       const QString& text) {
    // Practice option, a radio button or check box chosen by radio. A click runs the select
    // handler and then loads stat<code>_<id>, so item 1234 with code 3 gives stat3_1234. All
    // options of an item share the name answer_<id>. Each option carries its own option id, and
    // the letter appears both as the value and before the text.
    return QStringLiteral(
               "<input  style=\"cursor:hand;\" onclick=%1;window.location.href('http://stat%2_%3') "
               "name=\"answer_%3\"  id=\"answer_select_%4\" type=\"%5\" value=\"%6\" />%6、%7</br></br>")
        .arg(radio ? "selectAnswer(this)" : "selectCheckboxAnswer(this)", code, id, optId, radio ? "radio" : "checkbox",
             letter, text);
}

QString recordOption(bool radio, const QString& id, const QString& optId, const QString& letter, const QString& text) {
    // Record option: the same input as practiceOption, but its click only runs the select handler,
    // with no stat link.
    return QStringLiteral(
               "<input  style=\"cursor:hand;\" onclick=%1 name=\"answer_%2\"  id=\"answer_select_%3\" "
               "type=\"%4\" value=\"%5\" />%5、%6</br></br>")
        .arg(radio ? "selectAnswer(this)" : "selectCheckboxAnswer(this)", id, optId, radio ? "radio" : "checkbox",
             letter, text);
}

QString answer(const QString& id, const QString& letters, const std::optional<QString>& explain) {
    // Hidden answer block with the correct letters, which may be empty. The optional separates two
    // cases: std::nullopt emits no explanation paragraph at all, while an engaged empty QString
    // still emits an empty explanation paragraph, as the multiple-choice item with an empty
    // explanation expects.
    return QStringLiteral(
               "<DIV style=\"DISPLAY: none;background-color:#CCE7F5\" id=answer_result_%1 class=Answer "
               "value=\"%2\">正确答案：%2")
               .arg(id, letters) +
           (explain ? QStringLiteral("<p>答案解析：%1</p>").arg(*explain) : QString()) +
           QStringLiteral("</DIV></TD></TR>");
}

// Section title as it appears on practice and exercise pages: bold, inside an 18px box.
QString boxedTitle(const QString& t) {
    return QStringLiteral("<div style=\"font-size:18px\"><p><b>%1</b></p></div>").arg(t);
}
// Section title on matching and subjective pages: bold, with no box.
QString plainTitle(const QString& t) { return QStringLiteral("<p><b>%1</b></p>").arg(t); }
QString recordStem(const QString& t) {
    // Stem on record pages. It opens a wk box holding the stem text and leaves the box open for
    // the sub-question that follows.
    return QStringLiteral("<div class=\"wk\"  style=\"font-size:16px\" ><p>%1</p>").arg(t);
}

QString matchingSub(const QString& id, const QString& code, const QString& text, const QString& letters,
                    bool judged = true) {
    // Matching sub-question: a select holding a fixed placeholder option followed by the letter
    // options, then the numbered text and the hidden result block. When judged is false the
    // onchange handler is left out; exercise pages use this form.
    return QStringLiteral(
               " <select name=\"cars\" %5id=\"problem_%1\"> <option value=\"daan\" selected>答案 %4</select>"
               "<span>%2、&nbsp&nbsp%3</span><div  style=\"DISPLAY: none\" value=\"error\" "
               "id=\"result_%1\"></div></span>")
        .arg(id, code, text, letters, judged ? "onchange=\"B_radio_select(this)\" " : "");
}

QString matchingAnswer(const QString& id, const QString& ans, const QString& explain) {
    // Matching answer block. Unlike answer, the explanation paragraph is always present, and it is
    // empty when the stored explanation is empty, as with item 8011.
    return QStringLiteral(
               "<DIV style=\"DISPLAY: none;background-color:#eff9ff\" id=answer_result_%1 class=Answer "
               "value=\"%2\">正确答案：%2<p>答案解析：%3</p></DIV></TD></TR>")
        .arg(id, ans, explain);
}

QString subjectiveAnswer(const QString& id, const QString& explain) {
    // Subjective answer block: the value stays empty and only the explanation is shown, with no
    // correct-letter line.
    return QStringLiteral(
               "<DIV style=\"DISPLAY: none;background-color:#eff9ff\" id=answer_result_%1 class=Answer "
               "value=\"\">答案解析：%2</DIV></TD></TR>")
        .arg(id, explain);
}

// Answer box for subjective questions: 40 columns on the subjective page, 20 on exercise pages.
QString textarea(int cols) { return QStringLiteral("<textarea rows=\"3\" cols=\"%1\"></textarea>").arg(cols); }

QString letters(const QString& ls) {
    // Builds one option per character, each followed by a space. For example, "ABC" gives the
    // three options A, B and C in that order.
    QString s;
    for (QChar c : ls) s += QStringLiteral("<option value=\"%1\">%1 ").arg(c);
    return s;
}

// Action bar captions. In the fixture, an item with a FUNCTION_TYPE 1 record under the page's kind
// gets kUn, and one with a FUNCTION_TYPE 2 record gets kView. Otherwise an item gets kCollect and
// kAdd, which match bar's defaults.
const QString kUn = QStringLiteral("取消收藏");
const QString kView = QStringLiteral("查看笔记");
const QString kCollect = QStringLiteral("收藏本题");
const QString kAdd = QStringLiteral("添加笔记");

// A small bank with one chapter per variant.
const char* const kFixture = R"SQL(
insert into ICOM_SUBJECT_TYPE_TABLE values (1,'A1型题'),(2,'X型题'),(3,'A3/A4型题'),(5,'B型题'),(6,'主观题'),(7,'案例分析题');
insert into ICOM_SUBJECT_TYPE_CONFIG values (1,1),(2,2),(3,3),(5,5),(6,6),(7,7),(9,99);
insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER) values
 (10,-1,'例题',1,1),(11,-1,'空章',1,2),(15,-1,'单选',1,3),(20,-1,'多选',2,4),(30,-1,'共用题干',3,5),
 (40,-1,'综合练习',4,6),(60,-1,'简答',6,7),(80,-1,'配伍',8,8);

-- The worked example, in a configuration without a title.
insert into ICOM_RADIO_LEVEL_TABLE values (1234,10,3,'题干','解析',9,null);
insert into ICOM_RADIO_QUESTION_TABLE values (11,1234,'A','甲',0),(12,1234,'B','乙',1);

insert into ICOM_RADIO_LEVEL_TABLE values (1235,15,4,'两个正确项','略',2,null),(1236,15,5,'无正确项','见教材null',1,null),
 (1237,15,3,'<img src="pictures/a.png">图题','略。',1,null);
insert into ICOM_RADIO_QUESTION_TABLE values (13,1235,'B','丁',1),(14,1235,'A','丙',1),(15,1236,'A','戊',0),
 (16,1237,'A','己',1);

insert into ICOM_CHECK_LEVEL_TABLE values (2001,20,1,'多选题','',2,null);
insert into ICOM_CHECK_QUESTION_TABLE values (21,2001,'A','一',1),(22,2001,'B','二',0),(23,2001,'C','三',1);

insert into ICOM_ALL_LEVEL_TABLE (LEVEL_ID,TREE_ID,LEVEL_CODE,LEVEL_VALUE,EXPLAIN_VALUE,config_id,UPPER_LEVEL_ID,level_type) values
 (3001,30,1,'病例一',null,3,-1,0),(3002,30,1,'问一','释一',3,3001,0),(3003,30,2,'问二','null',3,3001,0),
 (3010,30,3,'病例二',null,7,-1,null),(3011,30,3,'问三','释三',7,3010,null),
 (3020,30,4,'病例三',null,3,-1,2),(3021,30,4,'问四','释四',3,3020,2);
insert into ICOM_ALL_QUESTION_TABLE values (31,3002,'A','甲',1),(32,3002,'B','乙',0),(33,3003,'A','丙',0),
 (34,3003,'B','丁',1),(35,3011,'A','戊',1),(36,3011,'B','己',1),(37,3021,'A','庚',1);

insert into ICOM_EXERCISE_LEVEL_TABLE (LEVEL_ID,TREE_ID,LEVEL_CODE,LEVEL_VALUE,EXPLAIN_VALUE,config_id,UPPER_LEVEL_ID,level_type,Answer_Count,ANSWER) values
 (4001,40,1,'练一','析一',1,0,1,null,null),(4002,40,2,'练二','略',2,0,2,null,null),
 (4010,40,3,'共用题干',null,3,-1,3,null,null),(4011,40,4,'练四','析四',3,4010,3,null,null),
 (4020,40,5,'简答题干',null,6,-1,6,null,null),(4021,40,6,'练六','答六',6,4020,6,null,null),
 (4030,40,7,'案例题干',null,7,-1,7,null,null),(4031,40,8,'练八','析八',7,4030,7,null,null),
 (4040,40,9,'A. 甲<br>B. 乙<br>C. 丙',null,5,-1,8,3,null),(4041,40,10,'练十','析十',5,4040,8,null,'A'),
 (4050,40,11,'其他形式',null,5,0,5,null,null);
insert into ICOM_EXERCISE_QUESTION_TABLE values (41,4001,'A','甲',1),(42,4001,'B','乙',0),(43,4002,'A','丙',1),
 (44,4002,'B','丁',1),(45,4011,'A','戊',1),(46,4031,'A','己',1),(47,4031,'B','庚',1);

insert into ICOM_MAIN_LEVEL_TABLE values (6001,60,1,'简答题干','略',6,-1),(6002,60,2,'问甲','略',6,6001),
 (6003,60,3,'问乙','含null',6,6001);

insert into ICOM_B_RADIO_LEVEL_TABLE values (8001,80,1,'A. 一<br>B. 二',null,5,-1,5,null),
 (8002,80,1,'配一','释一',5,8001,null,'B'),(8003,80,2,'配二','释二',5,8001,null,'C'),
 (8010,80,3,'二十个答案',null,6,-1,20,null),(8011,80,3,'配三','',6,8010,null,'O'),
 (8020,80,4,'无答案',null,5,-1,0,null),(8021,80,4,'配四','略',5,8020,null,'A');

-- Records: collected and noted items, a collection under another kind, an item recorded twice.
insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values
 (1235,1,15,1),(1235,1,15,2),(1236,2,15,1),(2001,2,20,3),(2001,2,20,3),(3002,3,30,1),(3001,3,30,4),
 (3011,3,30,2),(8002,8,80,1),(6002,6,60,2),(4031,4,40,1),(4011,4,40,1),(4001,4,40,3);
)SQL";

}  // namespace

// Each slot renders one page or one pair of captions from the fixture bank and compares the whole
// string with the templates above. All slots read the one database that initTestCase fills.
class TestRenderers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void actionBar_captions_data();
    void actionBar_captions();
    void choice_workedExample_wholeLine();
    void choice_variants();
    void choice_otherKindOrEmptyChapter();
    void choiceRecords_recordTwice_shownTwice();
    void sharedStem_stemForms_oneTitle();
    void matching_letters_oneTitle();
    void sharedStemRecords_byMember_and_byStem();
    void subjective_everyRow();
    void exercise_titlesAndForms();
    void exerciseRecords_choiceAndGroupMember();
    void dispatch_byKind();
    void setPage_onlyTheSet_stemsAndTitlesWithThem();

private:
    // Declared before m_db, so the bank's temporary directory exists before the database opens and
    // is removed only after m_db is destroyed.
    QTemporaryDir m_tmp;
    Database m_db;
};

void TestRenderers::initTestCase() {
    // Creates an empty bank inside the temporary directory and opens it; the fixture's inserts
    // depend on the tables this sets up.
    openBank(m_db, test::makeEmptyBank(m_tmp.path()));
    // The fixture holds Chinese text, so it is read as UTF-8; a single exec call runs all of its
    // statements.
    m_db.exec(QString::fromUtf8(kFixture));
}

void TestRenderers::actionBar_captions_data() {
    // Each row gives an item, the kind it is asked under and the two expected captions. Item 1236
    // has a collection row only under LEVEL_TYPE 2, so asked as kind 1 it reads as not collected.
    // Item 3011 has only a FUNCTION_TYPE 2 row, so only its notes caption changes.
    QTest::addColumn<qint64>("item");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("collect");
    QTest::addColumn<QString>("notes");
    QTest::newRow("collected and noted") << qint64(1235) << 1 << kUn << kView;
    QTest::newRow("no records") << qint64(1234) << 1 << kCollect << kAdd;
    QTest::newRow("collected under another kind") << qint64(1236) << 1 << kCollect << kAdd;
    QTest::newRow("noted only") << qint64(3011) << 3 << kCollect << kView;
}

void TestRenderers::actionBar_captions() {
    QFETCH(qint64, item);
    QFETCH(int, kind);
    QFETCH(QString, collect);
    QFETCH(QString, notes);
    // Three sources must agree on the captions: the RecordStore helper, CaptionLookup on the raw
    // database, and the bar text built from them, which must equal the template byte for byte.
    RecordStore store(m_db);
    QCOMPARE(actionBarCaptions(store, item, kind), (ActionBarCaption{collect, notes}));
    CaptionLookup lookup(m_db);
    QCOMPARE(lookup.captions(item, kind), (ActionBarCaption{collect, notes}));
    QCOMPARE(buildActionBar(QString::number(item), collect, notes), bar(QString::number(item), collect, notes));
}

void TestRenderers::choice_workedExample_wholeLine() {
    // The configuration has no title row, so the body is the question alone.
    const QString line = QStringLiteral(
        R"X(<div class="wk"  style="font-size:16px" id = point_3><span  style="font-size:16px"  id=problem_1234><p>3、&nbsp&nbsp题干</p><div  style="DISPLAY: none" value="error" id="result_1234"></div></span><input  style="cursor:hand;" onclick=selectAnswer(this);window.location.href('http://stat3_1234') name="answer_1234"  id="answer_select_11" type="radio" value="A" />A、甲</br></br><input  style="cursor:hand;" onclick=selectAnswer(this);window.location.href('http://stat3_1234') name="answer_1234"  id="answer_select_12" type="radio" value="B" />B、乙</br></br><div style=" width:100%; margin:0px auto; text-align:right;"><input onfocus="this.blur()" class="button"  id="display_answer_1234" name="" type="button" value="显示答案" onclick='showAnswer(this,"answer_result_1234")'; /><input onfocus="this.blur()" class="button"  name="" id ="scbt_1234" onclick="window.location.href('http://ctfk1234')" type="button" value="收藏本题" /><input onfocus="this.blur()" class="button"  name="" id ="errorProblem_1234" onclick="window.location.href('http://ctsc1234')"  type="button" value="错题反馈" /><input onfocus="this.blur()" class="button"  name="" id ="notes_1234" onclick="window.location.href('http://note1234')"  type="button" value="添加笔记" /> </div><DIV style="DISPLAY: none;background-color:#CCE7F5" id=answer_result_1234 class=Answer value="B">正确答案：B<p>答案解析：解析</p></DIV></TD></TR></div>)X");
    // Item 1234 uses configuration 9, which the fixture pairs with 99, a value that has no row in
    // ICOM_SUBJECT_TYPE_TABLE.
    PageRenderer r(m_db);
    // Trace: item 1234 has code 3, which gives point_3, the number "3、" and stat3_1234. Option 12
    // carries the correct flag, so the answer value is B, and the explanation is shown. value()
    // throws if no page was produced.
    QCOMPARE(r.choicePage(ItemKind::Single, 10).value(), line);
}

void TestRenderers::choice_variants() {
    PageRenderer r(m_db);
    // Order config_id, LEVEL_CODE; one title, from the first item; options by letter; both-right letters "AB";
    // explanations: "略。" shown, "略" and text containing null left out; an item without a correct option has no
    // letters.
    const QString expected =
        boxedTitle("A1型题") + practiceBox("1237", "3", "<img src=\"pictures/a.png\">图题") +
        practiceOption(true, "1237", "3", "16", "A", "己") + bar("1237") + answer("1237", "A", QStringLiteral("略。")) +
        "</div>" + practiceBox("1236", "5", "无正确项") + practiceOption(true, "1236", "5", "15", "A", "戊") +
        bar("1236") + answer("1236", "", std::nullopt) + "</div>" + practiceBox("1235", "4", "两个正确项") +
        practiceOption(true, "1235", "4", "14", "A", "丙") + practiceOption(true, "1235", "4", "13", "B", "丁") +
        bar("1235", kUn, kView) + answer("1235", "AB", std::nullopt) + "</div>";
    // Trace of the order: 1237 (config 1, code 3), then 1236 (config 1, code 5), then 1235 (config
    // 2, code 4). The single title comes from config 1 even though 1235 belongs to config 2.
    // 1235's options are stored B then A but rendered A (option 14) then B (option 13). Its
    // collection and note records give kUn and kView.
    QCOMPARE(r.choicePage(ItemKind::Single, 15).value(), expected);

    // Multiple choice: check boxes, letters in option order, an empty explanation as an empty paragraph.
    const QString multi =
        boxedTitle("X型题") + practiceBox("2001", "1", "多选题") + practiceOption(false, "2001", "1", "21", "A", "一") +
        practiceOption(false, "2001", "1", "22", "B", "二") + practiceOption(false, "2001", "1", "23", "C", "三") +
        bar("2001") + answer("2001", "AC", QString()) + "</div>";
    // Options 21 and 23 carry the correct flag, which gives the letters AC.
    QCOMPARE(r.choicePage(ItemKind::Multiple, 20).value(), multi);
}

// A kind with no choice page gives no value, while a choice kind with nothing to show gives an
// empty string.
void TestRenderers::choice_otherKindOrEmptyChapter() {
    PageRenderer r(m_db);
    // Shared-stem items have no choice page, and kind 0 matches no kind, so both calls return no
    // value.
    QVERIFY(!r.choicePage(ItemKind::SharedStem, 10).has_value());
    QVERIFY(!r.choicePage(static_cast<ItemKind>(0), 10).has_value());
    QCOMPARE(r.choicePage(ItemKind::Single, 11).value(), QString());    // no items: a blank page, no failing statement
    QCOMPARE(r.choicePage(ItemKind::Multiple, 10).value(), QString());  // the chapter holds no items of that kind
}

void TestRenderers::choiceRecords_recordTwice_shownTwice() {
    PageRenderer r(m_db);
    const QString one = recordBox("2001", "1", "多选题") + recordOption(false, "2001", "21", "A", "一") +
                        recordOption(false, "2001", "22", "B", "二") + recordOption(false, "2001", "23", "C", "三") +
                        bar("2001") + answer("2001", "AC", QString()) + "</div>";
    // Item 2001 has two identical FUNCTION_TYPE 3 rows, and the error book lists each row, so its
    // block appears twice. Record pages have no title and use recordBox and recordOption, so they
    // carry no point ids or stat links.
    QCOMPARE(r.choiceRecordPage(ItemKind::Multiple, 20, ErrorBook).value(), one + one);
    // Item 2001 has no collection record, so the collection page of chapter 20 is an empty string,
    // not a missing value.
    QCOMPARE(r.choiceRecordPage(ItemKind::Multiple, 20, Collection).value(), QString());
    // Collections of a single-choice chapter, no title. The record list joins on the item id only: 1236, collected
    // under another ItemKind, is listed, but its caption (counted with the page's kind) reads "收藏本题".
    QCOMPARE(r.choiceRecordPage(ItemKind::Single, 15, Collection).value(),
             recordBox("1236", "5", "无正确项") + recordOption(true, "1236", "15", "A", "戊") + bar("1236") +
                 answer("1236", "", std::nullopt) + "</div>" + recordBox("1235", "4", "两个正确项") +
                 recordOption(true, "1235", "14", "A", "丙") + recordOption(true, "1235", "13", "B", "丁") +
                 bar("1235", kUn, kView) + answer("1235", "AB", std::nullopt) + "</div>");
    // Only the choice kinds have this record page.
    QVERIFY(!r.choiceRecordPage(ItemKind::SharedStem, 15, Collection).has_value());
}

void TestRenderers::sharedStem_stemForms_oneTitle() {
    PageRenderer r(m_db);
    // Stem of a shared-stem group on the practice page: the same 18px box as a title, but not
    // bold.
    const QString stem = QStringLiteral("<div style=\"font-size:18px\"><p>%1</p></div>");
    const QString expected =
        boxedTitle("A3/A4型题") +
        // form 0: radio buttons
        stem.arg("病例一") + practiceBox("3002", "1", "问一") + practiceOption(true, "3002", "1", "31", "A", "甲") +
        practiceOption(true, "3002", "1", "32", "B", "乙") + bar("3002", kUn, kAdd) + answer("3002", "A", "释一") +
        "</div>" + practiceBox("3003", "2", "问二") + practiceOption(true, "3003", "2", "33", "A", "丙") +
        practiceOption(true, "3003", "2", "34", "B", "丁") + bar("3003") + answer("3003", "B", std::nullopt) +
        "</div>" +
        // form 2: no options, answer block all the same
        stem.arg("病例三") + practiceBox("3021", "4", "问四") + bar("3021") + answer("3021", "A", "释四") + "</div>" +
        // empty form (another configuration, no second title): check boxes
        stem.arg("病例二") + practiceBox("3011", "3", "问三") + practiceOption(false, "3011", "3", "35", "A", "戊") +
        practiceOption(false, "3011", "3", "36", "B", "己") + bar("3011", kCollect, kView) +
        answer("3011", "AB", "释三") + "</div>";
    // The groups appear as 3001 (config 3, code 1), then 3020 (config 3, code 4), then 3010
    // (config 7, code 3), and only config 3 produces a title. Item 3003's explanation is the text
    // "null", so it is left out. Item 3002 is collected and 3011 is noted, which sets their
    // captions.
    QCOMPARE(r.sharedStemPage(30), expected);
}

void TestRenderers::matching_letters_oneTitle() {
    PageRenderer r(m_db);
    const QString expected =
        plainTitle("B型题") + "<p>A. 一<br>B. 二</p>" + matchingSub("8002", "1", "配一", letters("ABCDE")) +
        bar("8002", kUn, kAdd) + matchingAnswer("8002", "B", "释一") +
        matchingSub("8003", "2", "配二", letters("ABCDE")) + bar("8003") + matchingAnswer("8003", "C", "释二") +
        "<p>无答案</p>" + matchingSub("8021", "4", "配四", QString()) + bar("8021") +
        matchingAnswer("8021", "A", "略") + "<p>二十个答案</p>" +
        matchingSub("8011", "3", "配三", letters("ABCDEFGHIJKLMNO")) + bar("8011") + matchingAnswer("8011", "O", "");
    // The groups appear as 8001 (config 5, code 1), then 8020 (config 5, code 4), then 8010
    // (config 6, code 3), under one title from config 5. The letter count comes from the group
    // row: 5 gives A to E, 0 gives an empty list, and 20 gives only the fifteen letters A to O.
    // Each sub-question's answer comes from its own ANSWER column.
    QCOMPARE(r.matchingPage(80), expected);
}

void TestRenderers::sharedStemRecords_byMember_and_byStem() {
    // Item 3002 has a FUNCTION_TYPE 1 row and 3011 a FUNCTION_TYPE 2 row, so they are the
    // collection and note hits. The search hit is the FUNCTION_TYPE 4 row on stem 3001, which
    // brings in both 3002 and 3003.
    PageRenderer r(m_db);
    // A collected sub-question in its own box under its stem's text.
    QCOMPARE(r.sharedStemMemberRecordPage(30, Collection),
             recordStem("病例一") + span("3002", "1", "问一") + recordOption(true, "3002", "31", "A", "甲") +
                 recordOption(true, "3002", "32", "B", "乙") + bar("3002", kUn, kAdd) + answer("3002", "A", "释一") +
                 "</div>");
    // A noted sub-question of a stem with an empty form: check boxes.
    QCOMPARE(r.sharedStemMemberRecordPage(30, Note),
             recordStem("病例二") + span("3011", "3", "问三") + recordOption(false, "3011", "35", "A", "戊") +
                 recordOption(false, "3011", "36", "B", "己") + bar("3011", kCollect, kView) +
                 answer("3011", "AB", "释三") + "</div>");
    // A search hit on a stem: the stem and all its sub-questions; the box closes after the first.
    QCOMPARE(r.sharedStemGroupRecordPage(30, SearchHit),
             recordStem("病例一") + span("3002", "1", "问一") + recordOption(true, "3002", "31", "A", "甲") +
                 recordOption(true, "3002", "32", "B", "乙") + bar("3002", kUn, kAdd) + answer("3002", "A", "释一") +
                 "</div>" + span("3003", "2", "问二") + recordOption(true, "3003", "33", "A", "丙") +
                 recordOption(true, "3003", "34", "B", "丁") + bar("3003") + answer("3003", "B", std::nullopt) +
                 "</div>");
}

void TestRenderers::subjective_everyRow() {
    PageRenderer r(m_db);
    const QString expected = plainTitle("主观题") + span("6001", "1", "简答题干") + textarea(40) + bar("6001") +
                             subjectiveAnswer("6001", "略") + span("6002", "2", "问甲") + textarea(40) +
                             bar("6002", kCollect, kView) + subjectiveAnswer("6002", "略") + span("6003", "3", "问乙") +
                             textarea(40) + bar("6003") + subjectiveAnswer("6003", "含null");
    // Every row of chapter 60, including the stem 6001, is rendered the same way: a span, a
    // 40-column text area, a bar and an answer. Unlike the choice pages, this page keeps an
    // explanation that contains null.
    QCOMPARE(r.subjectivePage(60), expected);
}

void TestRenderers::exercise_titlesAndForms() {
    PageRenderer r(m_db);
    const QString expected =
        boxedTitle("A1型题") + practiceBox("4001", "1", "练一", "18") +
        practiceOption(true, "4001", "1", "41", "A", "甲") + practiceOption(true, "4001", "1", "42", "B", "乙") +
        bar("4001") + answer("4001", "A", "析一") + "</div>" + boxedTitle("X型题") +
        practiceBox("4002", "2", "练二", "18") + practiceOption(false, "4002", "2", "43", "A", "丙") +
        practiceOption(false, "4002", "2", "44", "B", "丁") + bar("4002") + answer("4002", "AB", std::nullopt) +
        "</div>" +
        // form 3: radio buttons under the bold stem; the member row itself shows nothing
        boxedTitle("A3/A4型题") + "<div style=\"font-size:18px\"><p><b> 共用题干</b></p></div>" +
        practiceBox("4011", "4", "练四", "18") + practiceOption(true, "4011", "4", "45", "A", "戊") +
        bar("4011", kUn, kAdd) + answer("4011", "A", "析四") + "</div>" +
        // a row of another form shows nothing but still brings its title
        boxedTitle("B型题") +
        // form 6: 20-column text areas
        boxedTitle("主观题") + "<p>简答题干</p>" + span("4021", "6", "练六") + textarea(20) + bar("4021") +
        subjectiveAnswer("4021", "答六") +
        // form 7: check boxes
        boxedTitle("案例分析题") + "<div style=\"font-size:18px\"><p><b> 案例题干</b></p></div>" +
        practiceBox("4031", "8", "练八", "18") + practiceOption(false, "4031", "8", "46", "A", "己") +
        practiceOption(false, "4031", "8", "47", "B", "庚") + bar("4031", kUn, kAdd) + answer("4031", "AB", "析八") +
        "</div>" +
        // form 8: the matching question is not judged on an exercise page
        boxedTitle("B型题") + "<p>A. 甲<br>B. 乙<br>C. 丙</p>" +
        matchingSub("4041", "10", "练十", letters("ABC"), false) + bar("4041") + matchingAnswer("4041", "A", "析十");
    // The expected order follows level_type 1, 2, 3, 5, 6, 7, 8. Row 4050 (level_type 5) therefore
    // sits between the form 3 and form 6 groups and brings a B型题 title of its own. The form 8
    // group at the end brings that title again because the section changed in between.
    // Answer_Count 3 on 4040 gives the letters A to C, and 4041's ANSWER gives A.
    QCOMPARE(r.exercisePage(40), expected);
    // Chapter 11 has no exercise rows, so its page is an empty string.
    QCOMPARE(r.exercisePage(11), QString());
}

void TestRenderers::exerciseRecords_choiceAndGroupMember() {
    // Collections 4011 and 4031 (FUNCTION_TYPE 1) each appear under their stem row's text, with
    // 4011 first, and the page has no titles.
    PageRenderer r(m_db);
    // Collections: a member of a shared-stem group (radio) and of a case group (check boxes), each under its stem.
    QCOMPARE(r.exerciseRecordPage(40, Collection),
             recordStem("共用题干") + span("4011", "4", "练四") + recordOption(true, "4011", "45", "A", "戊") +
                 bar("4011", kUn, kAdd) + answer("4011", "A", "析四") + "</div>" + recordStem("案例题干") +
                 span("4031", "8", "练八") + recordOption(false, "4031", "46", "A", "己") +
                 recordOption(false, "4031", "47", "B", "庚") + bar("4031", kUn, kAdd) + answer("4031", "AB", "析八") +
                 "</div>");
    // Item 4001's FUNCTION_TYPE 3 row puts it in the error book. It has no stem, so it gets its
    // own recordBox.
    QCOMPARE(r.exerciseRecordPage(40, ErrorBook),
             recordBox("4001", "1", "练一") + recordOption(true, "4001", "41", "A", "甲") +
                 recordOption(true, "4001", "42", "B", "乙") + bar("4001") + answer("4001", "A", "析一") + "</div>");
}

void TestRenderers::dispatch_byKind() {
    PageRenderer r(m_db);
    // For single choice, practicePage returns choicePage's optional unchanged; for the other kinds
    // it wraps the plain QString page.
    QCOMPARE(r.practicePage(ItemKind::Single, 15), r.choicePage(ItemKind::Single, 15));
    QCOMPARE(r.practicePage(ItemKind::SharedStem, 30).value(), r.sharedStemPage(30));
    QCOMPARE(r.practicePage(ItemKind::Exercise, 40).value(), r.exercisePage(40));
    QCOMPARE(r.practicePage(ItemKind::Subjective, 60).value(), r.subjectivePage(60));
    QCOMPARE(r.practicePage(ItemKind::Matching, 80).value(), r.matchingPage(80));
    // Kinds 0 and 5 are not dispatched, so both calls return no value.
    QVERIFY(!r.practicePage(static_cast<ItemKind>(0), 15).has_value());
    QVERIFY(!r.practicePage(static_cast<ItemKind>(5), 15).has_value());
    // For shared stems, the record type picks the page: collections use the member page and search
    // hits use the group page.
    QCOMPARE(r.recordPage(ItemKind::SharedStem, 30, Collection).value(), r.sharedStemMemberRecordPage(30, Collection));
    QCOMPARE(r.recordPage(ItemKind::SharedStem, 30, SearchHit).value(), r.sharedStemGroupRecordPage(30, SearchHit));
    QCOMPARE(r.recordPage(ItemKind::Exercise, 40, Collection).value(), r.exerciseRecordPage(40, Collection));
    // Matching has no record page.
    QVERIFY(!r.recordPage(ItemKind::Matching, 80, Collection).has_value());
}

// A set page is the chapter's page cut down to the questions of the set: a stem only above members of the set, a
// title above the first question shown and, on an exercise page, wherever the shown questions change section.
void TestRenderers::setPage_onlyTheSet_stemsAndTitlesWithThem() {
    PageRenderer r(m_db);
    // With only 1235 shown, the title comes from its own config 2 (X型题), not from config 1 of the
    // chapter's first item.
    QCOMPARE(r.practiceSetPage(ItemKind::Single, 15, {1235}).value(),
             boxedTitle("X型题") + practiceBox("1235", "4", "两个正确项") +
                 practiceOption(true, "1235", "4", "14", "A", "丙") +
                 practiceOption(true, "1235", "4", "13", "B", "丁") + bar("1235", kUn, kView) +
                 answer("1235", "AB", std::nullopt) + "</div>");
    // With the set {3011}, only the config 7 group shows, under its own title.
    const QString stem = QStringLiteral("<div style=\"font-size:18px\"><p>%1</p></div>");
    // The first stem has no member in the set: neither it nor its title's place is taken by it.
    QCOMPARE(r.practiceSetPage(ItemKind::SharedStem, 30, {3011}).value(),
             boxedTitle("案例分析题") + stem.arg("病例二") + practiceBox("3011", "3", "问三") +
                 practiceOption(false, "3011", "3", "35", "A", "戊") +
                 practiceOption(false, "3011", "3", "36", "B", "己") + bar("3011", kCollect, kView) +
                 answer("3011", "AB", "释三") + "</div>");
    // With the set {3003}, stem 病例一 and the A3/A4 title still appear even though the group's first
    // member, 3002, is left out.
    QCOMPARE(r.practiceSetPage(ItemKind::SharedStem, 30, {3003}).value(),
             boxedTitle("A3/A4型题") + stem.arg("病例一") + practiceBox("3003", "2", "问二") +
                 practiceOption(true, "3003", "2", "33", "A", "丙") +
                 practiceOption(true, "3003", "2", "34", "B", "丁") + bar("3003") + answer("3003", "B", std::nullopt) +
                 "</div>");
    // Exercise: the single choice row and the case member; the rows between leave no title behind.
    QCOMPARE(r.practiceSetPage(ItemKind::Exercise, 40, {4001, 4031, 4041, 4021}).value(),
             boxedTitle("A1型题") + practiceBox("4001", "1", "练一", "18") +
                 practiceOption(true, "4001", "1", "41", "A", "甲") +
                 practiceOption(true, "4001", "1", "42", "B", "乙") + bar("4001") + answer("4001", "A", "析一") +
                 "</div>" + boxedTitle("案例分析题") + "<div style=\"font-size:18px\"><p><b> 案例题干</b></p></div>" +
                 practiceBox("4031", "8", "练八", "18") + practiceOption(false, "4031", "8", "46", "A", "己") +
                 practiceOption(false, "4031", "8", "47", "B", "庚") + bar("4031", kUn, kAdd) +
                 answer("4031", "AB", "析八") + "</div>");
    // A matching set page still shows the title and the group's shared stem before its one
    // sub-question, and the letters stay A to E.
    QCOMPARE(r.practiceSetPage(ItemKind::Matching, 80, {8003}).value(),
             plainTitle("B型题") + "<p>A. 一<br>B. 二</p>" + matchingSub("8003", "2", "配二", letters("ABCDE")) +
                 bar("8003") + matchingAnswer("8003", "C", "释二"));
    // An id that is not in the chapter gives an empty page, which is still a value.
    QCOMPARE(r.practiceSetPage(ItemKind::Single, 15, {999}).value(), QString());
    // A subjective set page is an empty string even for an item of that chapter.
    QCOMPARE(r.practiceSetPage(ItemKind::Subjective, 60, {6002}).value(), QString());
    // A set page leaves the chapter's own page whole.
    QVERIFY(r.practicePage(ItemKind::Single, 15).value().contains(QLatin1String("answer_result_1236")));
}

// Generates a main that runs the slots under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestRenderers)
#include "tst_renderers.moc"
