/*
 * Assembles the text of a question page around a rendered body and turns it into the bytes the web
 * engine loads. frameHead joins the document type, a base element for the program folder and a
 * head whose inline functions the page's buttons and inputs call. The exam variant also keeps the
 * chosen letters and has no B_radio_select; the practice variant adds styles. pageBytes runs the
 * chain: pageText joins the pieces, normalizeLineEnds makes every break CR LF, and encodePage
 * writes GB18030 to match kPageMimeType.
 */
#include "PageFrame.h"

#include <QStringConverter>

namespace examora::pages {

namespace {

// The frame is one line: only the question bank's own texts bring line breaks into a page.
const char16_t kDocType[] =
    u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";

const char16_t kHtmlOpen[] = u"<html xmlns=\"http://www.w3.org/1999/xhtml\">";

const char16_t kHeadOpen[] =
    u"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" /><title>无标题文档</title>";

// A button reading the show caption switches to the hide caption and clears the block's display.
// Any other caption hides the block and restores the show caption.
const char16_t kShowAnswer[] =
    u"function showAnswer(object,msg){if(object.value==\"显示答案\"){object.value=\"隐藏答案\";"
    u"document.getElementById(msg).style.display=\"\";}else{object.value=\"显示答案\";"
    u"document.getElementById(msg).style.display=\"none\";}}";

// Only flips the collect button's caption and keeps its id in msg; it records nothing itself.
const char16_t kScbt[] =
    u"var msg;function scbt(object){msg=object.id;if(object.value==\"收藏本题\"){object.value=\"取消收藏\";}"
    u"else{object.value=\"收藏本题\";}}";

// The verdict: strict equality with the letters stored in the answer block, never for an empty choice (so a
// question without a correct option can never be judged right).
const char16_t kJudge[] =
    u"var right=document.getElementById(\"answer_result_\"+id).getAttribute(\"value\");"
    u"document.getElementById(\"result_\"+id).setAttribute(\"value\","
    u"(answer!==undefined&&answer!==\"\"&&answer===right)?\"right\":\"error\");";

// Spliced after kJudge in the exam variant's selection functions, so the chosen letters are also
// kept in useranswer_<id>.
const char16_t kKeepChoice[] = u"document.getElementById(\"useranswer_\"+id).setAttribute(\"value\",answer);";

// Each head declares id and answer and leaves its function open. kJudge, which uses both names,
// follows, and scripts() closes the brace. The id is the second piece split at underscores:
// answer_27 gives 27.
const char16_t kSelectAnswerHead[] =
    u"function selectAnswer(obj){var id=obj.name.split(\"_\")[1];var answer=obj.value;";

// Check boxes send every checked letter, sorted, so click order does not matter: D then B gives
// BD.
const char16_t kSelectCheckboxHead[] =
    u"function selectCheckboxAnswer(obj){var id=obj.name.split(\"_\")[1];"
    u"var items=document.getElementsByName(\"answer_\"+id);var answer=\"\";"
    u"for(var i=0;i<items.length;i++){if(items[i].checked){answer+=items[i].value;}}"
    u"answer=answer.split(\"\").sort().join(\"\");";

const char16_t kBRadioHead[] = u"function B_radio_select(obj){var id=obj.id.split(\"_\")[1];var answer=obj.value;";

const char16_t kStyle[] =
    u"<style>"
    u".button{ width:85px; height:26px; line-height:23px; color:#FFFFFF; background-color:#21AFF3;  border: 1px "
    u"solid #0F99DB; cursor:pointer;}"
    u".button:hover{background-color:#4EBFF5;  border: 1px solid #0F99DB; }"
    u".wk{background-color:#FFFFFF; padding:10px; border: 1px solid #92B4CF; margin-bottom:10px;overflow:hidden; }"
    u".wk:hover{ background-color:#CCE7F5;}"
    u"</style>";

// Each head must be followed by kJudge, the optional keep step and then the closing brace, or the
// script would not parse.
QString scripts(FrameVariant variant) {
    const bool exam = variant == FrameVariant::Exam;
    QString s = QStringLiteral("<script>");
    s += QStringView(kShowAnswer);
    s += QStringView(kScbt);
    s += QStringView(kSelectAnswerHead);
    s += QStringView(kJudge);
    if (exam) s += QStringView(kKeepChoice);
    s += u'}';
    s += QStringView(kSelectCheckboxHead);
    s += QStringView(kJudge);
    if (exam) s += QStringView(kKeepChoice);
    s += u'}';
    if (!exam) {
        s += QStringView(kBRadioHead);
        s += QStringView(kJudge);
        s += u'}';
    }
    s += QStringLiteral("</script>");
    return s;
}

}  // namespace

QString baseFolderUrl(const QString& programFolder) {
    // The characters that would end the path (a fragment, a query), be read as an escape or a reference, or close
    // the attribute are written as QUrl::fromLocalFile writes them; the rest as the system spells it.
    QString folder;
    folder.reserve(programFolder.size());
    for (QChar c : programFolder) {
        switch (c.unicode()) {
            case '%':
                folder += QStringLiteral("%25");
                break;
            case '#':
                folder += QStringLiteral("%23");
                break;
            case '?':
                folder += QStringLiteral("%3F");
                break;
            case '"':
                folder += QStringLiteral("%22");
                break;
            case '&':
                folder += QStringLiteral("%26");
                break;
            default:
                folder += c;
        }
    }
    if (folder.startsWith(u'/')) return QStringLiteral("file://") + folder;
    return QStringLiteral("file:///") + folder;
}

QString frameHead(FrameVariant variant, const QString& programFolder) {
    QString head;
    head += QStringView(kDocType);
    head += QStringLiteral("<base href=\"") + baseFolderUrl(programFolder) + QStringLiteral("\">");
    head += QStringView(kHtmlOpen);
    head += QStringView(kHeadOpen);
    head += scripts(variant);
    if (variant == FrameVariant::Practice) head += QStringView(kStyle);
    head += QStringLiteral("</head>");
    return head;
}

QString bodyOpening() {
    // The body handlers stop text selection from starting in the page.
    return QStringLiteral("<html><body  onselectstart=\"return false\" onselect=\"document.selection.empty()\">");
}

QString bodyClosing() { return QStringLiteral("</body></html>"); }

QString pageText(FrameVariant variant, const QString& programFolder, const QString& body) {
    QString page;
    // The 4096 extra characters make room for the frame around the body.
    page.reserve(body.size() + 4096);
    page += frameHead(variant, programFolder);
    page += bodyOpening();
    page += body;
    page += bodyClosing();
    return page;
}

QString normalizeLineEnds(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const qsizetype n = text.size();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') continue;
        // The text before a break is appended as one slice, not character by character.
        out += QStringView(text).mid(lineStart, i - lineStart);
        out += QStringLiteral("\r\n");
        // A CR directly followed by LF is one break: the LF is skipped. "a\r\nb\rc" gives a, a
        // break, b, a break, then c with its final break: a\r\nb\r\nc\r\n.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
        lineStart = i + 1;
    }
    // A last line without its own break still gets one; a text ending in a break gets no extra empty line.
    if (lineStart < n) {
        out += QStringView(text).mid(lineStart);
        out += QStringLiteral("\r\n");
    }
    return out;
}

QByteArray encodePage(const QString& text) {
    // The charset must match kPageMimeType, which the engine decodes with.
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString decodePage(const QByteArray& bytes) {
    // The inverse of encodePage, for reading page bytes back as text.
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

QByteArray pageBytes(FrameVariant variant, const QString& programFolder, const QString& body) {
    // Normalising before encoding puts the CR LF breaks into the bytes themselves.
    return encodePage(normalizeLineEnds(pageText(variant, programFolder, body)));
}

}  // namespace examora::pages
