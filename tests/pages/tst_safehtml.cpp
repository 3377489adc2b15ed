// Text from outside the shipped bank as it is stored: the formatting a question needs kept as written, anything
// that could run, load or swallow the page shown as text, and the sample bank's own texts left byte for byte.

#include "BankSource.h"
#include "pages/SafeHtml.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace examora::pages;
using namespace examora::banktool;

// Runs question texts through safeQuestionHtml. Kept formatting must come out unchanged, other
// markup must come out escaped or stripped, and every output must stay the same when passed
// through again.
class TestSafeHtml : public QObject {
    Q_OBJECT

private slots:
    // Texts already in the kept form: inline tags, br, pictures under pictures/, tables with their
    // layout attributes, character references, and bare > signs or quotes.
    void formatting_keptAsWritten_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("阿司匹林的作用是");
        QTest::newRow("inline formatting")
            << QStringLiteral("C<sub>0</sub>为 <b>40</b> mg/L，m<sup>2</sup>，<i>i</i><u>u</u>");
        QTest::newRow("line break and picture") << QStringLiteral("如下图<br><img src=\"pictures/dose_response.svg\">");
        QTest::newRow("table") << QStringLiteral(
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr><th>药物</th></tr><tr><td "
            "colspan=\"2\">甲</td></tr></table>");
        QTest::newRow("references") << QStringLiteral("a &lt; b &amp;&amp; c &#62; d &#x3C;");
        QTest::newRow("text signs") << QStringLiteral("血压>140/90 mmHg，\"引号\"，'单引号'");
    }
    void formatting_keptAsWritten() {
        QFETCH(QString, text);
        // Kept text must come out exactly as it went in, not merely render the same.
        QCOMPARE(safeQuestionHtml(text), text);
    }

    void hostile_shownAsText_data() {
        // Each row pairs an input with its expected stored form. Markup that is not kept has only
        // its < turned into &lt;. Kept tags lose attributes they may not carry, and pictures keep
        // only a relative source inside the folder. Kept tags left open are closed at the end, and
        // closes with nothing open are dropped. Upper-case kept tags come out in lower case, and
        // NUL characters are removed.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("script")
            << QStringLiteral("<script>new XMLHttpRequest().open('GET','file:///etc/hostname')</script>题")
            << QStringLiteral("&lt;script>new XMLHttpRequest().open('GET','file:///etc/hostname')&lt;/script>题");
        QTest::newRow("comment swallowing the page") << QStringLiteral("甲<!--") << QStringLiteral("甲&lt;!--");
        QTest::newRow("unclosed title") << QStringLiteral("<title>乙") << QStringLiteral("&lt;title>乙");
        QTest::newRow("unclosed textarea") << QStringLiteral("<textarea>") << QStringLiteral("&lt;textarea>");
        QTest::newRow("handler on a kept tag")
            << QStringLiteral("<b onmouseover=\"alert(1)\" style=\"x\">粗</b>") << QStringLiteral("<b>粗</b>");
        QTest::newRow("handler on a picture") << QStringLiteral("<img src=\"pictures/a.png\" onerror=\"alert(1)\">")
                                              << QStringLiteral("<img src=\"pictures/a.png\">");
        QTest::newRow("picture from a file url") << QStringLiteral("<img src=\"file:///etc/passwd\">")
                                                 << QStringLiteral("&lt;img src=\"file:///etc/passwd\">");
        QTest::newRow("picture from script")
            << QStringLiteral("<img src=javascript:alert(1)>") << QStringLiteral("&lt;img src=javascript:alert(1)>");
        QTest::newRow("picture above the folder")
            << QStringLiteral("<img src=\"../../home/a.png\">") << QStringLiteral("&lt;img src=\"../../home/a.png\">");
        QTest::newRow("absolute picture")
            << QStringLiteral("<img src=\"/etc/a.png\">") << QStringLiteral("&lt;img src=\"/etc/a.png\">");
        QTest::newRow("picture without source") << QStringLiteral("<img>") << QStringLiteral("&lt;img>");
        QTest::newRow("link") << QStringLiteral("<a href=\"http://x\">点</a>")
                              << QStringLiteral("&lt;a href=\"http://x\">点&lt;/a>");
        QTest::newRow("style") << QStringLiteral("<style>body{display:none}</style>")
                               << QStringLiteral("&lt;style>body{display:none}&lt;/style>");
        QTest::newRow("meta refresh") << QStringLiteral("<meta http-equiv=refresh content=0;url=file:///>")
                                      << QStringLiteral("&lt;meta http-equiv=refresh content=0;url=file:///>");
        QTest::newRow("tag cut short") << QStringLiteral("<b title=\"x") << QStringLiteral("&lt;b title=\"x");
        QTest::newRow("unclosed formatting closed")
            << QStringLiteral("<b><i>粗斜") << QStringLiteral("<b><i>粗斜</i></b>");
        QTest::newRow("close of the page's own dropped")
            << QStringLiteral("</td></table></div>题") << QStringLiteral("&lt;/div>题");
        QTest::newRow("crossed closes nested")
            << QStringLiteral("<b><i>x</b>y</i>") << QStringLiteral("<b><i>x</i></b>y");
        QTest::newRow("open table closed")
            << QStringLiteral("<table><tr><td>甲") << QStringLiteral("<table><tr><td>甲</td></tr></table>");
        QTest::newRow("bare ampersand") << QStringLiteral("A & B &c") << QStringLiteral("A &amp; B &amp;c");
        QTest::newRow("upper case") << QStringLiteral("<BR/><SCRIPT>") << QStringLiteral("<br>&lt;SCRIPT>");
        QTest::newRow("nul") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") << QStringLiteral("ab");
    }
    void hostile_shownAsText() {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(safeQuestionHtml(text), stored);
        // The stored form must not change when run again, so text that is already stored can be
        // passed through once more.
        QCOMPARE(safeQuestionHtml(stored), stored);
    }

    // The sample bank's texts are what a bank maker writes: a spreadsheet of them reads back unchanged.
    void sampleBank_unchanged() {
        // EXAMORA_SOURCE_DIR is a build-time macro joined to the path by string-literal
        // concatenation.
        const BankModel model = readSource(QStringLiteral(EXAMORA_SOURCE_DIR "/bank/sample"));
        int texts = 0;
        auto check = [&texts](const QString& text) {
            // The count lets the final check catch a walk that found nothing. On a mismatch,
            // QCOMPARE here leaves only the lambda, but the failure is still recorded.
            ++texts;
            QCOMPARE(safeQuestionHtml(text), text);
        };
        // Declared as a std::function rather than auto so the lambda can call itself for
        // sub-items.
        std::function<void(const Item&)> item = [&](const Item& i) {
            check(i.text);
            check(i.explain);
            for (const Option& o : i.options) check(o.text);
            for (const Item& sub : i.subs) item(sub);
        };
        for (const TreeNode& node : model.tree)
            for (const Item& i : node.items) item(i);
        for (const OutlineNode& o : model.outline) check(o.text);
        // More than 1000 texts must have been checked, so an empty or partly read bank fails.
        QVERIFY(texts > 1000);
    }

    // Whatever the text, what comes out opens nothing it does not close and holds no markup but the kept tags.
    void anyText_balancedAndAllowedOnly() {
        // Fragments that mix kept tags, closes with no opener, a comment start, a script tag, a
        // bare ampersand, a picture, a stray quote, a tag cut short, a lone > and plain text.
        const QStringList pieces{QStringLiteral("<b>"),  QStringLiteral("</b>"),
                                 QStringLiteral("<td>"), QStringLiteral("</table>"),
                                 QStringLiteral("<!--"), QStringLiteral("<script>"),
                                 QStringLiteral("&"),    QStringLiteral("<img src=a.png>"),
                                 QStringLiteral("\""),   QStringLiteral("<p"),
                                 QStringLiteral(">"),    QStringLiteral("字")};
        // Matches lower-case tags only, the case kept tags come out in; group 1 is the slash and
        // group 2 the name.
        static const QRegularExpression tag(QStringLiteral("<(/?)([a-z]+)[^>]*>"));
        static const QRegularExpression allowed(
            QStringLiteral("^(b|i|u|sub|sup|br|p|table|thead|tbody|tr|th|td|img)$"));
        // A linear congruential generator with a fixed seed, so every run checks the same 2000
        // texts. The index uses the higher bits because the low bits of such a generator repeat
        // quickly.
        quint32 seed = 7;
        for (int round = 0; round < 2000; ++round) {
            QString text;
            for (int i = 0; i < 12; ++i) {
                seed = seed * 1103515245u + 12345u;
                text += pieces[static_cast<int>((seed >> 16) % pieces.size())];
            }
            const QString out = safeQuestionHtml(text);
            // The output must not change under a second pass.
            QCOMPARE(safeQuestionHtml(out), out);
            QStringList open;
            for (auto it = tag.globalMatch(out); it.hasNext();) {
                const auto m = it.next();
                QVERIFY2(allowed.match(m.captured(2)).hasMatch(), qPrintable(out));
                // br and img have no closing tag, so they stay off the stack.
                if (m.captured(2) == QLatin1String("br") || m.captured(2) == QLatin1String("img")) continue;
                if (m.captured(1).isEmpty()) {
                    open << m.captured(2);
                } else {
                    // A close must match the last opened tag, so crossed or unmatched closes fail
                    // here.
                    QVERIFY2(!open.isEmpty() && open.takeLast() == m.captured(2), qPrintable(out));
                }
            }
            // Any tag still open at the end fails the check.
            QVERIFY2(open.isEmpty(), qPrintable(out));
            // No comment or declaration start and no script tag may survive.
            QVERIFY2(!out.contains(QStringLiteral("<!")) && !out.contains(QStringLiteral("<script")), qPrintable(out));
        }
    }
};

QTEST_GUILESS_MAIN(TestSafeHtml)
#include "tst_safehtml.moc"
