// PDFs as a reader gets them, read back with poppler's tools: the text of every question in order, every font
// embedded, pictures at their size, questions kept whole on a page, page numbers, and the print window's export.

#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "base/ui/FileDialogs.h"
#include "print/PrintDocument.h"
#include "print/ui/PrintPages.h"
#include "print/ui/PrintWindow.h"
#include "store/DataModule.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace examora;

namespace {

// Starts the program, waits up to 60 s for it, and returns only its standard output. A timeout, a
// crash or a non-zero exit returns a marker naming the program instead of an empty string, so a
// comparison against expected text fails and the message shows which tool broke.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("<failed: %1>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF (or of one page), in reading order, without white space: line breaks of the layout vary.
QString pdfText(const QString& pdf, int page = 0) {
    // The -layout flag keeps the text in page reading order. The white space it adds is stripped
    // below, so only the order of the characters matters.
    QStringList args{QStringLiteral("-layout")};
    // A page of 0 means the whole document. A positive page limits pdftotext to that one page; for
    // example, page 3 gives "-f 3 -l 3".
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // An output file of "-" sends the text to standard output, which run returns.
    args << pdf << QStringLiteral("-");
    // Every white-space character is removed, so any expected string must also be compared without
    // its white space; firstMissingInOrder does that for its needles.
    return run(QStringLiteral("pdftotext"), args).remove(QRegularExpression(QStringLiteral("\\s")));
}

// Reads the count from the "Pages:" line of pdfinfo. The failure marker from run has no such line,
// so a failed tool gives 0, and the page-count checks of the callers then fail.
int pdfPages(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The first of `texts` missing from `text` when they are looked for one after the other; empty when all are there.
QString firstMissingInOrder(const QString& text, const QStringList& texts) {
    // Holds where the next search starts. Each needle must begin after the start of the previous
    // match, which enforces the order; a match may still overlap the previous one by all but its
    // first character.
    qsizetype at = 0;
    for (const QString& t : texts) {
        // The needle loses its white space to match pdfText, so an option line written with spaces
        // between its items is found as one run of characters.
        const qsizetype found = text.indexOf(QString(t).remove(QRegularExpression(QStringLiteral("\\s"))), at);
        if (found < 0) return t;
        // Searching from found + 1 means that two equal needles in a row need two separate
        // occurrences in the text.
        at = found + 1;
    }
    // An empty string means every needle was found in order; the tests compare the result with
    // QString().
    return QString();
}

// The chapter's stems and options in page order.
const QStringList kChapterTexts = {"下图所示结构的药物是",
                                   "A、青霉素甲",
                                   "B、头孢唑林乙",
                                   "C、红霉素丙",
                                   "患者，男，60岁，高血压十年，近来头晕加重。",
                                   "4.首选的降压药物是",
                                   "A、氨氯地平丁",
                                   "B、缬沙坦戊",
                                   "C、普萘洛尔己",
                                   "5.用药期间应监测的指标是",
                                   "A、血钾庚",
                                   "B、血糖辛",
                                   "A．维生素甲 B．维生素乙 C．维生素丙",
                                   "2.缺乏可致夜盲症的是",
                                   "3.缺乏可致脚气病的是",
                                   "简述药物不良反应监测的意义。",
                                   "6.不良反应监测的主要目的是什么"};

}  // namespace

// One folder for the suite: the print bank built by the bank tool, a question picture and the program's font.
class TestPrintPdf : public test::GuiTestCase {
    Q_OBJECT
    QString m_bank;

    // Given to the base constructor as the bank builder. It has the bank tool build the bank from
    // the data folder in the source tree into print.db3 under dir. On failure it logs the exit
    // code and the standard error, and returns an empty path.
    static QString buildPrintBank(const QString& dir) {
        const QString bank = dir + QStringLiteral("/print.db3");
        QByteArray err;
        const int code = test::runBankTool(
            {QStringLiteral("build"), QStringLiteral(EXAMORA_SOURCE_DIR "/tests/print/data/printbank"), bank}, nullptr,
            &err);
        if (code != 0) qWarning("the bank tool could not build the print bank (%d): %s", code, err.constData());
        return code == 0 ? bank : QString();
    }

    // Runs the bank tool with its standard output dropped and returns the exit code; the standard
    // error goes to err when one is given.
    int tool(const QStringList& args, QByteArray* err = nullptr) { return test::runBankTool(args, nullptr, err); }

public:
    TestPrintPdf() : GuiTestCase(test::Opens::Folder, test::Pictures::Program, test::Lifetime::Suite, buildPrintBank) {}

private slots:
    // Stops at once if the suite window could not start, so the setup below never runs on a folder
    // that isn't there.
    void initTestCase() {
        startWindowSuite();
        if (QTest::currentTestFailed()) return;
        // The tests use the bank that DataModule finds in the suite folder, not the path returned
        // by the builder.
        m_bank = DataModule::bankPathFor(m_folder);
        QDir().mkpath(m_folder + QStringLiteral("pictures"));
        // The fonts test expects pdfimages to report the first image as 160 by 90. Changing this
        // size means changing those two expected values.
        QImage picture(160, 90, QImage::Format_RGB32);
        picture.fill(QColor(0x33, 0x66, 0xaa));
        QVERIFY(picture.save(m_folder + QStringLiteral("pictures/print_box.png")));
        QDir().mkpath(m_folder + QStringLiteral("fonts"));
        // The result of the copy is not checked. The font goes into the folder's fonts directory,
        // and the tests pass that folder to ui::printFontIn.
        QFile::copy(QStringLiteral(EXAMORA_APP_DIR "/fonts/DroidSansFallbackFull.ttf"),
                    m_folder + QStringLiteral("fonts/DroidSansFallbackFull.ttf"));
    }

    // One row per answer placement; each value is passed to the tool as --answers.
    void bankTool_textInOrder_data() {
        QTest::addColumn<QString>("answers");
        QTest::newRow("inline") << QStringLiteral("inline");
        QTest::newRow("end") << QStringLiteral("end");
    }
    void bankTool_textInOrder() {
        QFETCH(QString, answers);
        // Each row writes its own file, so the two rows never read each other's output.
        const QString pdf = m_tmp->filePath(answers + QStringLiteral(".pdf"));
        QByteArray err;
        // Chapter 100 holds the questions listed in kChapterTexts.
        QCOMPARE(tool({QStringLiteral("pdf"), m_bank, pdf, QStringLiteral("--chapter"), QStringLiteral("100"),
                       QStringLiteral("--answers"), answers},
                      &err),
                 0);
        const QString text = pdfText(pdf);
        // The bank title and the section heading must come before every stem and option of the
        // chapter.
        QCOMPARE(firstMissingInOrder(text, QStringList{"打印测试题库", "第一节 综合练习"} + kChapterTexts), QString());
        // The answer of the first case question: under it, or in the key after the last question.
        const QStringList around = answers == QLatin1String("inline")
                                       ? QStringList{"C、普萘洛尔己", "正确答案：AB", "5.用药期间应监测的指标是"}
                                       : QStringList{"6.不良反应监测的主要目的是什么", "参考答案", "4.正确答案：AB"};
        // When the answers are inline, the answer of question 4 must sit between its last option
        // and question 5. When they are at the end, the key heading must follow the last question,
        // and the key line must carry question number 4.
        QCOMPARE(firstMissingInOrder(text, around), QString());
        // The single \d accepts only a one-digit total, so this chapter must stay under ten pages.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("第1页/共\\d页"))));
    }

    // Every font embedded; the picture of the first question at its own size; a file others may read.
    void bankTool_fontsEmbedded_pictureAtItsSize() {
        const QString pdf = m_tmp->filePath(QStringLiteral("fonts.pdf"));
        QCOMPARE(tool({QStringLiteral("pdf"), m_bank, pdf, QStringLiteral("--chapter"), QStringLiteral("100")}), 0);
        // The check requires the "others may read" bit on the written file.
        QVERIFY(QFileInfo(pdf).permissions() & QFileDevice::ReadOther);  // a document to pass on
        // mid(2) skips the two header lines of pdffonts, which are the column titles and the
        // dashed rule.
        const QStringList fonts = run(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        // Without at least one font line, the loop below would check nothing.
        QVERIFY(!fonts.isEmpty());
        for (const QString& line : fonts) {
            // name, type (one or two words), encoding, then emb sub uni: the embedded column is the third from the end
            // of the flags before the object id.
            const QStringList cols = line.split(u' ', Qt::SkipEmptyParts);
            // The line ends with emb, sub, uni, the object number and the generation number.
            // Counting back from the end, the generation number is -1, the object number -2, uni
            // -3, sub -4 and emb -5. For example, "... yes yes yes 12 0" puts "yes" at size - 5.
            QVERIFY2(cols.size() >= 7 && cols[cols.size() - 5] == QLatin1String("yes"), qPrintable(line));
        }
        // Empty parts are kept here. Output with no images then leaves nothing after the two
        // header lines, and the next check fails.
        const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n').mid(2);
        QVERIFY(!images.isEmpty());
        const QStringList cols = images.first().split(u' ', Qt::SkipEmptyParts);
        // The pdfimages -list columns are page, num, type, width and height, so the width is at
        // index 3 and the height at index 4.
        QCOMPARE(cols.value(3), QStringLiteral("160"));
        QCOMPARE(cols.value(4), QStringLiteral("90"));
    }

    // On a machine without Chinese fonts the program's own font carries the text.
    void bankTool_withoutSystemFonts_textStillSearchable() {
        // The fontconfig file names only a directory that does not exist, so no system font is
        // found. Its cache directory sits in the temporary folder.
        const QString conf = m_tmp->filePath(QStringLiteral("nofonts.conf"));
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><fontconfig><dir>/nonexistent</dir><cachedir>");
        f.write(m_tmp->filePath(QStringLiteral("fc-cache")).toUtf8());
        f.write("</cachedir></fontconfig>");
        f.close();
        const QString pdf = m_tmp->filePath(QStringLiteral("nofonts.pdf"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only FONTCONFIG_FILE is replaced; the rest of the environment is inherited. QProcess is
        // used directly so that this one run can get its own environment.
        env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EXAMORA_BANK_TOOL),
                {QStringLiteral("pdf"), m_bank, pdf, QStringLiteral("--chapter"), QStringLiteral("100")});
        QVERIFY(p.waitForFinished(60000));
        // The tool's standard error becomes the failure message.
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // Every stem and option must still come out of the PDF as text and in order, with only the
        // program's font available.
        QCOMPARE(firstMissingInOrder(pdfText(pdf), kChapterTexts), QString());
    }

    void bankTool_emptyChapter_messageAndNoFile() {
        // Chapter 101 has no questions. The tool must exit with 1, name the reason in its message,
        // and leave neither the PDF nor a ".part" file of that name.
        const QString pdf = m_tmp->filePath(QStringLiteral("empty.pdf"));
        QByteArray err;
        QCOMPARE(tool({QStringLiteral("pdf"), m_bank, pdf, QStringLiteral("--chapter"), QStringLiteral("101")}, &err),
                 1);
        QVERIFY2(err.contains("has no questions; no file written"), err.constData());
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!QFile::exists(pdf + QStringLiteral(".part")));
    }

    // Pages of a long set: a question whole on one page where it fits, one taller than a page split with nothing
    // lost, the title line and the page number on every page.
    void pages_questionsWholeAndNumbered() {
        // There are 60 groups of one question each, with heights that vary. The stem gets i % 7 *
        // 12 extra characters, and there are 5 + i % 4 lettered options plus a last "Z" option.
        // For example, i = 10 gives 36 extra characters and 7 lettered options.
        print::PrintSet set;
        set.name = QStringLiteral("分页测试");
        for (int i = 1; i <= 60; ++i) {
            print::PrintGroup g;
            print::PrintQuestion q;
            // The tag is padded to three digits, so a tag such as Q1 can never match inside Q10.
            const QString tag = QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0'));
            q.number = QString::number(i);
            q.text = QStringLiteral("题干") + tag + QString(i % 7 * 12, QChar(u'药'));
            for (int o = 0; o < 5 + i % 4; ++o)
                q.options.push_back(
                    {QString(QChar(u'A' + o)), QStringLiteral("选项内容") + QString(o * 9, QChar(u'剂'))});
            // The last option carries the same tag as the stem. This lets each page pair a
            // question's first and last lines.
            q.options.push_back({QStringLiteral("Z"), QStringLiteral("末项") + tag});
            q.answer = QStringLiteral("A");
            g.questions.push_back(q);
            set.groups.push_back(g);
        }
        // Question 61 has 90 options, which is taller than a page, so it has to be split across
        // pages.
        print::PrintGroup tall;
        print::PrintQuestion q;
        q.number = QStringLiteral("61");
        q.text = QStringLiteral("长题");
        for (int o = 0; o < 90; ++o) q.options.push_back({QString::number(o), QStringLiteral("长题选项%1").arg(o)});
        tall.questions.push_back(q);
        set.groups.push_back(tall);

        const QString pdf = m_tmp->filePath(QStringLiteral("pages.pdf"));
        // writePdfAndWait returns an empty string on success. The options give the product name,
        // the date, the folder and the font found in that folder.
        QCOMPARE(ui::writePdfAndWait(print::printDocument(set, print::AnswerPlacement::Inline,
                                                          {QStringLiteral("测试产品"), QDate(2026, 5, 1), m_folder,
                                                           ui::printFontIn(m_folder)}),
                                     pdf),
                 QString());
        const int pages = pdfPages(pdf);
        // The page count is shown when the check fails.
        QVERIFY2(pages >= 8, qPrintable(QString::number(pages)));
        QString all;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdfText(pdf, page);
            // Each page must carry its own "page N of total" footer; on failure, the last 40
            // characters of the page are shown.
            QVERIFY2(text.contains(QStringLiteral("第%1页/共%2页").arg(page).arg(pages)), qPrintable(text.right(40)));
            // With the white space stripped, the product name, the set name and the date run
            // together at the top of each page.
            QVERIFY(text.startsWith(QStringLiteral("测试产品分页测试2026-05-01")));
            for (int i = 1; i <= 60; ++i) {
                const QString tag = QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0'));
                // On each page, a stem is present only if its last option is too, so each of the
                // first 60 questions is either whole on the page or absent from it.
                QCOMPARE(text.contains(QStringLiteral("题干") + tag), text.contains(QStringLiteral("末项") + tag));
            }
            all += text;
        }
        QStringList tallOptions;
        for (int o = 0; o < 90; ++o) tallOptions << QStringLiteral("长题选项%1").arg(o);
        // The options of the tall question must all appear, in order, across the pages joined
        // together.
        QCOMPARE(firstMissingInOrder(all, tallOptions), QString());
    }

    // The page on paper runs nothing of its own: a question text with script (even one that never went through the
    // import's sanitising, as in a bank made elsewhere) neither reads a file, nor fakes the end of layout, nor stops
    // the questions after it from printing.
    void hostileText_runsNothing_everyQuestionPrinted() {
        // The machine's host name is read first, so the test can prove that the first script's
        // output never reaches the page.
        QFile hostname(QStringLiteral("/etc/hostname"));
        QVERIFY(hostname.open(QIODevice::ReadOnly));
        const QString machine = QString::fromUtf8(hostname.readAll()).trimmed();
        QVERIFY(!machine.isEmpty());
        print::PrintSet set;
        set.name = QStringLiteral("敌意文本");
        // The first text reads a local file into the body. The second sets the document title,
        // which the test's comment says fakes the end of layout. The third replaces the body when
        // an image fails to load.
        const QStringList hostile{
            QStringLiteral(
                "<script>var x = new XMLHttpRequest(); x.open('GET', 'file:///etc/hostname', false); "
                "x.send(); document.body.insertAdjacentText('afterbegin', 'HOST=' + x.responseText);</script>"),
            QStringLiteral("<script>document.title = 'examora-print-ready:1';</script>"),
            QStringLiteral("<img src=\"nothing.png\" onerror=\"document.body.innerHTML = 'GONE'\">")};
        for (int i = 0; i < 30; ++i) {
            print::PrintGroup g;
            print::PrintQuestion q;
            q.number = QString::number(i + 1);
            // Only the first three questions get a script. Every question gets a unique padded
            // stem tag plus 120 filler characters, so the 30 questions span several pages.
            q.text = (i < hostile.size() ? hostile[i] : QString()) +
                     QStringLiteral("题干T%1").arg(i + 1, 2, 10, QLatin1Char('0')) + QString(120, QChar(u'药'));
            q.options = {{QStringLiteral("A"), QStringLiteral("甲")}, {QStringLiteral("B"), QStringLiteral("乙")}};
            q.answer = QStringLiteral("A");
            g.questions.push_back(q);
            set.groups.push_back(g);
        }
        const QString pdf = m_tmp->filePath(QStringLiteral("hostile.pdf"));
        QCOMPARE(ui::writePdfAndWait(print::printDocument(set, print::AnswerPlacement::Inline,
                                                          {QStringLiteral("测试产品"), QDate(2026, 5, 1), m_folder,
                                                           ui::printFontIn(m_folder)}),
                                     pdf),
                 QString());
        const QString text = pdfText(pdf);
        // Neither the inserted marker nor the host name may appear; the first 200 characters are
        // shown on failure.
        QVERIFY2(!text.contains(QStringLiteral("HOST=")) && !text.contains(machine), qPrintable(text.left(200)));
        QVERIFY(!text.contains(QStringLiteral("GONE")));
        QStringList all;
        for (int i = 1; i <= 30; ++i) all << QStringLiteral("题干T%1").arg(i, 2, 10, QLatin1Char('0'));
        // All 30 stems in order prove that no question after a script was dropped.
        QCOMPARE(firstMissingInOrder(text, all), QString());
        // More than one page shows that the layout kept going past the scripted questions.
        QVERIFY(pdfPages(pdf) > 1);
    }

    // Layout that never ends (here: a document without its layout script) fails in its time, saying so; the
    // document's folder goes with it, and one that a killed run left behind goes at the next start.
    void layoutNeverEnds_failsInTime_leavesNoFile() {
        // The folder name uses the same prefix as the print folders checked below, and stands for
        // one left behind by a killed run.
        const QString leftover = QDir::temp().filePath(QStringLiteral("examora-print-killedrun"));
        QVERIFY(QDir().mkpath(leftover));
        QFile left(leftover + QStringLiteral("/print.html"));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write("<p>题</p>");
        left.close();
        QString folder;
        {
            ui::PrintPages pages;
            // Scaling the time limit to 2 % makes the timeout fire within the 10 s wait below.
            pages.setTimeLimitScale(0.02);
            QSignalSpy failed(&pages, &ui::PrintPages::failed);
            QSignalSpy ready(&pages, &ui::PrintPages::ready);
            // The page has the flow element but no layout script, so only the time limit can end
            // the load.
            pages.load(QStringLiteral("<!DOCTYPE html><html><body><div id=\"flow\"><p>题干</p></div></body></html>"));
            // The folder is recorded while the PrintPages object is alive, so its removal can be
            // checked after the scope ends.
            folder = pages.folder();
            QVERIFY(QFileInfo(folder).fileName().startsWith(QStringLiteral("examora-print-")));
            // A folder still in use is kept.
            ui::removePrintLeftovers();
            // removePrintLeftovers must keep the folder that is still in use and remove the stale
            // one.
            QVERIFY(QFile::exists(folder + QStringLiteral("/print.html")));
            QVERIFY(!QFile::exists(leftover));
            // Exactly one failure is awaited, for up to 10 s.
            QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
            // timedOut tells the time limit apart from other kinds of failure.
            QVERIFY(pages.timedOut());
            QCOMPARE(ready.size(), 0);
        }
        // When the PrintPages object leaves its scope, its folder must be gone.
        QVERIFY(!QFile::exists(folder));
        QVERIFY(!ui::PrintPages::timeoutMessage().isEmpty());
    }

    void window_exportPdf_emptySet() {
        // Each window test makes a fresh DataModule on the suite folder and calls create before
        // using it.
        DataModule data(m_folder);
        data.create();
        ui::PrintWindow window(data);
        // An empty set is refused with a message, and the window stays hidden.
        QVERIFY(!window.showSet({}, nullptr));
        QCOMPARE(m_hooks.messageTexts(), QStringList{QStringLiteral("所选范围内没有题目，没有可打印的内容。")});
        QVERIFY(!window.isVisible());

        // Chapter 100 opens the window with its 6 questions.
        QVERIFY(window.showChapter(100, nullptr));
        QVERIFY(window.isVisible());
        QCOMPARE(window.set().questionCount(), 6);
        test::saveShot(&window, "print_window");
        const QString pdf = m_tmp->filePath(QStringLiteral("window.pdf"));
        // The hook answers save dialogs with a path that has no extension and cancels any other
        // dialog by returning an empty string. The export must then add ".pdf" and arrive at
        // window.pdf.
        ui::setFileDialogHook([&](const ui::FileRequest& r) {
            return r.save ? m_tmp->filePath(QStringLiteral("window")) : QString();  // the extension is added
        });
        QSignalSpy exported(&window, &ui::PrintWindow::pdfExported);
        window.findChild<QPushButton*>(QStringLiteral("btnExportPdf"))->click();
        // The export runs asynchronously, so the test waits up to 60 s for pdfExported.
        QTRY_COMPARE_WITH_TIMEOUT(exported.size(), 1, 60000);
        QCOMPARE(exported.first().first().toString(), pdf);
        // The success message shows the path with native separators.
        QCOMPARE(m_hooks.messageTexts().last(), QStringLiteral("已导出 PDF：") + QDir::toNativeSeparators(pdf));
        QCOMPARE(firstMissingInOrder(pdfText(pdf), kChapterTexts), QString());
        // The hook is cleared, because its lambda captures this test's locals by reference.
        ui::setFileDialogHook({});
    }

    // Work that lasts: the progress line shows after half a second, and a cancel leaves no file behind.
    void window_longExport_progressThenCancel() {
        DataModule data(m_folder);
        data.create();
        ui::PrintWindow window(data);
        print::PrintSet set;
        set.name = QStringLiteral("长集合");
        // The set has 600 questions of five options each, which makes the export outlast the
        // progress delay.
        for (int i = 1; i <= 600; ++i) {
            print::PrintQuestion q;
            q.number = QString::number(i);
            q.text = QStringLiteral("第%1题的题干").arg(i);
            for (const char* letter : {"A", "B", "C", "D", "E"})
                q.options.push_back({QString::fromLatin1(letter), q.text});
            q.answer = QStringLiteral("A");
            // Each group has three empty strings followed by a list holding its one question.
            set.groups.push_back({QString(), QString(), QString(), {q}});
        }
        QVERIFY(window.showSet(set, nullptr));
        const QString pdf = m_tmp->filePath(QStringLiteral("long.pdf"));
        // Every dialog request gets long.pdf.
        ui::setFileDialogHook([&](const ui::FileRequest&) { return pdf; });
        auto* progress = window.findChild<QLabel*>(QStringLiteral("Lbl_PrintProgress"));
        auto* cancel = window.findChild<QPushButton*>(QStringLiteral("btnPrintCancel"));
        QElapsedTimer clock;
        clock.start();
        // exportPdf is called directly. The window is busy at once, but the progress line and the
        // cancel button stay hidden until the delay has passed.
        window.exportPdf();
        QVERIFY(window.isBusy());
        QVERIFY(!progress->isVisible() && !cancel->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(cancel->isVisible(), 10000);
        // The cancel button may not appear before kProgressDelayMs has elapsed since the start.
        QVERIFY(clock.elapsed() >= ui::PrintWindow::kProgressDelayMs);
        QVERIFY(progress->isVisible());
        test::saveShot(&window, "print_progress");
        // The click cancels synchronously: the window stops being busy and the button hides at
        // once.
        cancel->click();
        QVERIFY(!window.isBusy());
        QVERIFY(!cancel->isVisible());
        // After two seconds for any late writing, neither the PDF nor its ".part" file may exist.
        QTest::qWait(2000);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!QFile::exists(pdf + QStringLiteral(".part")));
        ui::setFileDialogHook({});
    }

    void window_preview_drawsThePages() {
        DataModule data(m_folder);
        data.create();
        ui::PrintWindow window(data);
        QVERIFY(window.showChapter(100, nullptr));
        // Choosing the at-end radio button must switch the window's placement to AtEnd.
        window.findChild<QRadioButton*>(QStringLiteral("rbAnswersAtEnd"))->setChecked(true);
        QCOMPARE(window.placement(), print::AnswerPlacement::AtEnd);
        window.findChild<QPushButton*>(QStringLiteral("btnPrintPreview"))->click();
        // The preview dialog has up to 60 s to appear, and its widget then has up to 30 s to show
        // at least one page.
        QTRY_VERIFY_WITH_TIMEOUT(window.previewDialog() && window.previewDialog()->isVisible(), 60000);
        auto* preview = window.previewDialog()->findChild<QPrintPreviewWidget*>();
        QVERIFY(preview);
        QTRY_VERIFY_WITH_TIMEOUT(preview->pageCount() >= 1, 30000);
        test::saveShot(window.previewDialog(), "print_preview");
        window.previewDialog()->close();
    }
};

// The macro provides main(). The moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
EXAMORA_GUI_TEST_MAIN(TestPrintPdf)
#include "tst_printpdf.moc"
