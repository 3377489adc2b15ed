/*
 * Produces JavaScript snippets for the keyboard to run in a page. Each snippet is an immediately
 * invoked function that returns true when it acted and false otherwise. The practice scripts
 * insert kTopBox first, which defines boxes and top inside the function, so they all agree on
 * which question is current.
 */
#include "KeyScripts.h"

#include "PageContract.h"

namespace examora::pages {

namespace {

// The question boxes in page order and the index of the one at the top of the view.
const char* kTopBox =
    "var boxes=Array.prototype.slice.call(document.querySelectorAll('[id^=\"point_\"]'));"
    "var top=-1;for(var i=0;i<boxes.length;i++){if(boxes[i].getBoundingClientRect().bottom>1){top=i;break;}}";

}  // namespace

QString clickExamOptionScript(int position, QChar letter) {
    // Only the inputs named answer_<position> are searched; each value is upper-cased before it is
    // compared with the letter that jsString quotes, so a lower-case value also matches.
    return QStringLiteral(
               "(function(){var ins=document.getElementsByName('answer_%1');"
               "for(var i=0;i<ins.length;i++)if(ins[i].value.toUpperCase()==%2){ins[i].click();return true;}"
               "return false;})()")
        .arg(position)
        .arg(jsString(QString(letter)));
}

QString stepQuestionScript(int step) {
    // Stepping back while the top box is cut by the view's top keeps to on that box, so its top
    // comes into view instead of skipping it. A target outside the box list returns false. The
    // scroll adds the box's viewport top to scrollY, which puts that box's top edge at the top of
    // the view.
    return QStringLiteral(
               "(function(){%1"
               "if(top<0)return false;var step=%2;var to=top+step;"
               "if(step<0&&boxes[top].getBoundingClientRect().top<-1)to=top;"
               "if(to<0||to>=boxes.length)return false;"
               "window.scrollTo(0,window.scrollY+boxes[to].getBoundingClientRect().top);return true;})()")
        .arg(QString::fromLatin1(kTopBox))
        .arg(step);
}

QString clickTopOptionScript(QChar letter) {
    // Only inputs inside the top box whose names start with answer_ are searched, and the first
    // matching one is clicked.
    return QStringLiteral(
               "(function(){%1"
               "if(top<0)return false;var ins=boxes[top].querySelectorAll('input[name^=\"answer_\"]');"
               "for(var i=0;i<ins.length;i++)if(ins[i].value.toUpperCase()==%2){ins[i].click();return true;}"
               "return false;})()")
        .arg(QString::fromLatin1(kTopBox))
        .arg(jsString(QString(letter)));
}

QString toggleTopAnswerScript() {
    // Clicks the first element in the top box whose id starts with the show-answer prefix, and
    // returns false when there is no such element.
    return QStringLiteral(
               "(function(){%1"
               "if(top<0)return false;var b=boxes[top].querySelector('[id^=\"%2\"]');"
               "if(!b)return false;b.click();return true;})()")
        .arg(QString::fromLatin1(kTopBox), kShowAnswerButtonPrefix);
}

}  // namespace examora::pages
