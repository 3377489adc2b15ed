// The question search: the rules of a search from the window, and the index that speeds it up giving exactly
// the rows the plain matching statements give.

#include "TestSupport.h"
#include "records/QuestionSearch.h"
#include "store/BankSchema.h"
#include "store/RecordStore.h"
#include "store/SearchIndex.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>

using namespace examora;

namespace {

using Hits = std::vector<records::QuestionSearch::Hit>;

// Sorts a copy by level, tree and item kind, so that two hit lists can be compared whatever order
// find or run returned them in; equal hits stay side by side.
Hits sorted(Hits h) {
    std::sort(h.begin(), h.end(), [](const auto& a, const auto& b) {
        return std::tie(a.levelId, a.treeId, a.itemKind) < std::tie(b.levelId, b.treeId, b.itemKind);
    });
    return h;
}

// Renders hits as "level@tree/kkind" joined by spaces, in sorted order, so an expected "" means no
// hits and a duplicate hit shows twice, as in "20@102/k3 20@102/k3".
QString hitList(const Hits& hits) {
    QStringList out;
    for (const auto& h : sorted(hits)) out << QStringLiteral("%1@%2/k%3").arg(h.levelId).arg(h.treeId).arg(h.itemKind);
    return out.join(QLatin1Char(' '));
}

}  // namespace

// QtTest runs the slots in declaration order. The first four run against m_db, which initTestCase
// fills once, so hits stored by one slot are still there for the next. The index slots after them
// open their own banks in temporary folders.
class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void run_rules_data();
    void run_rules();
    void run_noGroup_changesNothing();
    void run_laterGroupFails_earlierGroupsStay();
    void index_givesPlainResults_fixedTerms_data();
    void index_givesPlainResults_fixedTerms();
    void index_givesPlainResults_randomCorpus();
    void index_givesPlainResults_caseFoldingAndOddCharacters();
    void index_rebuilt_searchSeesNewContent();
    void bankWithoutIndex_scans();
    void staleIndex_neverAnswers_data();
    void staleIndex_neverAnswers();

private:
    // Declared before m_db, so the folder holding the bank file is destroyed only after the
    // database is closed.
    QTemporaryDir m_tmp;
    Database m_db;
};

void TestSearch::initTestCase() {
    openBank(m_db, test::makeEmptyBank(m_tmp.path()));
    // The tree has root 1, group 10 and chapters 100, 101 and 102 with level types 1, 2 and 3.
    // Item 5 mentions 青霉素 but has no options, and item 3 has the term only inside an option's
    // HTML. The shared stem 20 has members 21 and 22, and both members have an option that
    // contains the term.
    m_db.exec(QStringLiteral(R"(
        insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER) values
          (1, -1, '根', null, 1), (10, 1, '组', null, 1), (100, 10, '单选', 1, 1), (101, 10, '多选', 2, 2),
          (102, 10, '共用题干', 3, 3);
        insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) values
          (1, 100, 1, '青霉素的抗菌机制是'), (2, 100, 2, 'Penicillin G 的剂量为 500 mg'),
          (3, 100, 3, '下列说法正确的是'), (4, 100, 4, 'it''s a 5% solution of NaCl_x'),
          (5, 100, 5, '没有选项的题目：青霉素');
        insert into ICOM_RADIO_QUESTION_TABLE (QUESTION_ID, LEVEL_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT) values
          (1, 1, 'A', '抑制细胞壁合成', 1), (2, 1, 'B', '抑制蛋白质合成', 0),
          (3, 2, 'A', 'PENICILLIN', 1), (4, 3, 'A', '阿莫西林属于<b>青霉素</b>类', 1), (5, 4, 'A', '50% 葡萄糖', 1);
        insert into ICOM_CHECK_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) values (11, 101, 1, '青霉素类药物的不良反应有');
        insert into ICOM_CHECK_QUESTION_TABLE (QUESTION_ID, LEVEL_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT) values
          (11, 11, 'A', '过敏反应', 1), (12, 11, 'B', '赫氏反应', 1);
        insert into ICOM_ALL_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, UPPER_LEVEL_ID, level_type) values
          (20, 102, 1, '患者使用青霉素后出现皮疹', -1, 0), (21, 102, 1, '最可能的原因是', 20, 0),
          (22, 102, 2, '应首选的处理是', 20, 0);
        insert into ICOM_ALL_QUESTION_TABLE (QUESTION_ID, LEVEL_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT) values
          (21, 21, 'A', '青霉素过敏', 1), (22, 22, 'A', '停用青霉素', 1), (23, 22, 'B', '继续用药', 0);
    )"));
    // Built after the inserts, so the index matches the content and the index tests below may
    // compare it with the plain statements.
    buildSearchIndex(m_db);
}

// Each row gives the typed text, the expected message (empty when the search goes ahead) and the
// expected hits in hitList form.
void TestSearch::run_rules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("hits");
    // Items 1 and 3 are hits, but item 5 is not because it has no options. Item 11 is a
    // multiple-choice hit, and stem 20 is recorded once for each of its two members.
    QTest::newRow("three groups, stem recorded for members") << "青霉素"
                                                             << ""
                                                             << "1@100/k1 3@100/k1 11@101/k2 20@102/k3 20@102/k3";
    // Trimmed, this leaves two characters, so the search stops with the too-short message and
    // stores nothing.
    QTest::newRow("two characters with blanks is too short")
        << "  青霉 \t" << records::QuestionSearch::kTooShortMessage << "";
    // Trimmed to three characters, it matches the option "50% 葡萄糖" of item 4.
    QTest::newRow("three characters are searched") << " 葡萄糖 "
                                                   << ""
                                                   << "4@100/k1";
    // The apostrophe stays part of the term and matches item 4's text, where the SQL literal
    // doubles it.
    QTest::newRow("apostrophe is a character") << "it's"
                                               << ""
                                               << "4@100/k1";
    // Lower case matches both "Penicillin G" in item 2 and its option "PENICILLIN", and item 2 is
    // still listed once.
    QTest::newRow("ASCII case folded") << "penicillin"
                                       << ""
                                       << "2@100/k1";
    // The % matches the run "素的抗菌" in item 1's text.
    QTest::newRow("percent is a wildcard") << "青%机制"
                                           << ""
                                           << "1@100/k1";
    // The _ matches the single "C" in "NaCl".
    QTest::newRow("underscore is a wildcard") << "Na_l"
                                              << ""
                                              << "4@100/k1";
    QTest::newRow("item without options is not found") << "没有选项"
                                                       << ""
                                                       << "";
    QTest::newRow("never in the bank") << "𠀀𠀁𠀂"
                                       << ""
                                       << "";
    // The leading control characters and the trailing CR/LF are trimmed, which leaves the same
    // term and the same five hits as the first row.
    QTest::newRow("control characters trimmed") << QStringLiteral("\x01\x02青霉素\r\n") << ""
                                                << "1@100/k1 3@100/k1 11@101/k2 20@102/k3 20@102/k3";
    // A term of 10,000 characters gives neither a message nor a hit.
    QTest::newRow("very long term") << QString(10000, QChar(u'药')) << ""
                                    << "";
}

void TestSearch::run_rules() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, hits);
    RecordStore store(m_db);
    // The level 999 row is a leftover from an earlier search, and the check below proves that run
    // clears it in every case.
    store.addSearchHit(999, 1, 100);  // an earlier search's hit: gone in every case
    records::QuestionSearch search(m_db);
    const auto result = search.run(typed, true, true, true);
    QCOMPARE(result.message, message);
    QCOMPARE(hitList(result.hits), hits);
    QCOMPARE(
        m_db.scalar(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=4 and LEVEL_ID=999")).toInt(),
        0);
    // Each returned hit is stored exactly once, duplicates included: five rows for 青霉素.
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=4")).toInt(),
             static_cast<int>(result.hits.size()));
    // Every chapter with hits is in the kind-4 tree once, with its parent and root.
    const int chapters =
        m_db.scalar(QStringLiteral("select count(distinct TREE_ID) from tbl_collect where FUNCTION_TYPE=4")).toInt();
    // A chapter's path adds its parent 10 and the root 1. For 青霉素, chapters 100, 101 and 102 give
    // 3 + 2 = 5 tree rows, and no hits give none.
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from COLLECT_TREE where FUNCTION_TYPE=4")).toInt(),
             chapters ? chapters + 2 : 0);
}

void TestSearch::run_noGroup_changesNothing() {
    RecordStore store(m_db);
    // Cleared first so that only the single hit added next is present. The three path nodes it has
    // (100, 10, 1) must survive a run without a group.
    store.clearRecordKind(SearchHit);
    store.addSearchHit(1, 1, 100);
    const auto result = records::QuestionSearch(m_db).run(QStringLiteral("青霉素"), false, false, false);
    QCOMPARE(result.outcome, records::QuestionSearch::Outcome::NoGroup);
    QCOMPARE(result.message, QStringLiteral("请选择查询范围！"));
    QCOMPARE(store.listPathNodes(SearchHit).size(), 3);
}

void TestSearch::run_laterGroupFails_earlierGroupsStay() {
    RecordStore store(m_db);
    // This hit must be gone after the failed run, as the stored list below shows.
    store.addSearchHit(999, 1, 100);  // the previous search's hit
    // Storing a hit of the shared-stem group, searched last, fails.
    m_db.exec(
        QStringLiteral("create trigger fail_shared before insert on tbl_collect when new.LEVEL_TYPE = 3 "
                       "begin select raise(abort, 'disk full'); end"));
    // Drops the trigger even when a QCOMPARE returns early, so the later slots that share m_db can
    // still store shared-stem hits.
    auto dropTrigger = qScopeGuard([this] { m_db.exec(QStringLiteral("drop trigger fail_shared")); });
    const auto result = records::QuestionSearch(m_db).run(QStringLiteral("青霉素"), true, true, true);
    QCOMPARE(result.outcome, records::QuestionSearch::Outcome::Failed);
    QCOMPARE(result.message, records::QuestionSearch::kFailedMessage);
    QStringList stored;
    Statement st = m_db.prepare(
        QStringLiteral("select LEVEL_ID, LEVEL_TYPE from tbl_collect where FUNCTION_TYPE=4 order by LEVEL_ID"));
    while (st.next()) stored << QStringLiteral("%1/k%2").arg(st.int64(0)).arg(st.int64(1));
    // The single- and multiple-choice groups were stored before the failing group and are kept.
    // The previous search's level 999 is cleared all the same.
    QCOMPARE(stored, (QStringList{QStringLiteral("1/k1"), QStringLiteral("3/k1"), QStringLiteral("11/k2")}));
    // The chapters of the stored hits have their paths; the failed group left none.
    QCOMPARE(m_db.scalar(QStringLiteral("select group_concat(TREE_ID, ' ') from (select TREE_ID from COLLECT_TREE "
                                        "where FUNCTION_TYPE=4 order by TREE_ID)"))
                 .toString(),
             QStringLiteral("1 10 100 101"));
}

// The terms cover substrings, ASCII case, wildcards alone and mixed, quotes, HTML tags, text that
// spans a stem and its member, and control characters. Each row is named after its term.
void TestSearch::index_givesPlainResults_fixedTerms_data() {
    QTest::addColumn<QString>("term");
    for (const char* t : {"青霉素", "霉素类", "PENI",          "cillin",     "Penicillin G", "500",      "5%",
                          "50%",    "NaCl_",  "a_c",           "it's",       "%%%",          "___",      "青%素",
                          "_霉素",  "药物的", "<b>青霉素</b>", "\"quoted\"", "皮疹最可能",   "赫氏反应", "x\x01y\x01z"})
        QTest::newRow(t) << QString::fromUtf8(t);
}

// For each group, the index path (true) must give the same hits as the plain matching statements
// (false), whatever those are.
void TestSearch::index_givesPlainResults_fixedTerms() {
    QFETCH(QString, term);
    records::QuestionSearch search(m_db);
    for (auto g :
         {records::QuestionSearch::Single, records::QuestionSearch::Multiple, records::QuestionSearch::SharedStem})
        QCOMPARE(hitList(search.find(term, g, true)), hitList(search.find(term, g, false)));
}

void TestSearch::index_givesPlainResults_randomCorpus() {
    // A corpus over a small alphabet, so that terms hit often, with case, digits, wildcards and quotes.
    const QString alphabet = QStringLiteral("青霉素头孢药物AaBbCc12%_'\" ");
    // The fixed seed gives the same corpus and terms on each run, so the term a failure prints can
    // be reproduced.
    auto rng = QRandomGenerator(20261212);
    auto randomText = [&](int min, int max) {
        QString s;
        for (int n = rng.bounded(min, max); n > 0; --n) s += alphabet[rng.bounded(int(alphabet.size()))];
        return s;
    };
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    Transaction tx(db);
    std::int64_t option = 1;
    for (int item = 1; item <= 400; ++item) {
        // The kind cycles with the item number: 1 gives kind 2, 2 gives kind 3, and 3 gives kind
        // 1. Each kind lands in chapter 100 + kind.
        const int kind = 1 + item % 3;
        const QString items = itemTableOf(kind), options = optionTableOf(kind);
        db.prepare(QStringLiteral("insert into %1 (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) values (?, ?, ?, ?)")
                       .arg(items))
            .bindAll(item, 100 + kind, item, randomText(0, 30))
            .exec();
        // Odd shared-stem items (5, 11, …) become members of the item three earlier (2, 8, …),
        // which has the same kind and stays a stem. This lets member text and stem text meet in
        // one search.
        if (kind == 3 && item % 2)
            db.exec(QStringLiteral("update ICOM_ALL_LEVEL_TABLE set UPPER_LEVEL_ID = %1 where LEVEL_ID = %2")
                        .arg(item - 3)
                        .arg(item));
        // Zero to three options each, so some items have text but no options and must not be
        // found.
        for (int k = rng.bounded(0, 4); k > 0; --k)
            db.prepare(
                  QStringLiteral(
                      "insert into %1 (QUESTION_ID, LEVEL_ID, QUESTION_CODE, QUESTION_VALUE) values (?, ?, 'A', ?)")
                      .arg(options))
                .bindAll(option++, item, randomText(0, 15))
                .exec();
    }
    // Committed before the build, so the index sees every row.
    tx.commit();
    buildSearchIndex(db);
    records::QuestionSearch search(db);
    int nonEmpty = 0;
    for (int i = 0; i < 300; ++i) {
        QString term = randomText(3, 9);
        if (i % 3 == 0) {  // a piece of a real text, with its case flipped here and there
            const QString text =
                db.scalar(QStringLiteral("select LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = ?"),
                          1 + rng.bounded(400))
                    .toString();
            // Takes a substring of three to five characters from a real single-choice text. With a
            // text of 5 characters, the start is 0 or 1, and mid clamps any length that runs past
            // the end.
            if (text.size() > 4) term = text.mid(rng.bounded(int(text.size()) - 3), 3 + rng.bounded(3));
            // Upper-casing half of them tests ASCII case folding against LIKE.
            if (rng.bounded(2)) term = term.toUpper();
        }
        for (auto g : {records::QuestionSearch::Single, records::QuestionSearch::Multiple,
                       records::QuestionSearch::SharedStem}) {
            const Hits indexed = search.find(term, g, true), plain = search.find(term, g, false);
            QVERIFY2(hitList(indexed) == hitList(plain), qPrintable(term));
            nonEmpty += !plain.empty();
        }
    }
    // 300 terms in three groups give 900 comparisons. At least 101 must have plain hits, or the
    // equalities prove little.
    QVERIFY2(nonEmpty > 100, "the random terms hit too rarely to test anything");
}

void TestSearch::index_givesPlainResults_caseFoldingAndOddCharacters() {
    // The index answers a plain term by itself, so its case folding must be LIKE's: ASCII letters only. Letters
    // whose case other folds join (accented, Greek, full-width, the Kelvin sign, dotted I, sharp s), quotes, an
    // item without options and one with a NULL text.
    const QString alphabet = QStringLiteral("AaÉéΩωＡａ\u212AkKİiß\"'%_ 药物");
    auto rng = QRandomGenerator(424242);
    auto randomText = [&](int min, int max) {
        QString s;
        for (int n = rng.bounded(min, max); n > 0; --n) s += alphabet[rng.bounded(int(alphabet.size()))];
        return s;
    };
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    Transaction tx(db);
    std::int64_t option = 1;
    for (int item = 1; item <= 300; ++item) {
        // Every 50th item has a NULL text.
        const QVariant text = item % 50 == 0 ? QVariant() : QVariant(randomText(0, 20));
        db.prepare(QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) "
                                  "values (?, 100, ?, ?)"))
            .bindAll(item, item, text)
            .exec();
        // Every 7th item has no options; the others get one to three.
        for (int k = item % 7 == 0 ? 0 : rng.bounded(1, 4); k > 0; --k)
            db.prepare(QStringLiteral("insert into ICOM_RADIO_QUESTION_TABLE (QUESTION_ID, LEVEL_ID, QUESTION_CODE, "
                                      "QUESTION_VALUE) values (?, ?, 'A', ?)"))
                .bindAll(option++, item, randomText(0, 12))
                .exec();
    }
    tx.commit();
    buildSearchIndex(db);
    records::QuestionSearch search(db);
    int nonEmpty = 0;
    for (int i = 0; i < 400; ++i) {
        const QString term = randomText(3, 6);
        // Only the single-choice group is searched, since every item here is a single-choice item.
        const Hits indexed = search.find(term, records::QuestionSearch::Single, true);
        const Hits plain = search.find(term, records::QuestionSearch::Single, false);
        QVERIFY2(hitList(indexed) == hitList(plain), qPrintable(term));
        nonEmpty += !plain.empty();
    }
    // At least 61 of the 400 terms must have plain hits.
    QVERIFY2(nonEmpty > 60, "the random terms hit too rarely to test anything");
}

void TestSearch::index_rebuilt_searchSeesNewContent() {
    // The index's keys are kept between searches; a rebuilt index (new content) must not be answered from them.
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    db.exec(
        QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) values "
                       "(5, 100, 1, '头孢曲松钠');"
                       "insert into ICOM_RADIO_QUESTION_TABLE values (1, 5, 'A', 'x', 1)"));
    buildSearchIndex(db);
    records::QuestionSearch search(db);
    // This first search is what fills the keys the reused search object keeps.
    QCOMPARE(hitList(search.find(QStringLiteral("头孢曲松"), records::QuestionSearch::Single)),
             QStringLiteral("5@100/k1"));
    db.exec(
        QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) values "
                       "(3, 101, 1, '注射用头孢曲松');"
                       "insert into ICOM_RADIO_QUESTION_TABLE values (2, 3, 'A', 'y', 1)"));
    // The same search object is used again after the rebuild, so a stale key would drop item 3
    // from the result.
    buildSearchIndex(db);
    QCOMPARE(hitList(search.find(QStringLiteral("头孢曲松"), records::QuestionSearch::Single)),
             QStringLiteral("3@101/k1 5@100/k1"));
}

void TestSearch::bankWithoutIndex_scans() {
    QTemporaryDir tmp;
    const QString copy = tmp.filePath(QStringLiteral("noindex.db3"));
    {
        Database db;
        openBank(db, test::makeEmptyBank(tmp.path(), QStringLiteral("noindex.db3")));
        db.exec(
            QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) values (1, "
                           "100, 1, '头孢曲松');"
                           "insert into ICOM_RADIO_QUESTION_TABLE values (1, 1, 'A', 'x', 1)"));
        // The bank was never given an index, so find has to scan, and it still finds item 1.
        QVERIFY(!searchIndexAvailable(db));
        QCOMPARE(hitList(records::QuestionSearch(db).find(QStringLiteral("头孢曲"), records::QuestionSearch::Single)),
                 QStringLiteral("1@100/k1"));
    }
}

void TestSearch::staleIndex_neverAnswers_data() {
    QTest::addColumn<QString>("change");
    // Each row is one SQL change made after the index is built, with the hits of all three groups
    // for 头孢曲松 once the change is made.
    QTest::addColumn<QString>("hits");  // of "头孢曲松" after the change
    // Item 5's text no longer contains the term.
    QTest::newRow("question text") << "update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '阿莫西林' where LEVEL_ID = 5"
                                   << "";
    // Item 3 now matches through its option, so both items are hits.
    QTest::newRow("option text") << "update ICOM_RADIO_QUESTION_TABLE set QUESTION_VALUE = '注射用头孢曲松' where "
                                    "QUESTION_ID = 2"
                                 << "3@101/k1 5@100/k1";
    // A multiple-choice item in chapter 102 that contains the term is added.
    QTest::newRow("question added")
        << "insert into ICOM_CHECK_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) "
           "values (7, 102, 1, '头孢曲松的用法'); insert into ICOM_CHECK_QUESTION_TABLE "
           "values (7, 7, 'A', 'z', 1)"
        << "5@100/k1 7@102/k2";
    // Item 5 loses its only option and is no longer found.
    QTest::newRow("option removed") << "delete from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID = 5"
                                    << "";
    // The hit keeps its level but is now reported under chapter 103.
    QTest::newRow("chapter moved") << "update ICOM_RADIO_LEVEL_TABLE set TREE_ID = 103 where LEVEL_ID = 5"
                                   << "5@103/k1";
    // Without its triggers nothing tells whether the index still matches.
    QTest::newRow("trigger dropped") << "drop trigger search_stale_icom_radio_level_table_update"
                                     << "5@100/k1";
}

void TestSearch::staleIndex_neverAnswers() {
    QFETCH(QString, change);
    QFETCH(QString, hits);
    QTemporaryDir tmp;
    Database db;
    openBank(db, test::makeEmptyBank(tmp.path()));
    // Only item 5 contains the term at first. Item 3 is there so that a change can make a second
    // item match.
    db.exec(
        QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE) values "
                       "(5, 100, 1, '头孢曲松钠'), (3, 101, 1, '其他');"
                       "insert into ICOM_RADIO_QUESTION_TABLE values (1, 5, 'A', 'x', 1), (2, 3, 'A', 'y', 1)"));
    buildSearchIndex(db);
    QCOMPARE(searchIndexState(db), SearchIndexState::Current);
    records::QuestionSearch search(db);
    const QString term = QStringLiteral("头孢曲松");
    QCOMPARE(hitList(search.find(term, records::QuestionSearch::Single)), QStringLiteral("5@100/k1"));

    db.exec(change);
    // Every row, the dropped trigger included, must leave the index marked Stale.
    QCOMPARE(searchIndexState(db), SearchIndexState::Stale);
    Hits found;
    for (auto group :
         {records::QuestionSearch::Single, records::QuestionSearch::Multiple, records::QuestionSearch::SharedStem}) {
        const Hits h = search.find(term, group);
        found.insert(found.end(), h.begin(), h.end());
    }
    QCOMPARE(hitList(found), hits);
    // A search from the window says in the log that it scanned.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("search index does not match")));
    QCOMPARE(hitList(search.run(term, true, true, true).hits), hits);

    // Built again, it answers again.
    buildSearchIndex(db);
    QCOMPARE(searchIndexState(db), SearchIndexState::Current);
    QCOMPARE(hitList(search.find(term, records::QuestionSearch::Single)),
             hitList(search.find(term, records::QuestionSearch::Single, false)));
}

// Runs without a GUI, since only the database and the search are tested.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
