// The notes window without its window: the page text it shows for a question of each ItemKind, and the note it
// saves, stored exactly as typed.

#include "TestSupport.h"
#include "pages/ActionBar.h"
#include "records/NotesPage.h"
#include "store/BankSchema.h"
#include "store/RecordStore.h"

#include <QtTest>

using namespace examora;

namespace {

// Chained single-argument arg calls fill the lowest placeholder each time. The value goes in last,
// so a %1 inside it, as in "无选项 %1", is not replaced by a later call.
QString question(int id, int code, const QString& value) {
    return QStringLiteral(
               "<span id=problem_%1><p>%2、&nbsp&nbsp%3</p><div  style=\"DISPLAY: none\" value=\"error\" "
               "id=\"result_%1\"></div></span>")
        .arg(id)
        .arg(code)
        .arg(value);
}

// An option of a question standing alone (two blanks before the name).
QString option(int item, int option, const QString& type, const QString& code, const QString& value) {
    // The multi-argument arg fills %3, %4 and %5 in one pass, so placeholders inside the values,
    // such as "乙 %2", stay literal. %4 appears twice, once as the input's value and once as the
    // visible letter.
    return QStringLiteral(
               "<input  style=\"cursor:hand;\"  name=\"answer_%1\"  id=\"answer_select_%2\" type=\"%3\" "
               "value=\"%4\" />%4、%5</br></br>")
        .arg(item)
        .arg(option)
        .arg(type, code, value);
}

// An option of a group member (one blank before the name).
QString memberOption(int item, int option, const QString& type, const QString& code, const QString& value) {
    // Identical to option except for the single blank before name; exact-text comparison depends
    // on that difference.
    return QStringLiteral(
               "<input  style=\"cursor:hand;\" name=\"answer_%1\"  id=\"answer_select_%2\" type=\"%3\" "
               "value=\"%4\" />%4、%5</br></br>")
        .arg(item)
        .arg(option)
        .arg(type, code, value);
}

// The input types a page uses: radio for single answers, checkbox for multiple ones.
const QString kRadio = QStringLiteral("radio");
const QString kBox = QStringLiteral("checkbox");

}  // namespace

class TestNotesPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void page_exactText_data();
    void page_exactText();
    void page_firstQuestionLiterally();
    void save_storedExactly_data();
    void save_storedExactly();
    void save_twice_oneRecord_captionAfter();

private:
    QTemporaryDir m_tmp;
    // Shared by every test, since initTestCase runs only once. The note tests therefore clear the
    // note records themselves.
    Database m_db;
};

// Radio options are inserted B before A and check options C before A, so the expected A-first
// order shows the page sorts options by code rather than by row order. Group members carry stem
// types 0, 1, 2 and null, and member 71 points at a stem 999 that does not exist. Exercise rows
// cover level types 1, 2, 3, 7 and 6.
void TestNotesPage::initTestCase() {
    openBank(m_db, test::makeEmptyBank(m_tmp.path()));
    m_db.exec(QStringLiteral(R"(
        insert into ICOM_QUESTION_TREE_TABLE values (1, -1, '根', null, 1, 1), (100, 1, '单选', 1, 1, 1);
        insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) values
          (1, 100, 3, '何者为"真"？<img src="pictures/a.svg">'), (5, 100, 4, '无选项 %1');
        insert into ICOM_RADIO_QUESTION_TABLE values (12, 1, 'B', '乙 %2', 0), (11, 1, 'A', '<b>甲</b>', 1);
        insert into ICOM_CHECK_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) values (2, 101, 1, '多选');
        insert into ICOM_CHECK_QUESTION_TABLE values (22, 2, 'C', '丙', 1), (21, 2, 'A', '甲', 1);

        insert into ICOM_ALL_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, UPPER_LEVEL_ID, level_type) values
          (30, 102, 1, '题干零', -1, 0), (31, 102, 2, '成员零', 30, 0),
          (40, 102, 3, '题干一', -1, 1), (41, 102, 3, '成员一', 40, 1),
          (50, 102, 4, '题干二', -1, 2), (51, 102, 4, '成员二', 50, 2),
          (60, 102, 5, '题干空', -1, null), (61, 102, 5, '成员空', 60, null),
          (71, 102, 6, '无题干', 999, 0);
        insert into ICOM_ALL_QUESTION_TABLE values (311, 31, 'B', '乙', 0), (310, 31, 'A', '甲', 1),
          (410, 41, 'A', '甲', 1), (510, 51, 'A', '甲', 1), (610, 61, 'A', '甲', 1), (710, 71, 'A', '甲', 1);

        insert into ICOM_EXERCISE_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, UPPER_LEVEL_ID, level_type)
        values (80, 103, 1, '练单', -1, 1), (81, 103, 2, '练多', -1, 2), (82, 103, 3, '练题干', -1, 3),
          (83, 103, 3, '练成员', 82, 3), (84, 103, 4, '案例', -1, 7), (85, 103, 4, '案例问', 84, 7),
          (86, 103, 5, '主观', -1, 6);
        insert into ICOM_EXERCISE_QUESTION_TABLE values (800, 80, 'A', '甲', 1), (810, 81, 'A', '甲', 1),
          (811, 81, 'B', '乙', 1), (830, 83, 'A', '甲', 1), (850, 85, 'A', '甲', 1), (860, 86, 'A', '甲', 1);
    )"));
}

// The kind column reads 1 single choice, 2 multiple choice, 3 group member and 4 exercise; 6, 8
// and 0 give an empty page. In a group, stem type 0 or null gives radio inputs, 1 gives check
// boxes and 2 gives none. A missing stem still gives an empty paragraph ahead of the member.
void TestNotesPage::page_exactText_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("expected");
    // The number shown is LEVEL_CODE 3, not the id. The quotes and img tag in the stem reach the
    // page unescaped.
    QTest::newRow("single choice, options by code")
        << 1 << 1
        << question(1, 3, QStringLiteral("何者为\"真\"？<img src=\"pictures/a.svg\">")) +
               option(1, 11, kRadio, QStringLiteral("A"), QStringLiteral("<b>甲</b>")) +
               option(1, 12, kRadio, QStringLiteral("B"), QStringLiteral("乙 %2"));
    QTest::newRow("single choice without options") << 1 << 5 << question(5, 4, QStringLiteral("无选项 %1"));
    QTest::newRow("multiple choice") << 2 << 2
                                     << question(2, 1, QStringLiteral("多选")) +
                                            option(2, 21, kBox, QStringLiteral("A"), QStringLiteral("甲")) +
                                            option(2, 22, kBox, QStringLiteral("C"), QStringLiteral("丙"));
    QTest::newRow("group member, stem type 0: radio")
        << 3 << 31
        << QStringLiteral("<p>题干零</p>") + question(31, 2, QStringLiteral("成员零")) +
               memberOption(31, 310, kRadio, QStringLiteral("A"), QStringLiteral("甲")) +
               memberOption(31, 311, kRadio, QStringLiteral("B"), QStringLiteral("乙"));
    QTest::newRow("group member, stem type 1: check box")
        << 3 << 41
        << QStringLiteral("<p>题干一</p>") + question(41, 3, QStringLiteral("成员一")) +
               memberOption(41, 410, kBox, QStringLiteral("A"), QStringLiteral("甲"));
    QTest::newRow("group member, other stem type: no inputs")
        << 3 << 51 << QStringLiteral("<p>题干二</p>") + question(51, 4, QStringLiteral("成员二"));
    QTest::newRow("group member, empty stem type reads 0")
        << 3 << 61
        << QStringLiteral("<p>题干空</p>") + question(61, 5, QStringLiteral("成员空")) +
               memberOption(61, 610, kRadio, QStringLiteral("A"), QStringLiteral("甲"));
    QTest::newRow("group member, stem missing")
        << 3 << 71
        << QStringLiteral("<p></p>") + question(71, 6, QStringLiteral("无题干")) +
               memberOption(71, 710, kRadio, QStringLiteral("A"), QStringLiteral("甲"));
    QTest::newRow("exercise, single") << 4 << 80
                                      << question(80, 1, QStringLiteral("练单")) +
                                             option(80, 800, kRadio, QStringLiteral("A"), QStringLiteral("甲"));
    QTest::newRow("exercise, multiple") << 4 << 81
                                        << question(81, 2, QStringLiteral("练多")) +
                                               option(81, 810, kBox, QStringLiteral("A"), QStringLiteral("甲")) +
                                               option(81, 811, kBox, QStringLiteral("B"), QStringLiteral("乙"));
    QTest::newRow("exercise, shared-stem member: radio")
        << 4 << 83
        << QStringLiteral("<p>练题干</p>") + question(83, 3, QStringLiteral("练成员")) +
               memberOption(83, 830, kRadio, QStringLiteral("A"), QStringLiteral("甲"));
    QTest::newRow("exercise, case member: check box")
        << 4 << 85
        << QStringLiteral("<p>案例</p>") + question(85, 4, QStringLiteral("案例问")) +
               memberOption(85, 850, kBox, QStringLiteral("A"), QStringLiteral("甲"));
    QTest::newRow("exercise, other form: empty") << 4 << 86 << QString();
    QTest::newRow("question not in the bank: empty") << 1 << 999 << QString();
    // Id 1 exists only in the radio table, so asking for it as multiple choice finds nothing.
    QTest::newRow("question of another table: empty") << 2 << 1 << QString();
    QTest::newRow("subjective kind: empty") << 6 << 1 << QString();
    QTest::newRow("matching kind: empty") << 8 << 1 << QString();
    QTest::newRow("no kind: empty") << 0 << 1 << QString();
}

void TestNotesPage::page_exactText() {
    QFETCH(int, kind);
    QFETCH(int, item);
    QTEST(records::notePageText(m_db, item, kind), "expected");
}

// The same page written out once by hand, so that the helpers above cannot share a fault with the code.
void TestNotesPage::page_firstQuestionLiterally() {
    // The multiple-choice question's code is 1, so the page starts with "1、". The check options
    // appear A then C, as in the sorted case.
    QCOMPARE(records::notePageText(m_db, 2, 2),
             QStringLiteral("<span id=problem_2><p>1、&nbsp&nbsp多选</p><div  style=\"DISPLAY: none\" value=\"error\" "
                            "id=\"result_2\"></div></span><input  style=\"cursor:hand;\"  name=\"answer_2\"  "
                            "id=\"answer_select_21\" type=\"checkbox\" value=\"A\" />A、甲</br></br><input  "
                            "style=\"cursor:hand;\"  name=\"answer_2\"  id=\"answer_select_22\" type=\"checkbox\" "
                            "value=\"C\" />C、丙</br></br>"));
}

// The cases cover an empty note, SQL-looking quotes, CR, LF and CRLF, Qt placeholders, characters
// stored as surrogate pairs, and a very long text.
void TestNotesPage::save_storedExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("quotes and html") << QStringLiteral("it's \"quoted\"; <b>bold</b> '); drop table tbl_collect; --");
    QTest::newRow("line ends and placeholders") << QStringLiteral("一\r\n二\n三\r%1 %2 \t");
    QTest::newRow("outside the basic plane") << QStringLiteral("𠀀 😀");
    QString big;
    // The loop stops once the text reaches at least 100,000 characters. Truncating to exactly
    // 100,000 can cut the last line partway through.
    for (int i = 0; big.size() < 100000; ++i) big += QStringLiteral("笔记第%1行 <p>\"x\"</p>\r\n").arg(i);
    big.truncate(100000);
    QTest::newRow("100,000 characters") << big;
}

// Every row uses item 1, so earlier notes are cleared first. The count of 1 shows that one save
// writes exactly one record.
void TestNotesPage::save_storedExactly() {
    QFETCH(QString, text);
    RecordStore store(m_db);
    store.clearRecordKind(Note);
    QCOMPARE(records::saveNote(store, {1, 1, 100}, text), QStringLiteral("笔记保存成功！"));
    QCOMPARE(records::loadNoteText(store, 1), text);
    QCOMPARE(records::loadNoteText(store, 1).size(), text.size());
    QCOMPARE(store.countRecords(Note, 1), 1);
}

// Even an empty note turns the caption to 查看笔记. The second save overwrites the record rather than
// adding one, and item 1 keeps 添加笔记.
void TestNotesPage::save_twice_oneRecord_captionAfter() {
    RecordStore store(m_db);
    store.clearRecordKind(Note);
    QCOMPARE(records::loadNoteText(store, 31), QString());
    QCOMPARE(pages::notesButtonCaption(store, 31), QStringLiteral("添加笔记"));
    records::saveNote(store, {31, 3, 102}, QString());
    QCOMPARE(pages::notesButtonCaption(store, 31), QStringLiteral("查看笔记"));
    records::saveNote(store, {31, 3, 102}, QStringLiteral("第二次"));
    QCOMPARE(store.countRecords(Note, 31), 1);
    QCOMPARE(records::loadNoteText(store, 31), QStringLiteral("第二次"));
    QCOMPARE(pages::notesButtonCaption(store, 1), QStringLiteral("添加笔记"));  // other questions untouched
}

QTEST_GUILESS_MAIN(TestNotesPage)
#include "tst_notespage.moc"
