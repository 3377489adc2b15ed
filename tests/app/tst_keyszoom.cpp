// The keyboard of the exam and practice windows and the zoom of the page views, driven through real key and wheel
// events on the page engine's own widget, as a candidate's keyboard reaches it.

#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "app/ui/Startup.h"
#include "base/ui/MessageBox.h"
#include "base/ui/ZoomMemory.h"
#include "browser/ui/PageView.h"
#include "exam/ExamTexts.h"
#include "exam/SectionGate.h"
#include "exam/ui/CandidateCard.h"
#include "exam/ui/ExamWindow.h"
#include "exam/ui/ScoreWindow.h"
#include "pages/PageContract.h"
#include "practice/ui/PracticeWindow.h"
#include "store/DataModule.h"

#include <QWheelEvent>

using namespace examora;
using namespace examora::exam;
using namespace examora::ui;
using Mark = practice::PracticeSheetState::Mark;

namespace {

// Where keys land: the engine's widget inside the view once it has one.
QWidget* keyTarget(browser::PageView* view) { return view->focusProxy() ? view->focusProxy() : view; }

void press(browser::PageView* view, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(keyTarget(view), key, mods);
}

void wheel(browser::PageView* view, int delta, Qt::KeyboardModifiers mods) {
    QWidget* target = keyTarget(view);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(target, &e);
}

QString examColumn(Database& db, const char* column, int position) {
    return db
        .scalar(QStringLiteral("select %1 from ICOM_Person_Machine where level_type<>3 and level_type<>7 and "
                               "LSID=%2")
                    .arg(QString::fromLatin1(column))
                    .arg(position))
        .toString();
}

bool showsQuestion(ExamWindow* w, int position) {
    return !w->view()->isLoadingPage() &&
           w->view()->pageBytes().contains(QStringLiteral("id=problem_%1>").arg(position).toLatin1());
}

double evalNumber(browser::PageView* view, const QString& script) {
    return view->evaluate(script).value_or(QVariant(-1)).toDouble();
}

// The question box at the top of a practice page (its number), -1 when none.
int topQuestion(browser::PageView* view) {
    return static_cast<int>(evalNumber(
        view, QStringLiteral(
                  "(function(){var b=document.querySelectorAll('[id^=\"point_\"]');for(var i=0;i<b.length;i++)"
                  "if(b[i].getBoundingClientRect().bottom>1)return parseInt(b[i].id.substring(6));return -1;})()")));
}

}  // namespace

// One program for the suite, as a candidate goes from the exam to practice and back.
class TestKeysZoom : public test::GuiTestCase {
    Q_OBJECT
public:
    TestKeysZoom() : GuiTestCase(test::Opens::Program, test::Pictures::All, test::Lifetime::Suite) {}

private slots:
    void init();
    void cleanup();

    void examKeys_optionsMovesAndSubmit();
    void practiceKeys_moveAnswerAndShowAnswer();
    void practiceKeys_typingInTextBox_reachesTheBox();
    void zoom_keysAndWheel_keptPerKindAcrossRuns();

private:
    ExamWindow* startExam(TitleLevel title);
    PracticeWindow* openPractice(std::int64_t treeId, int itemKind = 1);

    QList<QPointer<PracticeWindow>> m_practice;
};

void TestKeysZoom::init() {
    startWindowTest();
    QFile::remove(zoomSettingsPath());
}

void TestKeysZoom::cleanup() {
    auto* card = qobject_cast<CandidateCard*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineType")));
    if (card && card->examWindow()) {
        QPointer<ExamWindow> w = card->examWindow();
        w->close();
        QTRY_VERIFY(!w);
    }
    if (QWidget* score = m_startup->window(QStringLiteral("TFrm_Knowledge"))) score->hide();
    for (const QPointer<PracticeWindow>& w : m_practice) delete w.data();
    m_practice.clear();
    endWindowTest();
}

ExamWindow* TestKeysZoom::startExam(TitleLevel title) {
    auto* card = qobject_cast<CandidateCard*>(m_startup->window(QStringLiteral("TFrm_PeopleMachineType")));
    card->setTitleLevel(title);
    m_hooks.answer = kAnswerCancel;  // a paper left by an earlier case is not continued
    card->startExam();
    m_hooks.answer = kAnswerOk;
    ExamWindow* w = card->examWindow();
    if (!w || !w->view()->waitForLoaded()) return nullptr;
    w->activateWindow();
    m_hooks.messages.clear();
    return w;
}

PracticeWindow* TestKeysZoom::openPractice(std::int64_t treeId, int itemKind) {
    DataModule& data = m_startup->data();
    practice::PracticeChapter chapter;
    chapter.treeId = treeId;
    chapter.levelType = itemKind;
    chapter.problemCount = data.chapterQuestionCount(treeId, itemKind);
    chapter.title = QStringLiteral("keys");
    auto* w = new PracticeWindow(data, chapter);
    m_practice << w;
    w->show();
    if (!QTest::qWaitForWindowExposed(w) || !w->pageView()->waitForLoaded()) return nullptr;
    return w;
}

void TestKeysZoom::examKeys_optionsMovesAndSubmit() {
    QPointer<ExamWindow> w = startExam(TitleLevel::FullSenior);
    QVERIFY(w);
    Database& db = m_startup->data().db();

    // Multiple choice: A and 3 tick A and C, A again unticks it; each is stored as a click is.
    press(w->view(), Qt::Key_A);
    QTRY_COMPARE_WITH_TIMEOUT(examColumn(db, "USER_ANSWER", 1), QStringLiteral("A"), 15000);
    press(w->view(), Qt::Key_3);
    QTRY_COMPARE_WITH_TIMEOUT(examColumn(db, "USER_ANSWER", 1), QStringLiteral("AC"), 15000);
    press(w->view(), Qt::Key_A);
    QTRY_COMPARE_WITH_TIMEOUT(examColumn(db, "USER_ANSWER", 1), QStringLiteral("C"), 15000);
    QVERIFY(examColumn(db, "IF_TRUE", 1).toInt() != 0);

    // Left at the first question is the disabled previous button: nothing. Right and Left move.
    press(w->view(), Qt::Key_Left);
    QCOMPARE(w->currentPosition(), 1);
    press(w->view(), Qt::Key_Right);
    QTRY_VERIFY(showsQuestion(w, 2));
    QCOMPARE(w->currentPosition(), 2);
    press(w->view(), Qt::Key_Left);
    QTRY_VERIFY(showsQuestion(w, 1));

    // The section rules hold for the keys: leaving section 1 with a question unanswered is refused; with every
    // question answered the move brings up the next section's prompt.
    w->jumpToQuestion(25);
    QTRY_VERIFY(showsQuestion(w, 25));
    m_hooks.messages.clear();
    press(w->view(), Qt::Key_Right);
    QCOMPARE(m_hooks.messageTexts(), QStringList{refusalMessage()});
    QCOMPARE(w->currentPosition(), 25);
    db.exec(QStringLiteral("update ICOM_Person_Machine set IF_TRUE=2, USER_ANSWER='A' where LEVEL_TYPE=2"));
    m_hooks.messages.clear();
    press(w->view(), Qt::Key_Right);
    QTRY_VERIFY(showsQuestion(w, 26));
    QCOMPARE(m_hooks.messageTexts(), QStringList{promptText(SectionPrompt::CaseAnalysis)});

    // Keys without their window's meaning change nothing. Ctrl+Enter asks first in the program's own box: Cancel
    // leaves the paper as it is, OK submits as the button does.
    press(w->view(), Qt::Key_F);
    QCOMPARE(w->currentPosition(), 26);
    auto* score = qobject_cast<ScoreWindow*>(m_startup->window(QStringLiteral("TFrm_Knowledge")));
    m_hooks.messages.clear();
    m_hooks.answer = kAnswerCancel;
    press(w->view(), Qt::Key_Return, Qt::ControlModifier);
    m_hooks.answer = kAnswerOk;
    QCOMPARE(m_hooks.messages.size(), 1);
    QCOMPARE(m_hooks.messages.first().first, MessageKind::OkCancel);
    QCOMPARE(m_hooks.messages.first().second, QStringLiteral("确定要交卷吗？"));
    QTest::qWait(100);
    QVERIFY(!score->isVisible());
    QVERIFY(!w->session().submitted());
    m_hooks.messages.clear();
    press(w->view(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(m_hooks.messageTexts(), QStringList{QStringLiteral("确定要交卷吗？")});
    QTRY_VERIFY(score->isVisible());
    QVERIFY(w->session().submitted());
}

void TestKeysZoom::practiceKeys_moveAnswerAndShowAnswer() {
    Database& db = m_startup->data().db();
    const std::int64_t tree =
        db.scalar(QStringLiteral("select TREE_ID from ICOM_RADIO_LEVEL_TABLE group by TREE_ID order by count(*) desc "
                                 "limit 1"))
            .toLongLong();
    QPointer<PracticeWindow> w = openPractice(tree);
    QVERIFY(w);
    browser::PageView* view = w->pageView();
    // A short view, so that every question can reach its top.
    view->page()->runJavaScript(QStringLiteral("document.body.style.paddingBottom='3000px';"));
    QTRY_COMPARE(topQuestion(view), 1);

    press(view, Qt::Key_Down);
    QTRY_COMPARE(topQuestion(view), 2);
    press(view, Qt::Key_J);
    QTRY_COMPARE(topQuestion(view), 3);
    press(view, Qt::Key_K);
    QTRY_COMPARE(topQuestion(view), 2);
    press(view, Qt::Key_Up);
    QTRY_COMPARE(topQuestion(view), 1);
    press(view, Qt::Key_Up);  // already at the first question
    QTest::qWait(200);
    QCOMPARE(topQuestion(view), 1);
    press(view, Qt::Key_Down);
    QTRY_COMPARE(topQuestion(view), 2);

    // B answers question 2 as a click on its option B does: judged by the page, the sheet button coloured.
    const std::int64_t item =
        db.scalar(QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=? and LEVEL_CODE=2"), tree)
            .toLongLong();
    const bool bRight = db.scalar(QStringLiteral("select IF_RIGHT from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID=? and "
                                                 "QUESTION_CODE='B'"),
                                  item)
                            .toInt() == 1;
    press(view, Qt::Key_B);
    QTRY_COMPARE(w->sheetButton(2)->mark(), bRight ? Mark::Right : Mark::Wrong);
    QCOMPARE(w->sheetButton(1)->mark(), Mark::NotAnswered);
    QCOMPARE(view->elementValue(pages::verdictId(item)).value_or(QString()),
             bRight ? QStringLiteral("right") : QStringLiteral("error"));

    // Space shows the answer of question 2, and hides it again.
    const QString shown = QStringLiteral("getComputedStyle(document.getElementById('%1%2')).display")
                              .arg(pages::kAnswerBlockPrefix)
                              .arg(item);
    QCOMPARE(view->evaluate(shown).value_or(QVariant()).toString(), QStringLiteral("none"));
    press(view, Qt::Key_Space);
    QTRY_VERIFY(view->evaluate(shown).value_or(QVariant()).toString() != QStringLiteral("none"));
    QCOMPARE(topQuestion(view), 2);
    press(view, Qt::Key_Space);
    QTRY_COMPARE(view->evaluate(shown).value_or(QVariant()).toString(), QStringLiteral("none"));
}

void TestKeysZoom::practiceKeys_typingInTextBox_reachesTheBox() {
    Database& db = m_startup->data().db();
    const std::int64_t tree =
        db.scalar(QStringLiteral("select TREE_ID from ICOM_MAIN_LEVEL_TABLE limit 1")).toLongLong();
    QVERIFY(tree > 0);
    QPointer<PracticeWindow> w = openPractice(tree, 6);
    QVERIFY(w);
    browser::PageView* view = w->pageView();
    const QVariantList r =
        view->evaluate(QStringLiteral("(function(){var r=document.querySelector('textarea')"
                                      ".getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()"))
            .value_or(QVariant())
            .toList();
    QCOMPARE(r.size(), 4);
    // The page's own pixels, scaled by the zoom the view holds, are the view's.
    const double zoom = view->page()->zoomFactor();
    const QRect box =
        QRectF(r[0].toDouble() * zoom, r[1].toDouble() * zoom, r[2].toDouble() * zoom, r[3].toDouble() * zoom).toRect();
    QVERIFY(box.isValid());
    // The candidate clicks into the answer box and types: letters, J and Space are text there.
    QTest::mouseClick(keyTarget(view), Qt::LeftButton, {}, box.center());
    QTRY_COMPARE(view->evaluate(QStringLiteral("document.activeElement.tagName")).value_or(QVariant()).toString(),
                 QStringLiteral("TEXTAREA"));
    QTest::qWait(200);
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_J, Qt::Key_B}) press(view, key);
    QTRY_COMPARE(
        view->evaluate(QStringLiteral("document.querySelector('textarea').value")).value_or(QVariant()).toString(),
        QStringLiteral("a jb"));
}

void TestKeysZoom::zoom_keysAndWheel_keptPerKindAcrossRuns() {
    Database& db = m_startup->data().db();
    const std::int64_t tree =
        db.scalar(QStringLiteral("select TREE_ID from ICOM_RADIO_LEVEL_TABLE limit 1")).toLongLong();
    QPointer<PracticeWindow> w = openPractice(tree);
    QVERIFY(w);
    browser::PageView* view = w->pageView();
    const QRect geometry = view->geometry();
    const QSize windowSize = w->size();
    const double width100 = evalNumber(view, QStringLiteral("window.innerWidth"));
    QCOMPARE(view->zoom(), 1.0);

    press(view, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 1.1);
    wheel(view, 120, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 1.25);
    // The page reflows into fewer CSS pixels; the window and the view keep their size.
    QTRY_VERIFY(evalNumber(view, QStringLiteral("window.innerWidth")) < width100 * 0.9);
    QCOMPARE(view->geometry(), geometry);
    QCOMPARE(w->size(), windowSize);
    // A wheel without Ctrl scrolls, it does not zoom.
    wheel(view, -120, Qt::NoModifier);
    QCOMPARE(view->zoom(), 1.25);
    press(view, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 1.1);
    press(view, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 1.0);
    wheel(view, -120, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 0.9);
    press(view, Qt::Key_Plus, Qt::ControlModifier);
    press(view, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 1.1);
    delete w;

    // The next practice window (and a later run, which reads the same file) starts at that level; the exam
    // window keeps its own.
    QCOMPARE(storedZoom(QStringLiteral("practice")), 1.1);
    w = openPractice(tree);
    QVERIFY(w);
    QCOMPARE(w->pageView()->zoom(), 1.1);
    QTRY_COMPARE(w->pageView()->page()->zoomFactor(), 1.1);
    delete w;
    QPointer<ExamWindow> exam = startExam(TitleLevel::DeputySenior);
    QVERIFY(exam);
    QCOMPARE(exam->view()->zoom(), 1.0);
    press(exam->view(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(exam->view()->zoom(), 0.9);
    // A new page in the same view keeps the level.
    exam->nextQuestion();
    QTRY_VERIFY(showsQuestion(exam, 2));
    QTRY_COMPARE(exam->view()->page()->zoomFactor(), 0.9);
    QCOMPARE(storedZoom(QStringLiteral("exam")), 0.9);
    QCOMPARE(storedZoom(QStringLiteral("practice")), 1.1);
}

EXAMORA_GUI_TEST_MAIN(TestKeysZoom)
#include "tst_keyszoom.moc"
