// A candidate at work in the real exam window, for the crash test of resume: starts a FullSenior paper in the
// application folder given, answers six questions (right and wrong in turn), reporting each stored answer on
// stdout, then reads on until it is killed.
// usage: exam_driver FOLDER

#include "app/ui/Startup.h"
#include "base/AppValues.h"
#include "base/Log.h"
#include "base/ui/MessageBox.h"
#include "browser/ui/PageScheme.h"
#include "browser/ui/PageView.h"
#include "exam/ui/CandidateCard.h"
#include "exam/ui/ExamWindow.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>

#include <cstdio>

using namespace examora;

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void waitMs(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    browser::registerPageScheme();
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    base::Log::setFolder(folder);
    base::appValues().appFolder = folder;
    ui::setMessageHook([](ui::MessageKind, const QString&) { return ui::kAnswerCancel; });
    ui::Startup startup(folder);
    startup.createAll();
    auto* card = qobject_cast<ui::CandidateCard*>(startup.window(QStringLiteral("TFrm_PeopleMachineType")));
    card->setTitleLevel(exam::TitleLevel::FullSenior);
    card->startExam();
    QPointer<ui::ExamWindow> w = card->examWindow();
    if (!w || !w->view()->waitForLoaded()) return 1;
    Database& db = startup.data().db();
    say(QStringLiteral("started %1").arg(QDateTime::currentMSecsSinceEpoch()));
    for (int i = 0; w && i < 6; ++i) {
        const int position = w->currentPosition();
        const QString letters =
            w->view()->elementValue(QStringLiteral("answer_result_%1").arg(position)).value_or(QString());
        // Right: the correct letters; wrong: the first letter that is not correct.
        const bool right = i % 2 == 0;
        w->view()->runPageScript(
            QStringLiteral("(function(){var l='%1',right=%2,wrong=-1;"
                           "var ins=document.getElementsByName('answer_%3');"
                           "for(var i=0;i<ins.length;i++)if(wrong<0&&l.indexOf(ins[i].value)<0)wrong=i;"
                           "for(var i=0;i<ins.length;i++){"
                           "var want=right?l.indexOf(ins[i].value)>=0:i==wrong;"
                           "if(want!=ins[i].checked)ins[i].click();}})()")
                .arg(letters, right ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(position));
        const QString sql = QStringLiteral(
                                "select IF_TRUE from ICOM_Person_Machine where level_type<>3 and "
                                "level_type<>7 and LSID=%1")
                                .arg(position);
        QElapsedTimer t;
        t.start();
        while (w && db.scalar(sql).toInt() != (right ? 1 : 2) && t.elapsed() < 15000) waitMs(20);
        if (!w) break;
        say(QStringLiteral("answer %1 %2 %3")
                .arg(position)
                .arg(db.scalar(sql).toInt())
                .arg(db.scalar(QStringLiteral("select USER_ANSWER from ICOM_Person_Machine where level_type<>3 and "
                                              "level_type<>7 and LSID=%1")
                                   .arg(position))
                         .toString()));
        waitMs(1500);
        if (i < 5) {
            w->nextQuestion();
            w->view()->waitForLoaded();
        }
    }
    // The candidate reads on; only the clock moves until the kill.
    while (w) waitMs(100);
    return 0;
}
