#include "PageContract.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace examora::pages {

QString collectButtonId(std::int64_t itemId) { return kCollectButtonPrefix + QString::number(itemId); }
QString notesButtonId(std::int64_t itemId) { return kNotesButtonPrefix + QString::number(itemId); }
QString verdictId(std::int64_t itemId) { return kVerdictPrefix + QString::number(itemId); }
QString examAnswerId(const QString& answerPosition) { return QStringLiteral("useranswer_") + answerPosition; }

QString jsString(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString jumpToQuestionScript(const QString& number) {
    return QStringLiteral("function showpoint(){document.location.href = '#point_") % number %
           QStringLiteral("';}showpoint();");
}

QString showAllAnswersScript() {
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
    for (const QString& id : elementIds) reads << QStringLiteral("v(") % jsString(id) % QStringLiteral(")");
    return QStringLiteral("(function(){function v(i){var e=document.getElementById(i);return e===null?null:"
                          "e.getAttribute(\"value\");}return [") %
           reads.join(u',') % QStringLiteral("];})()");
}

QString setValueScript(const QString& elementId, const QString& value) {
    return QStringLiteral("(function(){var e=document.getElementById(") % jsString(elementId) %
           QStringLiteral(");if(e!==null)e.setAttribute(\"value\",") % jsString(value) % QStringLiteral(");})()");
}

}  // namespace examora::pages
