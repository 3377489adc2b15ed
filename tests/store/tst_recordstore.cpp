// The study record store: records and their chapter paths, collected, uncollected, noted, added to the error
// book and searched, as sequences of operations on a small tree.

#include "TestSupport.h"
#include "store/BankSchema.h"
#include "store/RecordStore.h"

#include <QtTest>

using namespace examora;

// Drives RecordStore through collect, uncollect, note, error-record, search-hit and clear calls on
// a nine-node tree, then checks the rows left in COLLECT_TREE and tbl_collect. Each record kind
// keeps its own copy of the path from root to chapter. Adding a record copies any missing ancestor
// rows. Removing the last record under a node prunes it along the given chapter's path. paths()
// flattens both tables into one string, so a data row can state the whole expected state. The
// other tests check copied columns, note overwriting, rollback after a failed write, and that
// batch search hits match single calls.
class TestRecordStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void operations_keepPaths_data();
    void operations_keepPaths();
    void pathNodes_copyChapterRow_recordKeepsKindAndChapter();
    void notes_storedExactly_overwrittenOnce();
    void failedWrite_leavesNoHalfRecord();
    void searchHits_batch_sameAsOneByOne();

private:
    QString paths();
    // Holds the bank folder for the lifetime of the test object.
    QTemporaryDir m_tmp;
    // Connection used by each test and by the RecordStore instances built on it.
    Database m_db;
};

// Qt runs this before every test function and every data row. It opens m_db on the bank from
// test::makeEmptyBank, then inserts the tree, with ICO_TREE_ID -1 marking the two roots and
// LEVEL_TYPE set only on chapters.
void TestRecordStore::init() {
    openBank(m_db, test::makeEmptyBank(m_tmp.path()));
    // Root 1 > group 10 > chapters 100, 101; root 1 > group 11 > chapter 110; root 2 > group 20 > chapter 200.
    m_db.exec(QStringLiteral(R"(
        insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID) values
          (1, -1, '基础知识', null, 1, 1), (10, 1, '药理学', null, 1, 1), (100, 10, '第一节', 1, 1, 1),
          (101, 10, '第二节', 2, 2, 1), (11, 1, '生理学', null, 2, 1), (110, 11, '第一节', 3, 1, 1),
          (2, -1, '专业知识', null, 2, 2), (20, 2, '临床', null, 1, 2), (200, 20, '第一节', 1, 1, 2);
    )"));
}

// Path nodes as "kind:tree" in kind and tree order, then the record count per kind.
QString TestRecordStore::paths() {
    QStringList out;
    Statement st = m_db.prepare(QStringLiteral("select FUNCTION_TYPE, TREE_ID from COLLECT_TREE order by 1, 2"));
    while (st.next()) out << QStringLiteral("%1:%2").arg(st.int64(0)).arg(st.int64(1));
    Statement r = m_db.prepare(QStringLiteral("select FUNCTION_TYPE, count(*) from tbl_collect group by 1 order by 1"));
    QStringList records;
    while (r.next()) records << QStringLiteral("%1x%2").arg(r.int64(0)).arg(r.int64(1));
    // A table with no rows leaves its side blank, so a store with nothing in it prints " | ".
    return out.join(QLatin1Char(' ')) + QStringLiteral(" | ") + records.join(QLatin1Char(' '));
}

// Each row is a space-separated script, and expected is paths() afterwards; e.g. c:5@100 stores
// one kind-1 record and copies chapter 100 with ancestors 10 and 1, giving 1:1 1:10 1:100 | 1x1.
void TestRecordStore::operations_keepPaths_data() {
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QString>("expected");
    // c collect, u uncollect, n note, e error record, s search hit, x clear kind: "op:item@chapter"
    QTest::newRow("first collection makes three path nodes") << "c:5@100"
                                                             << "1:1 1:10 1:100 | 1x1";
    QTest::newRow("second in same chapter adds only the record") << "c:5@100 c:6@100"
                                                                 << "1:1 1:10 1:100 | 1x2";
    QTest::newRow("second chapter under same parent") << "c:5@100 c:7@101"
                                                      << "1:1 1:10 1:100 1:101 | 1x2";
    QTest::newRow("uncollect one of two keeps every node") << "c:5@100 c:6@100 u:5@100"
                                                           << "1:1 1:10 1:100 | 1x1";
    QTest::newRow("last of a chapter, sibling still collected") << "c:5@100 c:7@101 u:5@100"
                                                                << "1:1 1:10 1:101 | 1x1";
    // Chapter 100 and group 10 go because nothing else hangs under 10, while root 1 stays for
    // chapter 110 under group 11.
    QTest::newRow("last under a parent, other parent collected") << "c:5@100 c:8@110 u:5@100"
                                                                 << "1:1 1:11 1:110 | 1x1";
    // Each kind holds its own path nodes, so removing the collection leaves the note, error and
    // search-hit copies untouched.
    QTest::newRow("last under a root prunes all, other kinds stay")
        << "n:5@100 e:5@100 s:5@100 c:5@100 u:5@100"
        << "2:1 2:10 2:100 3:1 3:10 3:100 4:1 4:10 4:100 | 2x1 3x1 4x1";
    QTest::newRow("uncollect keeps the note") << "c:5@100 n:5@100 u:5@100"
                                              << "2:1 2:10 2:100 | 2x1";
    // The second error record of item 5 is ignored although chapter 200 lies under another root,
    // so no 3:2 nodes appear.
    QTest::newRow("error record once per item") << "e:5@100 e:5@200"
                                                << "3:1 3:10 3:100 | 3x1";
    // x:4 clears kind 4: both of its records and all of its path nodes go, while the collection at
    // 101 stays.
    QTest::newRow("clear search hits, paths and records") << "s:5@100 s:6@200 c:7@101 x:4"
                                                          << "1:1 1:10 1:101 | 1x1";
    QTest::newRow("clear on empty kind") << "x:4"
                                         << " | ";
    // Chapter 10 is a group and 1 a root, so only the given node and those above it are copied;
    // c:3@1 adds nothing but its record.
    QTest::newRow("chapter nearer the root stops at the root") << "c:9@10 c:3@1"
                                                               << "1:1 1:10 | 1x2";
    QTest::newRow("uncollect at second level") << "c:9@10 u:9@10"
                                               << " | ";
    // Every collection record of the item goes, whatever its chapter; only the given chapter's path is pruned.
    QTest::newRow("uncollect an item collected in two chapters") << "c:5@100 c:5@200 c:6@101 u:5@100"
                                                                 << "1:1 1:2 1:10 1:20 1:101 1:200 | 1x1";
    // Both records of item 5 go and only the 200 path is pruned, so the 100 path stays with no
    // record left and the counts side is empty.
    QTest::newRow("uncollect from the other chapter") << "c:5@100 c:5@200 u:5@200"
                                                      << "1:1 1:10 1:100 | ";
}

void TestRecordStore::operations_keepPaths() {
    QFETCH(QString, ops);
    QFETCH(QString, expected);
    RecordStore store(m_db);
    for (const QString& op : ops.split(QLatin1Char(' '))) {
        const QChar verb = op[0];
        // The op is a verb, a colon, an item and an optional @chapter. parts.value(1) gives an
        // empty string when there is no @, so "x:4" gets chapter 0 and its item field is used as
        // the RecordKind.
        const QStringList parts = op.mid(2).split(QLatin1Char('@'));
        const qint64 item = parts[0].toLongLong();
        const qint64 chapter = parts.value(1).toLongLong();
        // Every op passes item kind 1, and only the note carries text.
        if (verb == u'c')
            store.addCollection(item, 1, chapter);
        else if (verb == u'u')
            store.removeCollection(item, chapter);
        else if (verb == u'n')
            store.saveNote(item, 1, chapter, QStringLiteral("笔记"));
        else if (verb == u'e')
            store.addErrorRecord(item, 1, chapter);
        else if (verb == u's')
            store.addSearchHit(item, 1, chapter);
        else if (verb == u'x')
            store.clearRecordKind(static_cast<RecordKind>(item));
    }
    QCOMPARE(paths(), expected);
}

void TestRecordStore::pathNodes_copyChapterRow_recordKeepsKindAndChapter() {
    RecordStore store(m_db);
    store.addCollection(5, 3, 200);
    store.saveNote(6, 2, 101, QStringLiteral("n"));
    // Each row comes out as its columns joined by '|'. SQL null becomes an empty field, as with
    // LEVEL_TYPE on roots and groups.
    auto rows = [&](const QString& sql) {
        QStringList out;
        Statement st = m_db.prepare(sql);
        while (st.next()) {
            QStringList row;
            for (int i = 0; i < st.columnCount(); ++i) row << st.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
        return out;
    };
    // Nodes copy parent, subject, title and LEVEL_TYPE from the tree row; e.g. chapter 200 keeps
    // parent 20, subject 2 and LEVEL_TYPE 1. The collection copies and the note copies share no
    // rows.
    QCOMPARE(rows(QStringLiteral("select FUNCTION_TYPE, TREE_ID, ICO_TREE_ID, SUBJECT_ID, TREE_TITLE, LEVEL_TYPE "
                                 "from COLLECT_TREE order by FUNCTION_TYPE, TREE_ID")),
             (QStringList{QStringLiteral("1|2|-1|2|专业知识|"), QStringLiteral("1|20|2|2|临床|"),
                          QStringLiteral("1|200|20|2|第一节|1"), QStringLiteral("2|1|-1|1|基础知识|"),
                          QStringLiteral("2|10|1|1|药理学|"), QStringLiteral("2|101|10|1|第二节|2")}));
    // In tbl_collect, LEVEL_ID is the item and LEVEL_TYPE the item kind passed in (3 and 2), not
    // the chapter's LEVEL_TYPE.
    QCOMPARE(rows(QStringLiteral("select FUNCTION_TYPE, LEVEL_ID, LEVEL_TYPE, TREE_ID from tbl_collect order by 1")),
             (QStringList{QStringLiteral("1|5|3|200"), QStringLiteral("2|6|2|101")}));
}

void TestRecordStore::notes_storedExactly_overwrittenOnce() {
    RecordStore store(m_db);
    // Before any note exists, the load gives an empty string and the count is zero.
    QCOMPARE(store.loadNote(5), QString());
    QCOMPARE(store.countRecords(Note, 5), 0);
    store.saveNote(5, 1, 100, QStringLiteral("first"));
    // Quotes, markup, statement-like text and a 100000-character tail must all come back
    // unchanged.
    const QString tricky =
        QStringLiteral("it's \"quoted\" <script>alert(1)</script> '); delete from tbl_collect; --\n") +
        QString(100000, QChar(u'笔'));
    store.saveNote(5, 1, 100, tricky);
    QCOMPARE(store.loadNote(5), tricky);
    // Saving again for the same item replaced the text instead of adding a row.
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=2")).toInt(), 1);
    store.saveNote(6, 2, 101, QString());  // an empty note still counts as a note
    QCOMPARE(store.countRecords(Note, 6), 1);
    // The optional third argument narrows the count to one item kind, and item 6's note was saved
    // with kind 2.
    QCOMPARE(store.countRecords(Note, 6, 2), 1);
    QCOMPARE(store.countRecords(Note, 6, 1), 0);
    store.addCollection(5, 1, 100);
    QCOMPARE(store.countRecords(Collection, 5, 1), 1);
    // Collecting item 5 in chapter 100 copies nodes 1, 10 and 100 for kind 1 only.
    QCOMPARE(store.listPathNodes(Collection).size(), 3);
    QCOMPARE(store.listPathNodes(Note).size(), 4);  // chapters 100 and 101 share parent and root

    // Only a single note is overwritten: with two already there (an older bank's), a third is added.
    m_db.exec(
        QStringLiteral("insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, notes, FUNCTION_TYPE) values "
                       "(7, 1, 100, 'a', 2), (7, 1, 100, 'b', 2)"));
    // With rowid order a, b, c, the result shows that the two older rows kept their text and the
    // new note came last.
    store.saveNote(7, 1, 100, QStringLiteral("c"));
    QCOMPARE(m_db.scalar(QStringLiteral("select group_concat(notes, '') from (select notes from tbl_collect "
                                        "where LEVEL_ID=7 and FUNCTION_TYPE=2 order by rowid)"))
                 .toString(),
             QStringLiteral("abc"));
}

void TestRecordStore::failedWrite_leavesNoHalfRecord() {
    RecordStore store(m_db);
    // The path cannot be written: the record must not stay behind without it.
    m_db.exec(QStringLiteral(
        "create trigger no_paths before insert on COLLECT_TREE begin select raise(abort, 'disk full'); end"));
    // The trigger aborts the path insert, so addCollection throws DbError. The checks that follow
    // require no tbl_collect row left behind and no transaction left open.
    QVERIFY_THROWS_EXCEPTION(DbError, store.addCollection(5, 1, 100));
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from tbl_collect")).toInt(), 0);
    QVERIFY(!m_db.inTransaction());
}

void TestRecordStore::searchHits_batch_sameAsOneByOne() {
    // Repeated chapters, a chapter nearer the root, one that is not in the tree, duplicate hits.
    const std::vector<SearchHitRow> rows = {{5, 1, 100}, {6, 1, 100}, {7, 2, 101}, {5, 1, 100},
                                            {9, 3, 10},  {8, 1, 999}, {3, 1, 200}, {4, 3, 110}};
    // Lists kind-4 records as item/kind@chapter in rowid order, so insertion order and duplicates
    // are compared as well.
    auto records = [&] {
        QStringList out;
        Statement st = m_db.prepare(QStringLiteral(
            "select LEVEL_ID, LEVEL_TYPE, TREE_ID from tbl_collect where FUNCTION_TYPE=4 order by rowid"));
        while (st.next()) out << QStringLiteral("%1/%2@%3").arg(st.int64(0)).arg(st.int64(1)).arg(st.int64(2));
        return out.join(QLatin1Char(' '));
    };
    RecordStore store(m_db);
    for (const auto& r : rows) store.addSearchHit(r.itemId, r.itemKind, r.chapterId);
    const QString onePaths = paths(), oneRecords = records();
    // Clearing empties kind 4 first, so the batch call starts from the same state the single calls
    // did.
    store.clearRecordKind(SearchHit);
    store.addSearchHits(rows);
    QCOMPARE(paths(), onePaths);
    QCOMPARE(records(), oneRecords);
    // All eight hits are kept in order, including the repeated 5/1@100 and chapter 999, which is
    // absent from the tree. Unlike error records, search hits are not merged per item.
    QCOMPARE(oneRecords, QStringLiteral("5/1@100 6/1@100 7/2@101 5/1@100 9/3@10 8/1@999 3/1@200 4/3@110"));
}

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
