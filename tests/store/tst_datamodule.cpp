// The data module: one connection from the application folder, the start-up queries, a failed open, and
// reopening after the file was replaced.

#include "TestSupport.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace examora;

namespace {

// Builds a small bank. The outline has three nodes: node 1 has two text rows, node 2 has one and
// node 3 has none. The question tree has two roots, two branches and one chapter with LEVEL_TYPE
// 1. That chapter has two single-choice items coded 1 and 2. The title goes into kemu so a test
// can tell banks apart.
QString makeBank(const QString& dir, const QString& name, const QString& title) {
    const QString path = test::makeEmptyBank(dir, name);
    Database db;
    openBank(db, path);
    db.exec(QStringLiteral(R"(
        insert into ICOM_OUTLINE_TABLE values (1, -1, 1, '药理学'), (2, 1, 1, '药效学'), (3, 2, 1, '无正文的节点');
        insert into ICOM_OUTLINE_VALUE_TABLE values (1, '<p>第一段</p>'), (1, '<p>第二段</p>'), (2, '<p>量效关系</p>');
        insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER) values
          (1, -1, '专业知识', null, 4), (2, -1, '基础知识', null, 1), (3, 2, '药理学', null, 2),
          (4, 1, '药物治疗', null, 3), (5, 3, '第一节', 1, 0);
        insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values (1, 5, 1), (2, 5, 2);
    )"));
    db.prepare(QStringLiteral("insert into kemu values (?, 'zgys')")).bind(1, title).exec();
    return path;
}

}  // namespace

class TestDataModule : public QObject {
    Q_OBJECT
private slots:
    void create_opensBankOfAppFolder_notWorkingDirectory();
    void create_runsStartupQueries();
    void create_failedOpen_leavesConnectionClosed();
    void reopen_afterFileReplaced_seesNewBank();
};

// A decoy bank sits at the relative path data/Ql_Data.db3 under the working directory; a module
// that resolved the path against the working directory would read "decoy" instead of "A".
void TestDataModule::create_opensBankOfAppFolder_notWorkingDirectory() {
    QTemporaryDir tmp;
    const QString folder = test::makeAppFolder(tmp, makeBank(tmp.path(), QStringLiteral("a.db3"), QStringLiteral("A")));
    // A decoy bank where a relative path would look.
    QDir().mkpath(tmp.path() + QStringLiteral("/cwd/data"));
    QFile::copy(makeBank(tmp.path(), QStringLiteral("b.db3"), QStringLiteral("decoy")),
                tmp.path() + QStringLiteral("/cwd/data/Ql_Data.db3"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path() + QStringLiteral("/cwd")));
    DataModule dm(folder);
    dm.create();
    // The old working directory is restored before the checks, so a failing QCOMPARE, which
    // returns at once, does not leave the process inside the temporary folder.
    QDir::setCurrent(before);
    // The folder is joined directly to "data/...", while bankPathFor adds the slash itself when
    // given "/x/y".
    QCOMPARE(dm.bankPath(), folder + QStringLiteral("data/Ql_Data.db3"));
    QCOMPARE(dm.db().scalar(QStringLiteral("select ID from kemu")).toString(), QStringLiteral("A"));
    QCOMPARE(DataModule::bankPathFor(QStringLiteral("/x/y")), QStringLiteral("/x/y/data/Ql_Data.db3"));
}

void TestDataModule::create_runsStartupQueries() {
    QTemporaryDir tmp;
    DataModule dm(test::makeAppFolder(tmp, makeBank(tmp.path(), QStringLiteral("a.db3"), QStringLiteral("A"))));
    dm.create();
    QCOMPARE(dm.outline().size(), 3);
    QCOMPARE(dm.outline().at(1).title, QStringLiteral("药效学"));
    // The first outline node is current, with the first of its text rows.
    QCOMPARE(dm.currentOutlineText(), QStringLiteral("<p>第一段</p>"));
    // The argument is the outline node ID: node 3 has no text rows and so gives an empty string,
    // while node 2 gives its single row.
    dm.selectOutlineNode(3);
    QCOMPARE(dm.currentOutlineText(), QString());
    dm.selectOutlineNode(2);
    QCOMPARE(dm.currentOutlineText(), QStringLiteral("<p>量效关系</p>"));

    // Roots and their children, by ORDERNUMBER; chapters are not loaded.
    QStringList titles;
    for (const TreeNode& n : dm.practiceTree()) titles << n.title;
    // The expected order follows ORDERNUMBER 1, 2, 3, 4. Node 5, the only node with a LEVEL_TYPE,
    // is left out.
    QCOMPARE(titles, (QStringList{QStringLiteral("基础知识"), QStringLiteral("药理学"), QStringLiteral("药物治疗"),
                                  QStringLiteral("专业知识")}));
    // Equals the highest LEVEL_CODE, 2, among chapter 5's two single-choice items.
    QCOMPARE(dm.questionTotal(), 2LL);
}

void TestDataModule::create_failedOpen_leavesConnectionClosed() {
    QTemporaryDir tmp;
    // The folder holds no bank from makeBank; the bytes written below take the bank's place.
    const QString folder = test::makeAppFolder(tmp, {});
    {
        QFile f(folder + QStringLiteral("data/Ql_Data.db3"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a bank at all, just some bytes that are long enough to look like a header........");
    }
    DataModule dm(folder);
    QVERIFY_THROWS_EXCEPTION(DbError, dm.create());
    QVERIFY(!dm.isOpen());
    try {
        // After the failed open, any query must throw, and the message must name the bank file and
        // say the connection is not open.
        dm.questionTotal();
        QFAIL("a statement ran on a closed connection");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("Ql_Data.db3")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("未打开")));
    }
}

void TestDataModule::reopen_afterFileReplaced_seesNewBank() {
    QTemporaryDir tmp;
    const QString folder = test::makeAppFolder(tmp, makeBank(tmp.path(), QStringLiteral("a.db3"), QStringLiteral("A")));
    const QString other = makeBank(tmp.path(), QStringLiteral("b.db3"), QStringLiteral("B"));
    DataModule dm(folder);
    dm.create();
    dm.close();
    QVERIFY(QFile::remove(dm.bankPath()));
    QVERIFY(QFile::copy(other, dm.bankPath()));
    // The replacement file is read only after reopen; the kemu title and the four tree nodes now
    // come from bank "B".
    dm.reopen();
    QCOMPARE(dm.db().scalar(QStringLiteral("select ID from kemu")).toString(), QStringLiteral("B"));
    QCOMPARE(dm.practiceTree().size(), 4);
}

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
