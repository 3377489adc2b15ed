/*
 * Builds the element ids and JavaScript snippets the windows use to read, change and watch a
 * loaded question page. readValue, readValues, setValue and restoreAnswers quote their texts
 * through jsString. The read scripts return null for a missing element, and the write scripts skip
 * one. The two listener scripts, run after load, turn a judged pick or click into a navigation to
 * a command URL, which reaches the window as a page command.
 */
#include "PageContract.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace examora::pages {

// Item 42 gives scbt_42, notes_42 and result_42, the names the renderers write into the page.
QString collectButtonId(std::int64_t itemId) { return kCollectButtonPrefix + QString::number(itemId); }
QString notesButtonId(std::int64_t itemId) { return kNotesButtonPrefix + QString::number(itemId); }
QString verdictId(std::int64_t itemId) { return kVerdictPrefix + QString::number(itemId); }
QString examAnswerId(const QString& answerPosition) { return QStringLiteral("useranswer_") + answerPosition; }

QString jsString(const QString& text) {
    // A one-element JSON array lets the JSON writer do the escaping. The text a"b becomes
    // ["a\"b"], and dropping the first and last characters leaves "a\"b", a quoted literal.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString jumpToQuestionScript(const QString& number) {
    return QStringLiteral("function showpoint(){document.location.href = '#point_") % number %
           QStringLiteral("';}showpoint();");
}

QString showAllAnswersScript() {
    // A click runs the page's showAnswer, which flips the caption and shows the block. A second
    // run finds the flipped captions and clicks nothing.
    return QStringLiteral(
               "function showallanswer(){var inputs=document.getElementsByTagName(\"input\");"
               "for(var i=0;i<inputs.length;i++){if(inputs[i].type==\"button\"&&inputs[i].value=='") %
           kShowAnswerCaption % QStringLiteral("'){inputs[i].click();}}}showallanswer();");
}

QString readValueScript(const QString& elementId) {
    return QStringLiteral("(function(){var e=document.getElementById(") % jsString(elementId) %
           QStringLiteral(");return e===null?null:e.getAttribute(\"value\");})()");
}

QString readValuesScript(const QStringList& elementIds) {
    QStringList reads;
    reads.reserve(elementIds.size());
    // Each id becomes one call of the helper v: ids a and b give [v("a"),v("b")], and an empty
    // list gives [].
    for (const QString& id : elementIds) reads << QStringLiteral("v(") % jsString(id) % QStringLiteral(")");
    return QStringLiteral(
               "(function(){function v(i){var e=document.getElementById(i);return e===null?null:"
               "e.getAttribute(\"value\");}return [") %
           reads.join(u',') % QStringLiteral("];})()");
}

QString setValueScript(const QString& elementId, const QString& value) {
    return QStringLiteral("(function(){var e=document.getElementById(") % jsString(elementId) %
           QStringLiteral(");if(e!==null)e.setAttribute(\"value\",") % jsString(value) % QStringLiteral(");})()");
}

QString readAnswerScript(std::int64_t itemId) {
    const QString id = QString::number(itemId);
    // A matching select gives its chosen value directly. Otherwise the checked answer_<id> inputs
    // are joined and sorted, so checking C then A reads AC, the order the page's check-box handler
    // judges.
    return QStringLiteral("(function(){var r=document.getElementById(\"result_") % id %
           QStringLiteral(
               "\");var v=r===null?null:r.getAttribute(\"value\");var s=document.getElementById(\"problem_") %
           id %
           QStringLiteral(
               "\");if(s!==null&&s.tagName===\"SELECT\")return [v,s.value];"
               "var o=document.getElementsByName(\"answer_") %
           id %
           QStringLiteral(
               "\");var l=\"\";for(var i=0;i<o.length;i++)if(o[i].checked)l+=o[i].value;"
               "return [v,l.split(\"\").sort().join(\"\")];})()");
}

// The window flag makes a second run return at once. Only selects with an onchange attribute and
// an id starting problem_ count. substring(8) drops those eight characters, so problem_315
// navigates to bsel315/.
QString matchingAnswerListenerScript() {
    // Listening on the document in the capture phase hears every pick, also one that does not bubble. The command
    // reaches the window only after the event is over, so the select's own handler has written the verdict by then.
    return QStringLiteral(
               "(function(){if(window.__examoraPicks)return;window.__examoraPicks=true;"
               "document.addEventListener(\"change\",function(e){var t=e.target;"
               "if(!t||t.tagName!==\"SELECT\"||!t.getAttribute(\"onchange\")||t.id.indexOf(\"problem_\")!==0)return;"
               "if(t.value===\"daan\")return;"
               "location.href=\"http://") %
           kMatchingAnswerCommand % QStringLiteral("\"+t.id.substring(8)+\"/\";},true);})()");
}

// Guarded by its own flag. Only inputs with an onclick attribute and a name starting answer_
// count. substring(7) drops those seven characters, so answer_315 sends rans315/.
QString recordAnswerListenerScript() {
    // Listening on the document in the bubbling phase: the option's own handler has judged the click by then.
    return QStringLiteral(
               "(function(){if(window.__examoraRecordAnswers)return;window.__examoraRecordAnswers=true;"
               "document.addEventListener(\"click\",function(e){var t=e.target;"
               "if(!t||t.tagName!==\"INPUT\"||!t.getAttribute(\"onclick\")||!t.name||t.name.indexOf(\"answer_\")!==0)"
               "return;location.href=\"http://") %
           kRecordAnswerCommand % QStringLiteral("\"+t.name.substring(7)+\"/\";},false);})()");
}

QString restoreAnswersScript(const QVector<RestoredAnswer>& answers) {
    QString list;
    list.reserve(answers.size() * 24);
    // Each answer becomes a row [id, letters, 1 or 0], with the id as a string so it can key the
    // given map and build element ids. Item 9 answered AB right gives ["9","AB",1].
    for (const RestoredAnswer& a : answers) {
        if (!list.isEmpty()) list += u',';
        list += u'[' % jsString(QString::number(a.itemId)) % u',' % jsString(a.letters) % u',' %
                (a.right ? QStringLiteral("1") : QStringLiteral("0")) % u']';
    }
    // Two passes. The first restores each row, checking an option only when its non-empty value
    // occurs in the letters. The second walks the result_ elements in page order and stops at the
    // first question that is judged but not given. It scrolls to that question's enclosing wk box,
    // or to its select when there is none, and returns its id.
    return QStringLiteral("(function(){var a=[") % list %
           QStringLiteral(
               "];var given={};for(var k=0;k<a.length;k++){var id=a[k][0],l=a[k][1];given[id]=true;"
               "var "
               "r=document.getElementById(\"result_\"+id);if(r!==null)r.setAttribute(\"value\",a[k][2]?\"right\":"
               "\"error\");"
               "var s=document.getElementById(\"problem_\"+id);"
               "if(s!==null&&s.tagName===\"SELECT\"){s.value=l;continue;}"
               "var o=document.getElementsByName(\"answer_\"+id);"
               "for(var i=0;i<o.length;i++)o[i].checked=l.indexOf(o[i].value)>=0&&o[i].value!==\"\";}"
               "var rs=document.querySelectorAll(\"[id^=result_]\");"
               "for(var j=0;j<rs.length;j++){var q=rs[j].id.substring(7);if(given[q])continue;"
               "var p=document.getElementById(\"problem_\"+q);"
               "var judged=document.getElementsByName(\"answer_\"+q).length>0||"
               "(p!==null&&p.tagName===\"SELECT\"&&p.getAttribute(\"onchange\"));"
               "if(!judged)continue;var box=p;for(var e=rs[j];e!==null;e=e.parentElement)"
               "if(e.className===\"wk\"){box=e;break;}"
               "if(box!==null){box.scrollIntoView();return q;}}"
               "window.scrollTo(0,0);return null;})()");
}

}  // namespace examora::pages
