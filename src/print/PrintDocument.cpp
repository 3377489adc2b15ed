/*
 * Builds one self-contained HTML document that prints a question set on A4 pages. printDocument
 * writes every printable block into a hidden #flow container: the set's title, chapter and section
 * headings, one block per question, and an optional answer key. appendQuestion, appendAnswer and
 * answerLine produce each question's markup. The page head is then passed, as a JavaScript string
 * made by jsString, into the embedded layout script. That script waits for the print font, moves
 * the blocks onto fixed-height pages with page numbers, and reports progress and the final page
 * count through the document title.
 */
#include "PrintDocument.h"

#include "pages/PageFrame.h"

#include <QUrl>

namespace examora::print {

namespace {

// Page geometry in millimetres; the page box is a hair shorter than A4 so that rounding never spills a blank page.
const char* const kStyle = R"(
@page { size: A4; margin: 0; }
html, body { margin: 0; padding: 0; background: #fff; }
body { font-family: "Noto Sans CJK SC", "Source Han Sans SC", "Microsoft YaHei", "SimSun", "Noto Serif CJK SC",
       "WenQuanYi Micro Hei", sans-serif; font-size: 10.5pt; line-height: 1.55; color: #000; }
#flow { display: none; }
.page { width: 210mm; height: 296.8mm; box-sizing: border-box; padding: 11mm 16mm 9mm; display: flex;
        flex-direction: column; overflow: hidden; break-after: page; page-break-after: always;
        contain: size layout paint; }
.page:last-child { break-after: auto; page-break-after: auto; }
.page.long { height: auto; contain: none; overflow: visible; }
.head { flex: none; display: flex; justify-content: space-between; gap: 6mm; font-size: 8.5pt; color: #333;
        border-bottom: 0.4pt solid #666; padding-bottom: 1.2mm; margin-bottom: 4mm; }
.head .set { flex: 1; text-align: center; overflow: hidden; white-space: nowrap; text-overflow: ellipsis; }
.body { flex: 1 1 auto; min-height: 0; overflow: hidden; }
.page.long .body { overflow: visible; }
.foot { flex: none; text-align: center; font-size: 8.5pt; color: #333; padding-top: 2mm; }
h1 { font-size: 15pt; text-align: center; margin: 0 0 1mm; }
.summary { text-align: center; margin: 0 0 3mm; }
.chapter { font-size: 13pt; font-weight: bold; margin: 3mm 0 2mm; border-left: 1.2mm solid #456; padding-left: 2mm; }
.section { font-size: 11.5pt; font-weight: bold; margin: 2mm 0 2mm; }
.group { margin: 0 0 2.5mm; }
.stem { margin: 0 0 1.5mm; }
.question { margin: 0 0 2.5mm; }
.text .num { font-weight: bold; margin-right: 1mm; }
.text p, .stem p, .opt p, .explain p { display: inline; margin: 0; }
.opt { margin-left: 6mm; }
.blank { white-space: nowrap; margin-left: 1em; }
.answer { margin: 1mm 0 0 6mm; padding: 1mm 2mm; background: #f1f5fa; border-left: 0.8mm solid #8fa8c8; }
.answer .right { color: #1d6b2c; } .answer .wrong { color: #b3261e; }
.note { margin: 1mm 0 0 6mm; padding: 1mm 2mm; border: 0.3pt dashed #888; }
.note-text { white-space: pre-wrap; }
.key-title { font-size: 13pt; font-weight: bold; text-align: center; margin: 2mm 0 3mm; }
.key { margin: 0 0 2mm; }
img { max-width: 100%; max-height: 240mm; }
)";

// Lays the blocks of #flow out into A4 pages in small steps (reporting through the title), keeping each block
// whole on one page when it fits, a heading with what follows it, and splitting a block taller than a page
// between its parts.
const char* const kScript = R"(
(function () {
  var flow = document.getElementById('flow');
  var blocks = Array.prototype.slice.call(flow.children);
  var pages = [], body = null, next = 0;
  function newPage() {
    var p = document.createElement('div');
    p.className = 'page';
    p.innerHTML = HEAD + '<div class="body"></div><div class="foot"></div>';
    document.body.appendChild(p);
    pages.push(p);
    body = p.querySelector('.body');
  }
  function fits() { return body.scrollHeight <= body.clientHeight + 1; }
  function onlyHeadings(except) {
    for (var n = body.firstChild; n; n = n.nextSibling)
      if (n !== except && !(n.classList && n.classList.contains('keep'))) return false;
    return true;
  }
  // An element too tall for a page, alone on it: its parts go on as many pages as they need.
  function split(el) {
    var kids = Array.prototype.slice.call(el.childNodes);
    if (kids.length === 1 && kids[0].nodeType === 1) { split(kids[0]); return; }
    if (kids.length < 2) { body.parentNode.classList.add('long'); return; }
    while (el.firstChild) el.removeChild(el.firstChild);
    var cur = el;
    kids.forEach(function (k) {
      cur.appendChild(k);
      if (fits()) return;
      if (cur.childNodes.length > 1) {
        cur.removeChild(k);
        newPage();
        cur = el.cloneNode(false);
        body.appendChild(cur);
        cur.appendChild(k);
        if (fits()) return;
      }
      if (k.nodeType === 1) { cur.removeChild(k); cur.appendChild(k); split(k); }
      else body.parentNode.classList.add('long');
    });
  }
  function place(el) {
    body.appendChild(el);
    if (fits()) return;
    if (!onlyHeadings(el)) {
      // Headings at the foot of a page go over with the block they open.
      var moving = [el];
      for (var n = el.previousSibling; n && n.classList && n.classList.contains('keep'); n = n.previousSibling)
        moving.unshift(n);
      moving.forEach(function (m) { body.removeChild(m); });
      newPage();
      moving.forEach(function (m) { body.appendChild(m); });
      if (fits()) return;
    }
    split(el);
  }
  function finish() {
    pages.forEach(function (p, i) {
      p.querySelector('.foot').textContent = '第 ' + (i + 1) + ' 页 / 共 ' + pages.length + ' 页';
    });
    flow.parentNode.removeChild(flow);
    // Read back by the host from this world, which the page's own content cannot reach.
    window.examoraPrintPages = pages.length;
    document.title = READY + pages.length;
  }
  function step() {
    var end = Math.min(blocks.length, next + 40);
    for (; next < end; ++next) place(blocks[next]);
    if (next < blocks.length) {
      document.title = PROGRESS + next + '/' + blocks.length;
      channel.port2.postMessage(0);
    } else {
      finish();
    }
  }
  // Hidden pages have their timers slowed down; messages are not.
  var channel = new MessageChannel();
  channel.port1.onmessage = step;

  // The quick way: the blocks laid out once in a column as wide as a page, cut into pages by their positions.
  // A heading left at the foot of a page goes over with the block it opens; a block taller than a page is placed
  // the slow way.
  function plan() {
    var height = body.clientHeight - 2;
    flow.style.cssText = 'display:block;position:absolute;left:-100000px;top:0;width:' + body.clientWidth + 'px';
    var top = [], bottom = [], keep = [];
    for (var i = 0; i < blocks.length; ++i) {
      var r = blocks[i].getBoundingClientRect(), cs = getComputedStyle(blocks[i]);
      top[i] = r.top - parseFloat(cs.marginTop);
      bottom[i] = r.bottom + parseFloat(cs.marginBottom);
      keep[i] = blocks[i].classList.contains('keep');
    }
    flow.style.cssText = '';
    var entries = [], cur = [];
    for (var j = 0; j < blocks.length; ++j) {
      if (cur.length && bottom[j] - top[cur[0]] > height) {
        var k = cur.length;
        while (k > 0 && keep[cur[k - 1]]) --k;
        var moved = k > 0 ? cur.splice(k) : [];
        entries.push({ blocks: cur });
        cur = moved;
      }
      cur.push(j);
      if (bottom[j] - top[cur[0]] > height) { entries.push({ blocks: cur, slow: true }); cur = []; }
    }
    if (cur.length) entries.push({ blocks: cur });
    return entries;
  }
  // Fills the pages as planned, checking each; where a page does not hold what was planned, the rest goes the slow
  // way from the first block that did not fit. Returns whether every block is placed.
  function run(entries) {
    for (var e = 0; e < entries.length; ++e) {
      var ids = entries[e].blocks;
      if (e > 0) newPage();
      if (entries[e].slow) { ids.forEach(function (i) { place(blocks[i]); }); continue; }
      ids.forEach(function (i) { body.appendChild(blocks[i]); });
      if (fits()) continue;
      var n = ids.length;
      while (n > 0 && !fits()) body.removeChild(blocks[ids[--n]]);
      next = ids[n];
      return false;
    }
    next = blocks.length;
    return true;
  }
  function start() {
    newPage();
    if (run(plan())) finish(); else step();
  }
  // Text laid out before its font has loaded would print blank: load the font first.
  function begin() {
    var fonts = document.fonts;
    if (!fonts || !fonts.load) { start(); return; }
    fonts.load('1em "Examora Print"', '\u4e2dA').then(start, start);
  }
  if (document.readyState === 'complete') begin(); else window.addEventListener('load', begin);
})();
)";

QString jsString(const QString& s) {
    QString out;
    // The two extra characters are the quotes. Escapes added later simply grow the string.
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : s) {
        // The quote and the backslash are each escaped with a backslash. A line feed becomes \n.
        // Every other control character below 0x20, such as a carriage return or a tab, becomes a
        // plain space.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("\\u003c");
        else if (c.unicode() < 0x20)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// The font the program brings goes first; the system's Chinese fonts stand in for it when it is missing.
QString fontFace(const QString& fontFile) {
    // With no font file, no @font-face is declared and kStyle's system font list applies. The
    // script's fonts.load then finds no "Examora Print" face.
    if (fontFile.isEmpty()) return QString();
    // The file URL is percent-encoded and then HTML-escaped because it sits inside the style text.
    // The body rule is placed after kStyle with the same selector, so this font list takes
    // precedence.
    return QStringLiteral("<style>@font-face { font-family: \"Examora Print\"; src: url(\"") %
           QUrl::fromLocalFile(fontFile).toString(QUrl::FullyEncoded).toHtmlEscaped() %
           QStringLiteral(
               "\"); } body { font-family: \"Examora Print\", \"Noto Sans CJK SC\", \"Microsoft YaHei\", "
               "\"SimSun\", sans-serif; }</style>");
}

// Notes are plain text shown with pre-wrap, so their line breaks are reduced to single line feeds
// and the text is escaped.
QString noteText(const QString& note) {
    QString t = note;
    // Carriage-return line-feed pairs must be replaced before lone carriage returns. Otherwise
    // each pair would turn into two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.toHtmlEscaped();
}

// Formats a score with at most two decimals and no trailing zeros. 2.50 gives "2.5", and 3 gives
// "3.00", then "3.0", "3.", "3".
QString pointsText(double points) {
    QString t = QString::number(points, 'f', 2);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.')))) t.chop(1);
    return t;
}

// Writes the answer box: an optional bold number (used in the answer key), the answer line, and
// the explanation, which is inserted as markup. A non-empty note follows as a sibling box with its
// own escaped text.
void appendAnswer(QString& out, const PrintQuestion& q, bool withNumber) {
    out += QStringLiteral("<div class=\"answer\">");
    if (withNumber)
        out += QStringLiteral("<span class=\"num\"><b>") % q.number.toHtmlEscaped() % QStringLiteral(".</b></span> ");
    out += answerLine(q);
    if (!q.explain.isEmpty())
        out += QStringLiteral("<div class=\"explain\">解析：") % q.explain % QStringLiteral("</div>");
    out += QStringLiteral("</div>");
    if (!q.note.isEmpty())
        out += QStringLiteral("<div class=\"note\"><b>笔记：</b><div class=\"note-text\">") % noteText(q.note) %
               QStringLiteral("</div></div>");
}

// Writes one question: its escaped number, its text and options as markup, and each option letter
// followed by 、.
void appendQuestion(QString& out, const PrintQuestion& q, AnswerPlacement placement) {
    out += QStringLiteral("<div class=\"question\"><div class=\"text\"><span class=\"num\">") %
           q.number.toHtmlEscaped() % QStringLiteral(".</span>") % q.text;
    // Matching questions get an empty pair of parentheses after the text.
    if (q.form == QuestionForm::Matching) out += QStringLiteral("<span class=\"blank\">（　　）</span>");
    out += QStringLiteral("</div>");
    for (const PrintOption& o : q.options)
        out += QStringLiteral("<div class=\"opt\">") % o.letter.toHtmlEscaped() % QStringLiteral("、") % o.text %
               QStringLiteral("</div>");
    // With inline placement, the answer goes inside the question's own div. It therefore stays in
    // the same block and prints on the same page as the question.
    if (placement == AnswerPlacement::Inline) appendAnswer(out, q, false);
    out += QStringLiteral("</div>");
}

}  // namespace

// Builds the answer summary line for a question. For scored questions, the user's answer comes
// first, shown as 未答 when it is empty.
QString answerLine(const PrintQuestion& q) {
    QString line;
    if (q.scored) {
        line += QStringLiteral("你的答案：") %
                (q.userAnswer.isEmpty() ? QStringLiteral("未答") : q.userAnswer.toHtmlEscaped()) % QStringLiteral("　");
    }
    // Subjective questions show no correct answer and point to the explanation instead. Other
    // forms show the answer, or 无 when it is empty.
    if (q.form == QuestionForm::Subjective)
        line += QStringLiteral("参考答案见解析");
    else
        line += QStringLiteral("正确答案：") % (q.answer.isEmpty() ? QStringLiteral("无") : q.answer.toHtmlEscaped());
    // A right answer earns the full points and a wrong one earns zero. A wrong 2.5-point question
    // shows "0 / 2.5" in the wrong colour.
    if (q.scored) {
        line += QStringLiteral("　得分：<span class=\"") %
                (q.right ? QStringLiteral("right") : QStringLiteral("wrong")) % QStringLiteral("\">") %
                pointsText(q.right ? q.points : 0) % QStringLiteral(" / ") % pointsText(q.points) %
                QStringLiteral("</span>");
    }
    return line;
}

// The whole document is assembled as one string. Only the direct children of #flow become blocks
// that the layout script places on pages.
QString printDocument(const PrintSet& set, AnswerPlacement placement, const DocumentHeading& heading) {
    QString html;
    // This reserves a size estimate of fixed overhead plus room per question, which saves repeated
    // reallocation for large sets.
    html.reserve(4096 + set.questionCount() * 1536);
    const QString date = heading.date.toString(QStringLiteral("yyyy-MM-dd"));
    // The base href lets relative image paths in question text resolve against the program folder.
    // The set name also becomes the initial title, which the script later overwrites with its
    // progress and ready markers.
    html += QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><base href=\"") %
            pages::baseFolderUrl(heading.programFolder).toHtmlEscaped() % QStringLiteral("\"><title>") %
            set.name.toHtmlEscaped() % QStringLiteral("</title><style>") % QString::fromUtf8(kStyle) %
            QStringLiteral("</style>") % fontFace(heading.fontFile) % QStringLiteral("</head><body><div id=\"flow\">");

    // The title and summary form one keep block. The script carries it to the next page together
    // with the first question, so it never ends a page alone.
    html += QStringLiteral("<div class=\"keep\"><h1>") % set.name.toHtmlEscaped() % QStringLiteral("</h1>");
    if (!set.summary.isEmpty())
        html += QStringLiteral("<p class=\"summary\">") % set.summary.toHtmlEscaped() % QStringLiteral("</p>");
    html += QStringLiteral("</div>");

    for (const PrintGroup& g : set.groups) {
        // Chapter and section headings are keep blocks so they move with the block they open. The
        // section title is inserted as markup, while the chapter name is escaped.
        if (!g.chapter.isEmpty())
            html +=
                QStringLiteral("<div class=\"chapter keep\">") % g.chapter.toHtmlEscaped() % QStringLiteral("</div>");
        if (!g.sectionTitle.isEmpty())
            html += QStringLiteral("<div class=\"section keep\">") % g.sectionTitle % QStringLiteral("</div>");
        // Each question is a block of its own, kept whole on a page; a stem goes with its first question.
        for (qsizetype i = 0; i < g.questions.size(); ++i) {
            html += QStringLiteral("<div class=\"group\">");
            // Only the first question's group carries the shared stem, so the stem is always
            // printed on the same page as that question.
            if (i == 0 && !g.stem.isEmpty())
                html += QStringLiteral("<div class=\"stem\">") % g.stem % QStringLiteral("</div>");
            appendQuestion(html, g.questions[i], placement);
            html += QStringLiteral("</div>");
        }
    }

    // The answer key is added only when answers go at the end and the set is not empty. It repeats
    // the chapter headings, but not the section titles or stems.
    if (placement == AnswerPlacement::AtEnd && !set.isEmpty()) {
        html += QStringLiteral("<div class=\"key-title keep\">参考答案</div>");
        for (const PrintGroup& g : set.groups) {
            if (!g.chapter.isEmpty())
                html += QStringLiteral("<div class=\"chapter keep\">") % g.chapter.toHtmlEscaped() %
                        QStringLiteral("</div>");
            for (const PrintQuestion& q : g.questions) {
                // Each key entry is its own block carrying the question number, since it prints
                // apart from its question.
                html += QStringLiteral("<div class=\"key\">");
                appendAnswer(html, q, true);
                html += QStringLiteral("</div>");
            }
        }
    }

    // The running head shows the product title, the set name (cut off with an ellipsis when too
    // long), and the date in yyyy-MM-dd form. The script copies it into every page it creates.
    const QString head = QStringLiteral("<div class=\"head\"><span>") % heading.productTitle.toHtmlEscaped() %
                         QStringLiteral("</span><span class=\"set\">") % set.name.toHtmlEscaped() %
                         QStringLiteral("</span><span>") % date % QStringLiteral("</span></div>");
    // This closes #flow, then defines HEAD, READY and PROGRESS as script variables before the
    // layout code runs. The host can then recognise the title changes: PROGRESS followed by
    // placed/total blocks while working, and READY followed by the page count when done.
    html += QStringLiteral("</div>") % QLatin1String(kLayoutScriptOpen) % QStringLiteral("var HEAD=") % jsString(head) %
            QStringLiteral(";var READY=") % jsString(QString::fromLatin1(kPrintReadyTitle)) %
            QStringLiteral(";var PROGRESS=") % jsString(QString::fromLatin1(kPrintProgressTitle)) %
            QStringLiteral(";") % QString::fromUtf8(kScript) % QStringLiteral("</script></body></html>");
    return html;
}

}  // namespace examora::print
