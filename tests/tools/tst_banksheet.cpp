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
#include "sheets/OwnChapters.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTemplate.h"
#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/DbError.h"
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

// Runs make_sheets.py from the source tree with the given subcommand; over a minute or a nonzero
// exit fails the test and shows the script's stderr.
void runPython(const QStringList& args) {
    QProcess p;
    p.start(python(), QStringList{QStringLiteral(EXAMORA_SOURCE_DIR "/tests/tools/make_sheets.py")} + args);
    QVERIFY2(p.waitForFinished(60000), "make_sheets.py did not finish");
    QVERIFY2(p.exitCode() == 0 && p.exitStatus() == QProcess::NormalExit, p.readAllStandardError().constData());
}

// An item with a written answer keeps it; otherwise its answer is the letters of its correct
// options in option order, so options A, C and E correct give "ACE".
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
        // Config 3 with form 0 gives "c3/0"; a question then adds ':' and its answer, as in
        // "c1:B".
        QString head = QStringLiteral("c%1").arg(item.configId);
        if (item.form) head += QStringLiteral("/%1").arg(*item.form);
        if (!item.isStem) {
            parts << head + QLatin1Char(':') + answerOf(item);
            continue;
        }
        // Letters are left out when 0; a stem with 5 letters whose subs answer B and E gives "[c5
        // L5: c5:B c5:E]". Sub-questions show no form, and a sub with no answer prints as "c6:".
        if (item.letters) head += QStringLiteral(" L%1").arg(item.letters);
        QStringList subs;
        for (const Item& s : item.subs) subs << QStringLiteral("c%1:").arg(s.configId) + answerOf(s);
        parts << QLatin1Char('[') + head + QStringLiteral(": ") + subs.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    return parts.join(QLatin1Char(' '));
}

// The first node in model order that holds items; nullptr when none does.
const TreeNode* chapterWithItems(const BankModel& model) {
    for (const TreeNode& n : model.tree)
        if (!n.items.isEmpty()) return &n;
    return nullptr;
}

// Only tree nodes with a LEVEL_TYPE are chapters; a chapter whose practicePage gives no value is
// left out of the map, which is keyed by TREE_ID.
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
    // One temporary directory for the whole suite: the fixtures under fx/, the hostile workbooks
    // under hostile/, and every bank and workbook the tests write.
    QTemporaryDir m_dir;
    // A path under fx/, where initTestCase has made the regular workbooks.
    QString fixture(const QString& name) const { return m_dir.filePath(QStringLiteral("fx/") + name); }
    // Every import here gets the same default title; commonLayout checks that it reaches the
    // bank's kemu table.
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
        // A bank with lint problems counts as not built: the problems are logged and an empty path
        // comes back, which callers test with isEmpty.
        const QStringList problems = checkBank(db);
        if (!problems.isEmpty()) qWarning() << problems;
        return problems.isEmpty() ? path : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // All regular fixtures are made once, before any test; the hostile set is made later, by
        // whichever test needs it first.
        runPython({QStringLiteral("make"), m_dir.filePath(QStringLiteral("fx"))});
    }

    void importKind_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("chapterKind");
        QTest::addColumn<QString>("items");
        // The items column is the signature() of the first chapter with items: "c1:B c8:B" is two
        // questions, of configs 1 and 8, both answered B.
        QTest::newRow("single, A1 and A2") << "single.xlsx" << 1 << "c1:B c8:B";
        QTest::newRow("multiple, letters in any writing") << "multiple.xlsx" << 2 << "c2:ACE c2:BD";
        QTest::newRow("shared stem A3/A4") << "shared.xlsx" << 3 << "[c3/0: c3:B c3:A] [c3/0: c3:A]";
        QTest::newRow("matching B, shared options") << "matching.xlsx" << 8 << "[c5 L5: c5:B c5:E]";
        QTest::newRow("case analysis, 12 options") << "case.xlsx" << 3 << "[c4/1: c4:ACFL c4:AB]";
        // Subjective questions have no option letters, so each prints with an empty answer, "c6:";
        // a group is one bracket and the lone question follows it.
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
        // value(0) gives a default problem instead of reading past the end of an empty list.
        QVERIFY2(sheet.problems.isEmpty(), qPrintable(sheet.problems.value(0).text()));
        const TreeNode* chapter = chapterWithItems(sheet.model);
        QVERIFY(chapter);
        // The chapter's kind is optional; value_or(0) makes a chapter without one compare as 0.
        QCOMPARE(chapter->kind.value_or(0), chapterKind);
        QCOMPARE(signature(*chapter), items);
        // The imported model must also build into a bank that passes checkBank.
        QVERIFY(!buildBank(sheet.model, file + QStringLiteral(".db3")).isEmpty());
    }

    // What a row says beyond its letters: the shared options become the matching stem, a blank shared stem on a
    // later row of a group is the group's, a subjective answer leads the explanation.
    void import_textsOfGroups() {
        // Each import is kept while its chapters are looked at.
        const SheetImport matchingSheet = importFile(fixture(QStringLiteral("matching.xlsx")));
        const TreeNode* matching = chapterWithItems(matchingSheet.model);
        QVERIFY(matching);
        // The matching stem's text is the five shared options, each as "letter. text", joined by
        // "<br>".
        QCOMPARE(matching->items[0].text,
                 QStringLiteral("A. 阿托品<br>B. 新斯的明<br>C. 毛果芸香碱<br>D. 碘解磷定<br>E. 肾上腺素"));
        const SheetImport caseSheet = importFile(fixture(QStringLiteral("case.xlsx")));
        const TreeNode* cases = chapterWithItems(caseSheet.model);
        QVERIFY(cases);
        // The whole case analysis group is one stem item; its second sub-question has 3 options.
        QCOMPARE(cases->items.size(), 1);
        QCOMPARE(cases->items[0].subs[1].options.size(), 3);
        const SheetImport subjectiveSheet = importFile(fixture(QStringLiteral("subjective.xlsx")));
        const TreeNode* subjective = chapterWithItems(subjectiveSheet.model);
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
        // Each node as "id<parent kKind title:count": "2<1 k4 第一节 稳定性:2" is node 2 under node 1,
        // of kind 4, with two items.
        QStringList tree;
        for (const TreeNode& n : sheet.model.tree)
            tree << QStringLiteral("%1<%2 k%3 %4:%5")
                        .arg(n.treeId)
                        .arg(n.parentId)
                        .arg(n.kind.value_or(0))
                        .arg(n.title)
                        .arg(n.items.size());
        // A "章/节" path makes the chapter a parent with no kind (k0) and the section its child; a
        // row whose path has no section goes straight into its chapter, here node 3 of kind 1.
        QCOMPARE(tree,
                 QStringList({QStringLiteral("1<-1 k0 第一章 药物化学:0"), QStringLiteral("2<1 k4 第一节 稳定性:2"),
                              QStringLiteral("3<-1 k1 第二章 药物分析:1")}));
        // Both items of the section get an exercise form, 1 and 2, and the second answer reaches
        // option F.
        QCOMPARE(signature(sheet.model.tree[1]), QStringLiteral("c1/1:A c2/2:ABEF"));
        // All eight option columns reach the item, as eight options.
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
        // Every data row reads the whole bad.xlsx, whose five bad rows are all reported; each row
        // then checks that its own message is among them.
        QCOMPARE(sheet.problems.size(), 5);
        QCOMPARE(sheet.badRows, 5);
        // arg(column, reason) fills %2 and %3 in one call, after row has filled %1.
        const QString expected = QStringLiteral("工作表“题目” 第 %1 行 %2 列：%3").arg(row).arg(column, reason);
        QStringList texts;
        for (const SheetProblem& p : sheet.problems) texts << p.text();
        QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1Char('\n'))));
    }

    // Nothing is written while a row is bad; --skip-bad writes the good rows and still names the bad ones.
    void badRows_writeNothingUnlessSkipped() {
        const QString out = m_dir.filePath(QStringLiteral("bad.db3"));
        QByteArray err;
        // Exit 1 and no output file: without --skip-bad, one bad row stops the whole write.
        QCOMPARE(
            test::runBankTool({QStringLiteral("import-xlsx"), fixture(QStringLiteral("bad.xlsx")), out}, nullptr, &err),
            1);
        QVERIFY(!QFile::exists(out));
        QVERIFY(QString::fromUtf8(err).contains(QStringLiteral("工作表“题目” 第 3 行 U 列：没有填写正确答案")));
        QVERIFY(QString::fromUtf8(err).contains(QStringLiteral("未写入题库：5 行题目有误")));
        err.clear();
        // With --skip-bad the tool exits 0, still names the bad rows on stderr, and writes the
        // good ones.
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
        // Rows with UPPER_LEVEL_ID -1 are left out; the four rows kept print in LEVEL_CODE order,
        // one per line.
        QCOMPARE(QString::fromUtf8(rows), QStringLiteral("好题一\n组五第一题\n插在组中间\n好题二\n"));
    }

    // The sample bank exported and imported again: every chapter's page is the same, and so is the content.
    void roundTrip_sampleBank_rendersEveryChapterAlike() {
        // The sample source is built into a bank first, so both sides of the comparison are banks
        // made by the same writer.
        const QString original =
            buildBank(readSource(QStringLiteral(EXAMORA_SOURCE_DIR "/bank/sample")), QStringLiteral("sample.db3"));
        QVERIFY(!original.isEmpty());
        BankModel model;
        {
            Database db;
            openBank(db, original, true);
            // The model is read back from the built bank, so the export starts from what a bank
            // holds rather than from the source text.
            model = readBankModel(db);
        }
        const QString xlsx = m_dir.filePath(QStringLiteral("sample.xlsx"));
        // Exported with the template layouts, then imported like any sheet a user would bring.
        writeXlsx(xlsx, exportWorkbook(model), templateLayouts());
        const SheetImport sheet = importFile(xlsx);
        QVERIFY2(sheet.problems.isEmpty(), qPrintable(sheet.problems.value(0).text()));
        const QString again = buildBank(sheet.model, QStringLiteral("sample-again.db3"));
        QVERIFY(!again.isEmpty());
        const auto before = renderEveryChapter(original);
        const auto after = renderEveryChapter(again);
        // The sample bank renders 14 chapter pages; equal key sets then mean no chapter gained or
        // lost a page.
        QCOMPARE(before.size(), 14);
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.begin(); it != before.end(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(QStringLiteral("chapter %1").arg(it.key())));
        Database a, b;
        openBank(a, original, true);
        openBank(b, again, true);
        // Besides the pages, the two banks must have the same build id.
        QCOMPARE(readBuildId(b), readBuildId(a));
    }

    // A matching stem written as free text keeps its number of answer letters through the sheet.
    void roundTrip_matchingStemInFreeText() {
        BankModel model = defaultSettings();
        model.productTitle = QStringLiteral("配伍");
        // One matching chapter with one stem (config 5, six letters, id 10) and a single
        // sub-question answered F.
        parseSource(
            model,
            QStringLiteral("@node 1 | -1 | 8 | 1 | 1 | 配伍\n@stem config=5 letters=6 id=10\n下列六种药物（甲至己）"
                           "\n@sub id=11\n治疗青光眼\n> F\n"),
            QStringLiteral("t.txt"));
        const QString xlsx = m_dir.filePath(QStringLiteral("free.xlsx"));
        writeXlsx(xlsx, exportWorkbook(model), templateLayouts());
        const SheetImport sheet = importFile(xlsx);
        QVERIFY2(sheet.problems.isEmpty(), qPrintable(sheet.problems.value(0).text()));
        // The stem's six letters come back from the sheet, "L6", although its free text lists no
        // options.
        QCOMPARE(signature(sheet.model.tree[0]), QStringLiteral("[c5 L6: c5:F]"));
        QCOMPARE(sheet.model.tree[0].items[0].text, QStringLiteral("下列六种药物（甲至己）"));
        // The stem's id 10 comes back from the sheet unchanged.
        QCOMPARE(*sheet.model.tree[0].items[0].id, 10);
    }

    // A sheet opened and saved by another program: its edit arrives, every id stays, a new row gets a new id.
    void editedByAnotherProgram_importsItsEdit() {
        const QString original =
            buildBank(readSource(QStringLiteral(EXAMORA_SOURCE_DIR "/bank/sample")), QStringLiteral("edit.db3"));
        QVERIFY(!original.isEmpty());
        const QString exported = m_dir.filePath(QStringLiteral("edit.xlsx"));
        // Export and import go through the tool as a user would run them; the edit in between is
        // made by the Python script.
        QCOMPARE(test::runBankTool({QStringLiteral("export-xlsx"), original, exported}), 0);
        const QString edited = m_dir.filePath(QStringLiteral("edited.xlsx"));
        runPython({QStringLiteral("edit"), exported, edited});
        const QString bank = m_dir.filePath(QStringLiteral("edited.db3"));
        QByteArray err;
        QCOMPARE(test::runBankTool({QStringLiteral("import-xlsx"), edited, bank}, nullptr, &err), 0);
        // Runs a query through the tool and returns its output: one line per row, columns
        // separated by tabs.
        auto rows = [](const QString& file, const QString& sql) {
            QByteArray out;
            test::runBankTool({QStringLiteral("sql"), file, sql}, &out);
            return QString::fromUtf8(out);
        };
        const QString first = QStringLiteral(
            "select LEVEL_ID, LEVEL_CODE, substr(LEVEL_VALUE, 1, 5) from "
            "ICOM_RADIO_LEVEL_TABLE where TREE_ID = 111 order by LEVEL_CODE");
        // SkipEmptyParts drops the empty part after the last line's newline.
        const QStringList lines = rows(bank, first).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The first question keeps id 1 and number 1, and its text, cut to five characters, shows
        // the edit.
        QCOMPARE(lines.first(), QStringLiteral("1\t1\t（已修改）"));
        // The added row comes last, with the new id 280 and a LEVEL_CODE equal to the number of
        // rows in the chapter.
        QCOMPARE(lines.last(), QStringLiteral("280\t%1\t新增的一道").arg(lines.size()));
        const QString ids = QStringLiteral(
            "select LEVEL_ID from ICOM_ALL_LEVEL_TABLE union all select LEVEL_ID from "
            "ICOM_B_RADIO_LEVEL_TABLE union all select LEVEL_ID from ICOM_CHECK_LEVEL_TABLE "
            "order by 1");
        // The ids of the other level tables are the same before and after, compared as the tool
        // prints them.
        QCOMPARE(rows(bank, ids), rows(original, ids));
    }

    // Crafted workbooks of 1 MB or less, each made to exhaust a reader: the tool imports or refuses them by name
    // within a fraction of the memory that padding rows or holding parts whole would take.
    void hostileWorkbook_boundedOrRefused_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Exit 0 with a question count on stderr means the workbook was imported; exit 1 with the
        // named limit means it was refused.
        QTest::newRow("a cell in column XFD on every row") << "xfd.xlsx" << 0 << "2000 questions";
        QTest::newRow("100,000 rows reaching XFD, all blank") << "xfd-rows.xlsx" << 0 << "0 questions";
        QTest::newRow("a cell of 200 MB") << "huge-cell.xlsx" << 1 << "部件 xl/worksheets/sheet1.xml 中有一项超过 4 MB";
        QTest::newRow("a cell past 32,767 characters")
            << "long-cell.xlsx" << 1 << "工作表“题目” 第 3 行 B 列：单元格超过 32767 个字符";
        QTest::newRow("millions of shared strings") << "shared-strings.xlsx" << 1 << "共享文本超过 500000 条";
        QTest::newRow("millions of cells")
            << "many-cells.xlsx" << 1 << "工作表“题目” 第 2501 行 GN 列：有内容的单元格合计超过 500000 个";
        QTest::newRow("thousands of sheets") << "many-sheets.xlsx" << 1 << "超过 64 个工作表";
        QTest::newRow("elements nested millions deep") << "nested.xlsx" << 1 << "中的元素嵌套超过 64 层";
        QTest::newRow("the last row of a sheet")
            << "far-row.xlsx" << 1 << "工作表“题目” 第 1048576 行 B 列：超过 100000 行";
    }
    void hostileWorkbook_boundedOrRefused() {
        QFETCH(QString, file);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // The hostile workbooks are made on first use, here or in xfdCell_rowStaysSparse,
        // whichever runs first.
        if (!QFile::exists(m_dir.filePath(QStringLiteral("hostile/xfd.xlsx"))))
            runPython({QStringLiteral("hostile"), m_dir.filePath(QStringLiteral("hostile"))});
        // Virtual memory capped at 1 GB: a reader that pads each row out to XFD needs some 40 GB here.
        QProcess p;
        // bash sets ulimit -v in KiB (1048576 is 1 GB), then execs the tool, so the cap binds the
        // tool itself; $0, $1 and $2 are the three arguments after the script. A sanitized build
        // runs without the cap, as sanitizers reserve a large virtual address space.
        p.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("ulimit -v %1; exec \"$0\" import-xlsx \"$1\" \"$2\"")
                     .arg(qEnvironmentVariableIsSet("EXAMORA_SANITIZED") ? QStringLiteral("unlimited")
                                                                         : QStringLiteral("1048576")),
                 QStringLiteral(EXAMORA_BANK_TOOL), m_dir.filePath(QStringLiteral("hostile/") + file),
                 m_dir.filePath(QStringLiteral("hostile/") + file + QStringLiteral(".db3"))});
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // A normal exit rules out a crash, and no bad_alloc on stderr means no allocation failed
        // under the cap.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == exitCode, qPrintable(err.left(2000)));
        QVERIFY2(err.contains(message), qPrintable(err.left(2000)));
        QVERIFY2(!err.contains(QStringLiteral("bad_alloc")), qPrintable(err.left(2000)));
    }

    // Rows hold the cells they have: one cell in the last column costs one cell.
    void xfdCell_rowStaysSparse() {
        if (!QFile::exists(m_dir.filePath(QStringLiteral("hostile/xfd.xlsx"))))
            runPython({QStringLiteral("hostile"), m_dir.filePath(QStringLiteral("hostile"))});
        // The xfd workbook is read directly, without the tool, to look at how its rows are stored.
        const Workbook book = readSpreadsheet(m_dir.filePath(QStringLiteral("hostile/xfd.xlsx")));
        // 2001 rows: a header row and the 2000 question rows the tool reports importing.
        QCOMPARE(book.first().rows.size(), 2001);
        // The row holds six cells, yet its column end is 16384 (XFD), and the cell at index 16383
        // reads "x".
        QCOMPARE(book.first().rows[1].cells().size(), 6);
        QCOMPARE(book.first().rows[1].columnEnd(), 16384);
        QCOMPARE(book.first().cell(1, 16383), QStringLiteral("x"));
    }

    // CSV as RFC 4180 reads it: a quote opens a quoted field only as the field's first character.
    void csv_quotesOnlyAtFieldStart_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("rows");  // cells joined by "|"
        QTest::newRow("inch mark inside a field") << QByteArray("题干,答案\n屏幕 15\" 宽,A\n第二题,B\n第三题,C\n")
                                                  << QStringList{"题干|答案", "屏幕 15\" 宽|A", "第二题|B", "第三题|C"};
        // A quote inside a field is plain text, so 12" stays as written.
        QTest::newRow("quote ending a field") << QByteArray("a,12\"\nb,c\n") << QStringList{"a|12\"", "b|c"};
        QTest::newRow("quoted field with doubled quote, comma and line break")
            << QByteArray("\"x \"\"y\"\", z\n w\",2\r\n") << QStringList{"x \"y\", z\n w|2"};
        // Text after a closing quote joins the field: "ab"c reads as abc.
        QTest::newRow("text after a closing quote") << QByteArray("\"ab\"c,d\n") << QStringList{"abc|d"};
        // ",x," gives three fields, an empty line an empty row, and "" an empty quoted field.
        QTest::newRow("empty fields and rows") << QByteArray(",x,\n\n\"\"\n") << QStringList{"|x|", "", ""};
        QTest::newRow("no line end at the end") << QByteArray("a,b") << QStringList{"a|b"};
    }
    void csv_quotesOnlyAtFieldStart() {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, rows);
        // Read straight from the bytes, with "t" as the sheet name and "t.csv" as the file name in
        // messages.
        const Workbook book = readCsvText(csv, QStringLiteral("t"), QStringLiteral("t.csv"));
        QStringList got;
        for (const SheetRow& row : book.first().rows) {
            QStringList cells;
            // Cells are read only up to the row's column end.
            for (int c = 0; c < row.columnEnd(); ++c) cells << row.cell(c);
            got << cells.join(QLatin1Char('|'));
        }
        // A trailing empty field leaves no cell; compare up to what the row holds.
        for (QString& r : rows)
            while (r.endsWith(QLatin1Char('|'))) r.chop(1);
        QCOMPARE(got, rows);
    }

    void csv_refusedWithPlace_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("message");
        QTest::newRow("quote never closed")
            << QByteArray("a,b\nc,\"d,e\nf\n") << "t.csv：工作表“t” 第 2 行 B 列：引号没有闭合";
        // 32768 characters is one past the limit; the place is the second line, column A.
        QTest::newRow("cell too long") << QByteArray("a\n") + QByteArray(32768, 'x') + "\n"
                                       << "t.csv：工作表“t” 第 2 行 A 列：单元格超过 32767 个字符";
        // A quoted field counts toward the same limit; the place is row 1, column B.
        QTest::newRow("quoted cell too long") << QByteArray("a,\"") + QByteArray(40000, 'x') + "\"\n"
                                              << "t.csv：工作表“t” 第 1 行 B 列：单元格超过 32767 个字符";
    }
    void csv_refusedWithPlace() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, message);
        try {
            readCsvText(csv, QStringLiteral("t"), QStringLiteral("t.csv"));
            // Reached only when no SourceError was thrown.
            QFAIL("read a CSV beyond its limits");
        } catch (const SourceError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    // Text from a sheet is stored as content: a script or a comment shows as text, formatting stays.
    void import_questionTextIsContent() {
        // One header row and one single-choice row, built in memory with no file.
        const Workbook book{{QStringLiteral("题目"),
                             {{QStringLiteral("题型"), QStringLiteral("题干"), QStringLiteral("选项A"),
                               QStringLiteral("选项B"), QStringLiteral("正确答案"), QStringLiteral("解析")},
                              {QStringLiteral("单选题"), QStringLiteral("<script>alert(1)</script>C<sub>0</sub>"),
                               QStringLiteral("<img src=x onerror=alert(1)>"), QStringLiteral("乙<!--"),
                               QStringLiteral("A"), QStringLiteral("<b>要点")}}}};
        const SheetImport sheet = importWorkbook(book);
        QVERIFY2(sheet.problems.isEmpty(), qPrintable(sheet.problems.value(0).text()));
        const Item& item = chapterWithItems(sheet.model)->items.first();
        // The script tags have their '<' escaped to "&lt;" and show as text, while <sub> stays
        // markup.
        QCOMPARE(item.text, QStringLiteral("&lt;script>alert(1)&lt;/script>C<sub>0</sub>"));
        // The img keeps only its src, with the value now quoted; the event attribute is dropped.
        QCOMPARE(item.options[0].text, QStringLiteral("<img src=\"x\">"));
        // The opening of a comment is escaped, so it hides nothing after it.
        QCOMPARE(item.options[1].text, QStringLiteral("乙&lt;!--"));
        // The <b> left open in the cell is closed.
        QCOMPARE(item.explain, QStringLiteral("<b>要点</b>"));
    }

    // Export holds what import reads: a text past 32,767 characters is refused where it is, and a failed write
    // leaves no half-written file.
    void export_beyondLimits_refusedNothingLeft() {
        BankModel model = defaultSettings();
        model.productTitle = QStringLiteral("长");
        parseSource(model,
                    QStringLiteral("@node 1 | -1 | 1 | 1 | 1 | 章\n@q config=1 id=5\n") + QString(40000, QChar(u'长')) +
                        QStringLiteral("\n- A 甲\n+ B 乙\n"),
                    QStringLiteral("t.txt"));
        try {
            exportWorkbook(model);
            QFAIL("exported a cell the template cannot hold");
        } catch (const SourceError& e) {
            // The refusal names the place of the long text: the first data row of the sheet,
            // column H.
            QCOMPARE(e.message(), QStringLiteral("工作表“题目” 第 2 行 H 列：单元格超过 32767 个字符"));
        }
        const QString out = m_dir.filePath(QStringLiteral("bad-name.xlsx"));
        const Workbook badName{{QStringLiteral("名字[不能]有方括号"), {{QStringLiteral("a")}}}};
        // Square brackets are not allowed in an xlsx sheet name, so the write throws.
        QVERIFY_THROWS_EXCEPTION(SourceError, writeXlsx(out, badName));
        QVERIFY(!QFile::exists(out));
        // Neither the target file nor its ".writing" temporary is left behind after the throw.
        QVERIFY(!QFile::exists(out + QStringLiteral(".writing")));
    }

    // An own group goes in whole with its fingerprints and search index, or not at all.
    void ownGroup_refreshFails_bankUnchanged() {
        const QString bank = test::makeSmallBank(m_dir.path(), QStringLiteral("own-fail.db3"));
        Database db;
        openBank(db, bank);
        const Workbook book{{QStringLiteral("题目"),
                             {{QStringLiteral("题型"), QStringLiteral("题干"), QStringLiteral("选项A"),
                               QStringLiteral("选项B"), QStringLiteral("正确答案")},
                              {QStringLiteral("单选题"), QStringLiteral("自编一"), QStringLiteral("甲"),
                               QStringLiteral("乙"), QStringLiteral("A")}}}};
        const SheetImport sheet = readOwnWorkbook(db, book);
        QVERIFY(sheet.problems.isEmpty());
        // The fingerprints cannot be written again: their index's name is taken by another table's index.
        db.exec(
            QStringLiteral("drop index if exists idx_item_fingerprint; create index idx_item_fingerprint on "
                           "tbl_collect (LEVEL_ID)"));
        // The node count before the failing add, to show that no tree row stays behind after it.
        const qint64 nodes = db.scalar(QStringLiteral("select count(*) from ICOM_QUESTION_TREE_TABLE")).toLongLong();
        // The add fails when it writes the fingerprints again, after its rows have gone in; the
        // checks below show none of them stayed.
        QVERIFY_THROWS_EXCEPTION(DbError, addOwnGroup(db, sheet.model, QStringLiteral("我的题")));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from ICOM_QUESTION_TREE_TABLE")).toLongLong(), nodes);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_own_content")).toLongLong(), 0);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from ICOM_RADIO_LEVEL_TABLE where LEVEL_VALUE = '自编一'"))
                     .toLongLong(),
                 0);
        // No transaction is left open after the failure.
        QVERIFY(!db.inTransaction());
    }

    // Own questions imported before their texts were kept as content are kept so at the next start, once.
    void ownTexts_importedRaw_keptAsContentOnce() {
        const QString bank = test::makeSmallBank(m_dir.path(), QStringLiteral("own-raw.db3"));
        Database db;
        openBank(db, bank);
        BankModel model = bankSettings(db);
        parseSource(model,
                    QStringLiteral("@node 1 | -1 | 1 | 1 | 1 | 旧导入\n@q config=1\n<script>alert(1)</script>题<!--\n"
                                   "- A <b>甲\n+ B 乙\n= <img src=x onerror=alert(1)>\n"),
                    QStringLiteral("t.txt"));
        addOwnGroup(db, model, QStringLiteral("旧组"));
        QCOMPARE(sanitiseOwnTexts(db), 3);
        // The own question is taken to have the highest LEVEL_ID in the table.
        const std::int64_t id =
            db.scalar(QStringLiteral("select max(LEVEL_ID) from ICOM_RADIO_LEVEL_TABLE")).toLongLong();
        QCOMPARE(db.scalar(QStringLiteral("select LEVEL_VALUE || '|' || EXPLAIN_VALUE from ICOM_RADIO_LEVEL_TABLE "
                                          "where LEVEL_ID = ?"),
                           id)
                     .toString(),
                 QStringLiteral("&lt;script>alert(1)&lt;/script>题&lt;!--|<img src=\"x\">"));
        QCOMPARE(db.scalar(QStringLiteral("select QUESTION_VALUE from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID = ? "
                                          "order by QUESTION_CODE limit 1"),
                           id)
                     .toString(),
                 QStringLiteral("<b>甲</b>"));
        // The second call changes nothing and returns 0: texts already stored as content are left
        // as they are.
        QCOMPARE(sanitiseOwnTexts(db), 0);
    }

    void unreadableFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a zip") << QByteArray("题干,答案\n") << "不是 .xlsx 工作簿";
        // An empty file and a CSV saved as .xlsx are refused the same way, as not being a
        // workbook.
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
