// The bank tool's render command: the page a window would load for a chapter, as UTF-8 with CR LF line ends.

#include "TestSupport.h"
#include "pages/PageFrame.h"
#include "pages/PageRenderer.h"
#include "store/BankSchema.h"

#include <QtTest>

using namespace examora;

// Each test runs the built bank tool as a child process and compares what it prints either with
// what the library renders in this process or with fixed expectations, including that bad input
// fails with a single line on stderr.
class TestBankRender : public QObject {
    Q_OBJECT
private slots:
    void render_practicePage_sameAsWindow_data();
    void render_practicePage_sameAsWindow();
    void render_recordKind_showsRecordsOfThatView();
    void render_badInput_oneLine_data();
    void render_badInput_oneLine();
};

void TestBankRender::render_practicePage_sameAsWindow_data() {
    QTest::addColumn<qint64>("tree");
    QTest::addColumn<int>("kind");
    // One chapter of each ItemKind of the sample bank.
    QTest::newRow("single") << qint64(111) << 1;
    QTest::newRow("multiple") << qint64(121) << 2;
    QTest::newRow("shared stem") << qint64(323) << 3;
    QTest::newRow("exercise") << qint64(422) << 4;
    QTest::newRow("subjective") << qint64(222) << 6;
    QTest::newRow("matching") << qint64(312) << 8;
}

void TestBankRender::render_practicePage_sameAsWindow() {
    QFETCH(qint64, tree);
    QFETCH(int, kind);
    Database db;
    openBank(db, test::sampleBank(), true);
    // practicePage gives an optional; value() expects the chapter to render, and over 1000
    // characters shows a full page body came back.
    const QString body = pages::PageRenderer(db).practicePage(static_cast<ItemKind>(kind), tree).value();
    QVERIFY(body.size() > 1000);

    QByteArray out, err;
    // The render command wraps the body in the practice frame; the test builds the same frame
    // itself and compares byte for byte.
    QCOMPARE(test::runBankTool({QStringLiteral("render"), test::sampleBank(), QString::number(tree)}, &out, &err), 0);
    QCOMPARE(err, QByteArray());
    // The sample bank lies in the built program folder, which the base element names.
    const QString page = pages::normalizeLineEnds(
        pages::pageText(pages::FrameVariant::Practice, QStringLiteral(EXAMORA_APP_DIR "/"), body));
    QCOMPARE(out, page.toUtf8());
    QVERIFY(out.contains("<base href=\"file://" EXAMORA_APP_DIR "/\">"));
    QVERIFY(out.endsWith("</body></html>\r\n"));
    // Equal counts of '\n' and "\r\n" mean no line ends in a bare LF.
    QCOMPARE(out.count('\n'), out.count("\r\n"));

    // With --body the tool prints the body alone, unframed, equal byte for byte to the body
    // rendered in this process.
    QCOMPARE(test::runBankTool(
                 {QStringLiteral("render"), test::sampleBank(), QString::number(tree), QStringLiteral("--body")}, &out),
             0);
    QCOMPARE(out, body.toUtf8());
}

void TestBankRender::render_recordKind_showsRecordsOfThatView() {
    QTemporaryDir tmp;
    // The sample bank is copied, so the inserts below change only the copy and not the build's
    // file.
    const QString folder = test::makeAppFolder(tmp, test::sampleBank());
    const QString bankFile = folder + QStringLiteral("data/Ql_Data.db3");
    QByteArray out, err;
    // The first item of chapter 111 in config_id, then LEVEL_CODE order; the sql command prints it
    // as one line, trimmed below.
    QCOMPARE(test::runBankTool({QStringLiteral("sql"), bankFile,
                                QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=111 "
                                               "order by config_id, LEVEL_CODE limit 1")},
                               &out),
             0);
    const QString item = QString::fromUtf8(out).trimmed();
    QVERIFY(!item.isEmpty());
    // A collection row with FUNCTION_TYPE 1 on that item is what record kind 1 below lists.
    QCOMPARE(test::runBankTool({QStringLiteral("sql"), bankFile,
                                QStringLiteral("insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) "
                                               "values (%1, 1, 111, 1)")
                                    .arg(item)}),
             0);

    QCOMPARE(test::runBankTool({QStringLiteral("render"), bankFile, QStringLiteral("111"),
                                QStringLiteral("--record-kind"), QStringLiteral("1")},
                               &out, &err),
             0);
    const QString page = QString::fromUtf8(out);
    // The base element names the folder that holds the copied bank's data directory, not the
    // build's folder.
    QVERIFY2(page.contains(QStringLiteral("<base href=\"file://") + folder + QStringLiteral("\">")),
             qPrintable(page.left(300)));
    // Exactly one item block: only the collected item is on the record page.
    QCOMPARE(page.count(QStringLiteral("class=\"wk\"")), 1);
    // The collected item's button carries its id both in the element id and in the link it opens.
    QVERIFY(page.contains(QStringLiteral("id =\"scbt_%1\" onclick=\"window.location.href('http://ctfk%1')\" "
                                         "type=\"button\" value=\"取消收藏\"")
                              .arg(item)));
    QVERIFY(!page.contains(QStringLiteral("http://stat")));

    // Another view of the same chapter has no records.
    QCOMPARE(test::runBankTool({QStringLiteral("render"), bankFile, QStringLiteral("111"),
                                QStringLiteral("--record-kind"), QStringLiteral("2"), QStringLiteral("--body")},
                               &out),
             0);
    // Kind 2 of the same chapter prints an empty body and still exits 0.
    QCOMPARE(out, QByteArray());
}

void TestBankRender::render_badInput_oneLine_data() {
    QTest::addColumn<QStringList>("args");
    const QString b = test::sampleBank();
    // Every row must make the tool refuse its input with one line on stderr and nothing on stdout.
    QTest::newRow("no chapter") << QStringList{"render", b};
    QTest::newRow("chapter not a number") << QStringList{"render", b, "abc"};
    QTest::newRow("unknown chapter") << QStringList{"render", b, "999999"};
    QTest::newRow("chapter without questions") << QStringList{"render", b, "212"};
    QTest::newRow("record kind out of range") << QStringList{"render", b, "111", "--record-kind", "5"};
    QTest::newRow("record kind missing") << QStringList{"render", b, "111", "--record-kind"};
    // Chapter 312 is the matching chapter of the kind 8 row above, which has no record page.
    QTest::newRow("matching chapter has no record page") << QStringList{"render", b, "312", "--record-kind", "1"};
    QTest::newRow("unknown option") << QStringList{"render", b, "111", "--html"};
    QTest::newRow("missing bank") << QStringList{"render", "/nonexistent/bank.db3", "111"};
}

void TestBankRender::render_badInput_oneLine() {
    QFETCH(QStringList, args);
    QByteArray out, err;
    const int rc = test::runBankTool(args, &out, &err);
    // Greater than 0 rules out -1 (not started) and -2 (no normal exit): the tool itself turned
    // the input down.
    QVERIFY(rc > 0);
    QCOMPARE(out, QByteArray());
    // Exactly one newline, and at the very end: the whole error is a single line.
    QVERIFY2(err.endsWith('\n') && err.count('\n') == 1, err.constData());
}

QTEST_GUILESS_MAIN(TestBankRender)
#include "tst_bankrender.moc"
