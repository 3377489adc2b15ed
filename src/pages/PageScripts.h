#pragma once

#include <QString>

namespace examora::pages {

// Scripts the windows run inside a loaded page (RunPageScript).

// The answer sheet's jump to question n (the page scrolls to the box with id point_n).
inline QString jumpToQuestionScript(const QString& n) {
    return QStringLiteral("function showpoint(){document.location.href = '#point_") % n %
           QStringLiteral("';}showpoint();");
}

// Shows every answer block that is hidden: clicks each show-answer button that still reads "显示答案".
inline QString showAllAnswersScript() {
    return QStringLiteral(
        "function showallanswer(){var inputs=document.getElementsByTagName(\"input\");"
        "for(var "
        "i=0;i<inputs.length;i++){if(inputs[i].type==\"button\"&&inputs[i].value=='显示答案'){inputs[i].click();}}}"
        "showallanswer();");
}

}  // namespace examora::pages
