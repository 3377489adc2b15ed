// The spreadsheet template of the bank tool: every kind of question from a sheet made by another program, the
// common layout of training schools, bad rows reported at their cell, the round trip of the sample bank and a sheet
// edited elsewhere.

#include "BankCheck.h"
#include "BankReader.h"
#include "BankSource.h"
#include "BankWriter.h"
#include "SheetWriter.h"
#include "TestSupport.h"
#include "pages/PageRenderer.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTemplate.h"
#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/ItemFingerprint.h"

#include <QProcess>
#include <QtTest>

using namespace examora;
using namespace examora::banktool;

namespace {

// Debian's interpreter, which has openpyxl; a python3 of another installation may not.
QString python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

void runPython(const QStringList& args) {
    QProcess p;
    p.start(python(), QStringList{QStringLiteral(EXAMORA_SOURCE_DIR "/tests/tools/make_sheets.py")} + args);
    QVERIFY2(p.waitForFinished(60000), "make_sheets.py did not finish");
    QVERIFY2(p.exitCode() == 0 && p.exitStatus() == QProcess::NormalExit, p.readAllStandardError().constData());
}

QString answerOf(const Item& item) {
    if (!item.answer.isEmpty()) return item.answer;
    QString a;
    for (const Option& o : item.options)
        if (o.correct) a += o.letter;
    return a;
}

// A chapter's items in a line: a question "c<config>[/form]:<answer>", a stem "[c<config>[/form][ L<letters>]:
// <sub> <sub>]".
QString signature(const TreeNode& node) {
    QStringList parts;
    for (const Item& item : node.items) {
        QString head = QStringLiteral("c%1").arg(item.configId);
        if (item.form) head += QStringLiteral("/%1").arg(*item.form);
        if (!item.isStem) {
            parts << head + QLatin1Char(':') + answerOf(item);
            continue;
        }
        if (item.letters) head += QStringLiteral(" L%1").arg(item.letters);
        QStringList subs;
        for (const Item& s : item.subs) subs << QStringLiteral("c%1:").arg(s.configId) + answerOf(s);
        parts << QLatin1Char('[') + head + QStringLiteral(": ") + subs.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    return parts.join(QLatin1Char(' '));
}

const TreeNode* chapterWithItems(const BankModel& model) {
    for (const TreeNode& n : model.tree)
        if (!n.items.isEmpty()) return &n;
    return nullptr;
}

QMap<std::int64_t, QString> renderEveryChapter(const QString& bank) {
    Database db;
    openBank(db, bank, true);
    pages::PageRenderer renderer(db);
    QMap<std::int64_t, QString> pages;
    Statement st = db.prepare(QStringLiteral(
        "select TREE_ID, LEVEL_TYPE from ICOM_QUESTION_TREE_TABLE where LEVEL_TYPE is not null order by TREE_ID"));
    while (st.next())
        if (const auto page = renderer.practicePage(static_cast<ItemKind>(st.int64(1)), st.int64(0)))
            pages.insert(st.int64(0), *page);
    return pages;
}

}  // namespace

class TestBankSheet : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString fixture(const QString& name) const { return m_dir.filePath(QStringLiteral("fx/") + name); }
    SheetImport importFile(const QString& path) {
        SheetImportOptions options;
        options.defaultTitle = QStringLiteral("测试题库");
        return importWorkbook(readSpreadsheet(path), options);
    }
    // Writes the model as a bank and lints it; returns the bank's path.
    QString buildBank(const BankModel& model, const QString& name) {
        const QString path = m_dir.filePath(name);
        writeBankFile(path, model);
        Database db;
        openBank(db, path);
        const QStringList problems = checkBank(db);
        if (!problems.isEmpty()) qWarning() << problems;
        return problems.isEmpty() ? path : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        runPython({QStringLiteral("make"), m_dir.filePath(QStringLiteral("fx"))});
    }

    void importKind_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("chapterKind");
        QTest::addColumn<QString>("items");
        QTest::newRow("single, A1 and A2") << "single.xlsx" << 1 << "c1:B c8:B";
        QTest::newRow("multiple, letters in any writing") << "multiple.xlsx" << 2 << "c2:ACE c2:BD";
        QTest::newRow("shared stem A3/A4") << "shared.xlsx" << 3 << "[c3/0: c3:B c3:A] [c3/0: c3:A]";
        QTest::newRow("matching B, shared options") << "matching.xlsx" << 8 << "[c5 L5: c5:B c5:E]";
        QTest::newRow("case analysis, 12 options") << "case.xlsx" << 3 << "[c4/1: c4:ACFL c4:AB]";
        QTest::newRow("subjective, grouped and alone") << "subjective.xlsx" << 6 << "[c6: c6: c6:] c6:";
        QTest::newRow("exercise, every form") << "exercise.xlsx" << 4
                                              << "c1/1:A c2/2:AB [c3/3: c3:B] [c6/6: c6:] [c4/7: c4:AB] "
                                                 "[c5/8 L3: c5:B c5:C]";
    }
    void importKind() {
        QFETCH(QString, file);
        QFETCH(int, chapterKind);
        QFETCH(QString, items);
        const SheetImport sheet = importFile(fixture(file));
        QVERIFY2(sheet.problems.isEmpty(), qPrintable(sheet.problems.value(0).text()));
        const TreeNode* chapter = chapterWithItems(sheet.model);
        QVERIFY(chapter);
        QCOMPARE(chapter->kind.value_or(0), chapterKind);
        QCOMPARE(signature(*chapter), items);
        QVERIFY(!buildBank(sheet.model, file + QStringLiteral(".db3")).isEmpty());
    }

    // What a row says beyond its letters: the shared options become the matching stem, a blank shared stem on a
    // later row of a group is the group's, a subjective answer leads the explanation.
    void import_textsOfGroups() {
        const TreeNode* matching = chapterWithItems(importFile(fixture(QStringLiteral("matching.xlsx"))).model);
        QVERIFY(matching);
        QCOMPARE(matching->items[0].text,
                 QStringLiteral("A. 阿托品<br>B. 新斯的明<br>C. 毛果芸香碱<br>D. 碘解磷定<br>E. 肾上腺素"));
        const TreeNode* cases = chapterWithItems(importFile(fixture(QStringLiteral("case.xlsx"))).model);
        QVERIFY(cases);
        QCOMPARE(cases->items.size(), 1);
        QCOMPARE(cases->items[0].subs[1].options.size(), 3);
        const TreeNode* subjective = chapterWithItems(importFile(fixture(QStringLiteral("subjective.xlsx"))).model);
        QVERIFY(subjective);
        QCOMPARE(subjective->items[0].subs[0].explain, QStringLiteral("前记、正文、后记"));
        QCOMPARE(subjective->items[0].subs[1].explain, QStringLiteral("告知处方医师<br>不得擅自修改处方"));
    }

    // The common layout: no id, no group, eight options, chapters as "章/节" paths, a difficulty column; the same
    // from CSV in GB18030 and in UTF-8.
    void commonLayout_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << "common.xlsx";
        QTest::newRow("csv gb18030") << "common-gb18030.csv";
        QTest::newRow("csv utf-8") << "common-utf8.csv";
    }
    void commonLayout() {
        QFETCH(QString, file);
        const SheetImport sheet = importFile(fixture(file));
        QVERIFY2(sheet.problems.isEmpty(), qPrintable(sheet.problems.value(0).text()));
        QStringList tree;
        for (const TreeNode& n : sheet.model.tree)
            tree << QStringLiteral("%1<%2 k%3 %4:%5")
                        .arg(n.treeId)
                        .arg(n.parentId)
                        .arg(n.kind.value_or(0))
                        .arg(n.title)
                        .arg(n.items.size());
        QCOMPARE(tree,
                 QStringList({QStringLiteral("1<-1 k0 第一章 药物化学:0"), QStringLiteral("2<1 k4 第一节 稳定性:2"),
                              QStringLiteral("3<-1 k1 第二章 药物分析:1")}));
        QCOMPARE(signature(sheet.model.tree[1]), QStringLiteral("c1/1:A c2/2:ABEF"));
        QCOMPARE(sheet.model.tree[1].items[1].options.size(), 8);
        QCOMPARE(sheet.model.tree[2].items[0].text, QStringLiteral("《中国药典》凡例中“阴凉处”是指"));
        const QString bank = buildBank(sheet.model, file + QStringLiteral(".db3"));
        QVERIFY(!bank.isEmpty());
        Database db;
        openBank(db, bank);
        QCOMPARE(db.scalar(QStringLiteral("select ID from kemu")).toString(), QStringLiteral("测试题库"));
    }

    void badRows_reportedAtCell_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing answer") << 3 << "U"
                                        << "没有填写正确答案";
        QTest::newRow("answer letter without option") << 4 << "U"
                                                      << "正确答案 F 没有对应的选项";
        QTest::newRow("unknown kind") << 5 << "C"
                                      << "无法识别的题型“判断题”";
        QTest::newRow("broken group") << 8 << "D"
                                      << "组号 5 的题目应连续排列（第 6 行已开始这一组）";
        QTest::newRow("gap among options") << 10 << "K"
                                           << "选项C为空，而其后的选项有内容";
    }
    void badRows_reportedAtCell() {
        QFETCH(int, row);
        QFETCH(QString, column);
        QFETCH(QString, reason);
        const SheetImport sheet = importFile(fixture(QStringLiteral("bad.xlsx")));
        QCOMPARE(sheet.problems.size(), 5);
        QCOMPARE(sheet.badRows, 5);
        const QString expected = QStringLiteral("工作表“题目” 第 %1 行 %2 列：%3").arg(row).arg(column, reason);
        QStringList texts;
        for (const SheetProblem& p : sheet.problems) texts << p.text();
        QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1Char('\n'))));
    }

    // Nothing is written while a row is bad; --skip-bad writes the good rows and still names the bad ones.
    void badRows_writeNothingUnlessSkipped() {
        const QString out = m_dir.filePath(QStringLiteral("bad.db3"));
        QByteArray err;
        QCOMPARE(
            test::runBankTool({QStringLiteral("import-xlsx"), fixture(QStringLiteral("bad.xlsx")), out}, nullptr, &err),
            1);
        QVERIFY(!QFile::exists(out));
        QVERIFY(QString::fromUtf8(err).contains(QStringLiteral("工作表“题目” 第 3 行 U 列：没有填写正确答案")));
        QVERIFY(QString::fromUtf8(err).contains(QStringLiteral("未写入题库：5 行题目有误")));
        err.clear();
        QCOMPARE(test::runBankTool({QStringLiteral("import-xlsx"), fixture(QStringLiteral("bad.xlsx")), out,
                                    QStringLiteral("--skip-bad")},
                                   nullptr, &err),
                 0);
        QVERIFY(QString::fromUtf8(err).contains(QStringLiteral("第 5 行 C 列")));
        QByteArray rows;
        QCOMPARE(test::runBankTool({QStringLiteral("sql"), out,
                                    QStringLiteral("select LEVEL_VALUE from ICOM_EXERCISE_LEVEL_TABLE where "
                                                   "UPPER_LEVEL_ID <> -1 order by LEVEL_CODE")},
                                   &rows),
                 0);
        QCOMPARE(QString::fromUtf8(rows), QStringLiteral("好题一\n组五第一题\n插在组中间\n好题二\n"));
    }

    // The sample bank exported and imported again: every chapter's page is the same, and so is the content.
    void roundTrip_sampleBank_rendersEveryChapterAlike() {
        const QString original =
            buildBank(readSource(QStringLiteral(EXAMORA_SOURCE_DIR "/bank/sample")), QStringLiteral("sample.db3"));
        QVERIFY(!original.isEmpty());
        BankModel model;
        {
            Database db;
            openBank(db, original, true);
            model = readBankModel(db);
        }
        const QString xlsx = m_dir.filePath(QStringLiteral("sample.xlsx"));
        writeXlsx(xlsx, exportWorkbook(model), templateLayouts());
        const SheetImport sheet = importFile(xlsx);
        QVERIFY2(sheet.problems.isEmpty(), qPrintable(sheet.problems.value(0).text()));
        const QString again = buildBank(sheet.model, QStringLiteral("sample-again.db3"));
        QVERIFY(!again.isEmpty());
        const auto before = renderEveryChapter(original);
        const auto after = renderEveryChapter(again);
        QCOMPARE(before.size(), 14);
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.begin(); it != before.end(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(QStringLiteral("chapter %1").arg(it.key())));
        Database a, b;
        openBank(a, original, true);
        openBank(b, again, true);
        QCOMPARE(readBuildId(b), readBuildId(a));
    }

    // A matching stem written as free text keeps its number of answer letters through the sheet.
    void roundTrip_matchingStemInFreeText() {
        BankModel model = defaultSettings();
        model.productTitle = QStringLiteral("配伍");
        parseSource(
            model,
            QStringLiteral("@node 1 | -1 | 8 | 1 | 1 | 配伍\n@stem config=5 letters=6 id=10\n下列六种药物（甲至己）"
                           "\n@sub id=11\n治疗青光眼\n> F\n"),
            QStringLiteral("t.txt"));
        const QString xlsx = m_dir.filePath(QStringLiteral("free.xlsx"));
        writeXlsx(xlsx, exportWorkbook(model), templateLayouts());
        const SheetImport sheet = importFile(xlsx);
        QVERIFY2(sheet.problems.isEmpty(), qPrintable(sheet.problems.value(0).text()));
        QCOMPARE(signature(sheet.model.tree[0]), QStringLiteral("[c5 L6: c5:F]"));
        QCOMPARE(sheet.model.tree[0].items[0].text, QStringLiteral("下列六种药物（甲至己）"));
        QCOMPARE(*sheet.model.tree[0].items[0].id, 10);
    }

    // A sheet opened and saved by another program: its edit arrives, every id stays, a new row gets a new id.
    void editedByAnotherProgram_importsItsEdit() {
        const QString original =
            buildBank(readSource(QStringLiteral(EXAMORA_SOURCE_DIR "/bank/sample")), QStringLiteral("edit.db3"));
        QVERIFY(!original.isEmpty());
        const QString exported = m_dir.filePath(QStringLiteral("edit.xlsx"));
        QCOMPARE(test::runBankTool({QStringLiteral("export-xlsx"), original, exported}), 0);
        const QString edited = m_dir.filePath(QStringLiteral("edited.xlsx"));
        runPython({QStringLiteral("edit"), exported, edited});
        const QString bank = m_dir.filePath(QStringLiteral("edited.db3"));
        QByteArray err;
        QCOMPARE(test::runBankTool({QStringLiteral("import-xlsx"), edited, bank}, nullptr, &err), 0);
        auto rows = [](const QString& file, const QString& sql) {
            QByteArray out;
            test::runBankTool({QStringLiteral("sql"), file, sql}, &out);
            return QString::fromUtf8(out);
        };
        const QString first = QStringLiteral(
            "select LEVEL_ID, LEVEL_CODE, substr(LEVEL_VALUE, 1, 5) from "
            "ICOM_RADIO_LEVEL_TABLE where TREE_ID = 111 order by LEVEL_CODE");
        const QStringList lines = rows(bank, first).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("1\t1\t（已修改）"));
        QCOMPARE(lines.last(), QStringLiteral("280\t%1\t新增的一道").arg(lines.size()));
        const QString ids = QStringLiteral(
            "select LEVEL_ID from ICOM_ALL_LEVEL_TABLE union all select LEVEL_ID from "
            "ICOM_B_RADIO_LEVEL_TABLE union all select LEVEL_ID from ICOM_CHECK_LEVEL_TABLE "
            "order by 1");
        QCOMPARE(rows(bank, ids), rows(original, ids));
    }

    void unreadableFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a zip") << QByteArray("题干,答案\n") << "不是 .xlsx 工作簿";
        QTest::newRow("empty") << QByteArray() << "不是 .xlsx 工作簿";
    }
    void unreadableFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath(QStringLiteral("broken.xlsx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        try {
            readSpreadsheet(path);
            QFAIL("read a broken workbook");
        } catch (const SourceError& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestBankSheet)
#include "tst_banksheet.moc"
