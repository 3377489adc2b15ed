// The page frame as text: both variants, the base element, line ends, the page encoding, and the page commands.

#include "pages/PageCommand.h"
#include "pages/PageFrame.h"

#include <QStringConverter>
#include <QtTest>

using namespace examora::pages;

// Checks the page text that pageText, frameHead and pageBytes build for both frame variants, along
// with line-end normalisation, page encoding and command parsing.
class TestPageFrame : public QObject {
    Q_OBJECT
private slots:
    void frame_practice_piecesInOrder();
    void frame_exam_noStyleNoMatchingScript_keepsChoice();
    void frame_emptyBody_stillCarriesScriptsAndStyles();
    void base_folderSpelledAsIs_data();
    void base_folderSpelledAsIs();
    void lineEnds_normalisedToCrLf_data();
    void lineEnds_normalisedToCrLf();
    void encoding_gbkCharsIdentical_othersKept();
    void command_parse_data();
    void command_parse();
};

namespace {

// The page always starts with this doctype, so the base tests use its length as the offset at
// which the base element begins.
const QString kDocType = QStringLiteral(
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
// Only the practice variant carries this style block; the exam test checks that no style element
// appears at all.
const QString kStyle = QStringLiteral(
    "<style>.button{ width:85px; height:26px; line-height:23px; color:#FFFFFF; background-color:#21AFF3;  border: 1px "
    "solid #0F99DB; cursor:pointer;}.button:hover{background-color:#4EBFF5;  border: 1px solid #0F99DB; }"
    ".wk{background-color:#FFFFFF; padding:10px; border: 1px solid #92B4CF; margin-bottom:10px;overflow:hidden; }"
    ".wk:hover{ background-color:#CCE7F5;}</style>");
// Both variants open the body with this same tag.
const QString kBodyOpen =
    QStringLiteral("<html><body  onselectstart=\"return false\" onselect=\"document.selection.empty()\">");

}  // namespace

// The practice page is doctype, base, html and head, a gb2312 meta, title, one script, the style,
// then the body around the given text.
void TestPageFrame::frame_practice_piecesInOrder() {
    const QString page = pageText(FrameVariant::Practice, QStringLiteral("/opt/examora/"), QStringLiteral("BODY"));
    const QString start = kDocType + QStringLiteral("<base href=\"file:///opt/examora/\">") +
                          QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>") +
                          QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />") +
                          QStringLiteral("<title>无标题文档</title><script>");
    QVERIFY2(page.startsWith(start), qPrintable(page.left(400)));
    QVERIFY(page.endsWith(QStringLiteral("</script>") + kStyle + QStringLiteral("</head>") + kBodyOpen +
                          QStringLiteral("BODY</body></html>")));
    // pageText gives one line with no breaks; CR LF appears only in pageBytes, after
    // normalisation.
    QVERIFY(!page.contains(u'\n') && !page.contains(u'\r'));

    // Script functions in their fixed order.
    const QStringList functions{QStringLiteral("function showAnswer("), QStringLiteral("function scbt("),
                                QStringLiteral("function selectAnswer("),
                                QStringLiteral("function selectCheckboxAnswer("),
                                QStringLiteral("function B_radio_select(")};
    // Each function must be found strictly after the previous one, so one that is missing (index
    // -1) or out of order fails the check.
    qsizetype at = 0;
    for (const QString& f : functions) {
        const qsizetype found = page.indexOf(f);
        QVERIFY2(found > at, qPrintable(f));
        at = found;
    }
    // Unlike the exam variant, the practice script never stores the chosen answers.
    QVERIFY(!page.contains(QStringLiteral("useranswer_")));
}

void TestPageFrame::frame_exam_noStyleNoMatchingScript_keepsChoice() {
    const QString page = pageText(FrameVariant::Exam, QStringLiteral("/opt/examora/"), QString());
    // In the exam variant the head closes right after the script, with no style in between.
    QVERIFY(page.contains(QStringLiteral("</script></head>") + kBodyOpen + QStringLiteral("</body></html>")));
    QVERIFY(!page.contains(QStringLiteral("<style>")));
    QVERIFY(!page.contains(QStringLiteral("B_radio_select")));
    // Both selection functions keep the chosen letters.
    QCOMPARE(page.count(QStringLiteral("getElementById(\"useranswer_\"+id).setAttribute(\"value\",answer)")), 2);
}

void TestPageFrame::frame_emptyBody_stillCarriesScriptsAndStyles() {
    const QString page = pageText(FrameVariant::Practice, QStringLiteral("/a/"), QString());
    QVERIFY(page.endsWith(kStyle + QStringLiteral("</head>") + kBodyOpen + QStringLiteral("</body></html>")));
    QVERIFY(page.contains(QStringLiteral("function showAnswer(")));
}

void TestPageFrame::base_folderSpelledAsIs_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("base");
    QTest::newRow("windows, blank") << QStringLiteral("D:\\Study Tools\\")
                                    << QStringLiteral("<base href=\"file:///D:\\Study Tools\\\">");
    QTest::newRow("unix, blank and chinese") << QStringLiteral("/home/用户/Study Tools/")
                                             << QStringLiteral("<base href=\"file:///home/用户/Study Tools/\">");
    // Only the signs that would end or split the address are percent-encoded; "%" becomes "%25",
    // so "%41" stays literal text and is not read as "A".
    QTest::newRow("signs that cut an address")
        << QStringLiteral("/opt/a#b%41c?d\"e&amp;/")
        << QStringLiteral("<base href=\"file:///opt/a%23b%2541c%3Fd%22e%26amp;/\">");
}

void TestPageFrame::base_folderSpelledAsIs() {
    QFETCH(QString, folder);
    QFETCH(QString, base);
    // In both variants the base element sits right after the doctype, so the prefix of that length
    // is compared.
    QCOMPARE(frameHead(FrameVariant::Practice, folder).mid(kDocType.size(), base.size()), base);
    QCOMPARE(frameHead(FrameVariant::Exam, folder).mid(kDocType.size(), base.size()), base);
}

void TestPageFrame::lineEnds_normalisedToCrLf_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Every line, the last one included, ends in CR LF: "abc" gives "abc\r\n".
    QTest::newRow("one line") << QStringLiteral("abc") << QStringLiteral("abc\r\n");
    QTest::newRow("lf") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("cr") << QStringLiteral("a\rb") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("crlf kept") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n");
    // LF followed by CR is not one break but two, each turned into CR LF.
    QTest::newRow("lf cr is two breaks") << QStringLiteral("a\n\rb") << QStringLiteral("a\r\n\r\nb\r\n");
    QTest::newRow("blank lines kept") << QStringLiteral("a\n\n\nb\n") << QStringLiteral("a\r\n\r\n\r\nb\r\n");
    // Empty input stays empty; no line end is added.
    QTest::newRow("empty") << QString() << QString();
}

void TestPageFrame::lineEnds_normalisedToCrLf() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(normalizeLineEnds(in), out);
}

void TestPageFrame::encoding_gbkCharsIdentical_othersKept() {
    // Every character GBK knows is encoded exactly as GBK does.
    const QString gbkText = QStringLiteral("正确答案：AC<p>答案解析：β-内酰胺、℃、（）《》</p>");
    // GBK is only available when the Qt build supports it, so the encoder's validity is checked
    // before comparing.
    QStringEncoder gbk("GBK");
    QVERIFY(gbk.isValid());
    QCOMPARE(encodePage(gbkText), gbk.encode(gbkText));

    // Characters outside GBK (苯二氮䓬 of the bank, CJK Extension B) survive instead of turning into "?".
    const QString rare = QStringLiteral("苯二氮䓬类；罕见字：𠀀𪚥 end");
    // Characters GBK lacks must come back unchanged from decodePage.
    QCOMPARE(decodePage(encodePage(rare)), rare);
    QVERIFY(!encodePage(rare).contains('?'));

    // The whole page: CR LF line ends and no byte-order mark.
    const QByteArray bytes = pageBytes(FrameVariant::Practice, QStringLiteral("/a/"), QStringLiteral("x\ny"));
    // The bytes start directly with the doctype, with no byte-order mark.
    QVERIFY(bytes.startsWith("<!DOCTYPE"));
    // The body's "x\ny" is normalised along with the whole page, which also ends in CR LF.
    QVERIFY(bytes.endsWith("x\r\ny</body></html>\r\n"));
}

void TestPageFrame::command_parse_data() {
    QTest::addColumn<QString>("url");
    // Each row names the prefix list to match against, so the same URL can match in one window and
    // not in another.
    QTest::addColumn<QStringList>("prefixes");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("id");

    const QStringList practice = practiceCommandPrefixes();
    QTest::newRow("collect") << "http://ctfk1234/" << practice << true << "ctfk"
                             << "1234"
                             << ""
                             << "1234";
    QTest::newRow("feedback") << "http://ctsc77/" << practice << true << "ctsc"
                              << "77"
                              << ""
                              << "77";
    QTest::newRow("notes") << "http://note5/" << practice << true << "note"
                           << "5"
                           << ""
                           << "5";
    // Only stat splits its argument at "_": 12 is the item number and 5678 the id; other commands
    // leave the number empty and use the whole argument as id.
    QTest::newRow("stat") << "http://stat12_5678/" << practice << true << "stat"
                          << "12_5678"
                          << "12"
                          << "5678";
    QTest::newRow("exam") << "http://scbt_991/" << examCommandPrefixes() << true << "scbt"
                          << "991"
                          << ""
                          << "991";
    QTest::newRow("about:blank") << "about:blank" << practice << false << ""
                                 << ""
                                 << ""
                                 << "";
    QTest::newRow("anchor") << "about:blank#point_3" << practice << false << ""
                            << ""
                            << ""
                            << "";
    // The record prefixes have no stat, so the same form of URL is not a command there.
    QTest::newRow("stat unknown to records") << "http://stat1_2/" << recordCommandPrefixes() << false << ""
                                             << ""
                                             << ""
                                             << "";
    // Only the prefix right after "http://" counts: another prefix inside the argument or further on does not.
    QTest::newRow("prefix inside the argument") << "http://note1ctfk/" << practice << true << "note"
                                                << "1ctfk"
                                                << ""
                                                << "1ctfk";
    QTest::newRow("link that merely contains a prefix") << "http://www.example.com/stat1_2/" << practice << false << ""
                                                        << ""
                                                        << ""
                                                        << "";
    // A file URL never matches, even when its path contains prefix names.
    QTest::newRow("anchor under a folder named notes")
        << "file:///home/u/notes/ctfk/#point_3" << practice << false << ""
        << ""
        << ""
        << "";
    // The trailing slash is optional; the argument is still "42".
    QTest::newRow("without the trailing slash") << "http://ctfk42" << practice << true << "ctfk"
                                                << "42"
                                                << ""
                                                << "42";
    // A prefix with nothing after it still matches, with an empty argument and id.
    QTest::newRow("no argument") << "http://ctfk/" << practice << true << "ctfk"
                                 << ""
                                 << ""
                                 << "";
}

void TestPageFrame::command_parse() {
    QFETCH(QString, url);
    QFETCH(QStringList, prefixes);
    QFETCH(bool, matched);
    const std::optional<PageCommand> cmd = parsePageCommand(url, prefixes);
    QCOMPARE(cmd.has_value(), matched);
    // For an unmatched URL the remaining columns are not checked.
    if (!cmd) return;
    QTEST(cmd->prefix, "prefix");
    QTEST(cmd->argument, "argument");
    QTEST(cmd->itemNumber, "number");
    QTEST(cmd->itemId, "id");
}

// The tests need no GUI, so a core application is enough to run them.
QTEST_GUILESS_MAIN(TestPageFrame)
#include "tst_pageframe.moc"
