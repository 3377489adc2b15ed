/*
 * The error-feedback dialog. It shows the question page, ten category boxes and a text box. On its
 * first show it restores the earlier local report and the pending state. On OK it saves the report
 * locally, waits for any background send of the same report, claims the report and sends it.
 * Success drops the pending entry and failure queues it for the background. A message follows,
 * then the window closes. While busy, buttons, boxes and text are disabled, and close, cancel and
 * Escape are refused.
 */
#include "FeedbackWindow.h"

#include "DialogParts.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "base/ui/WindowChrome.h"
#include "base/ui/ZoomMemory.h"
#include "browser/ui/PageView.h"
#include "records/FeedbackOutbox.h"
#include "records/RecordsLogging.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace examora::ui {

// Index i of kBoxNames, kBoxLabels, m_boxes and FeedbackReport::flags all stand for the same
// category.
const std::array<const char*, records::FeedbackReport::kCategories> FeedbackWindow::kBoxNames = {
    "ck_image_not_show", "ck_not_in_outline",  "ck_not_in_subject",   "ck_old_problem",      "ck_error_word",
    "ck_train_not_stem", "ck_train_not_image", "ck_train_not_answer", "ck_train_error_word", "ck_repeat_problem"};

const std::array<const char*, records::FeedbackReport::kCategories> FeedbackWindow::kBoxLabels = {
    "图片不显示",     "超出考试大纲",   "不属于本科目",   "陈旧过时试题", "题干有错别字",
    "解析与题干不符", "解析图片不显示", "解析与答案不符", "解析有错别字", "重复试题"};

namespace {

// One override for the whole program, set by setServer; while it is empty, server() builds the
// production server on each call.
std::optional<records::FeedbackServer>& serverOverride() {
    static std::optional<records::FeedbackServer> server;
    return server;
}

// The word painted beside a box: a click on it ticks the box, as a caption would.
class BoxWord final : public QWidget {
public:
    BoxWord(QCheckBox* box, QRect where, QWidget* parent) : QWidget(parent), m_box(box) {
        setGeometry(where);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Ticks only on a left release inside the word and only while the box is enabled, so a busy
    // window ignores clicks on the words too.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_box->isEnabled())
            m_box->toggle();
    }

private:
    QCheckBox* m_box;
};

}  // namespace

FeedbackWindow::FeedbackWindow(DataModule& data, std::int64_t levelId, int itemKind, QWidget* parent)
    : QDialog(parent), m_data(data), m_levelId(levelId), m_itemKind(itemKind) {
    setObjectName(QStringLiteral("TFrm_Feedback"));
    setWindowTitle(QStringLiteral("错题反馈"));
    // The size is fixed before setDialogBackground, which takes the background's size from it.
    setFixedSize(997, 514);
    setDialogBackground(this, QStringLiteral("feedback_bg.png"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(9, 8, 978, 285);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* inPanel = new QVBoxLayout(panel);
    inPanel->setContentsMargins(1, 1, 1, 1);
    m_view = new browser::PageView(panel);
    m_view->setObjectName(QStringLiteral("Wb_ErrorProblem"));
    rememberZoom(m_view, QStringLiteral("feedback"));
    inPanel->addWidget(m_view);

    // Two columns of five, 27 pixels apart, where the background paints their words.
    for (int i = 0; i < records::FeedbackReport::kCategories; ++i) {
        // Boxes 0 to 4 go in the left column and 5 to 9 in the right: box 7 lands at x 236, y 328
        // + 27·2 = 382, with its word 20 pixels right and 4 up.
        const int x = i < 5 ? 24 : 236;
        const int y = 328 + 27 * (i % 5);
        auto* box = new QCheckBox(this);
        box->setObjectName(QString::fromLatin1(kBoxNames[i]));
        box->setGeometry(x, y, 16, 16);
        box->setAccessibleName(QString::fromUtf8(kBoxLabels[i]));
        box->setCursor(Qt::PointingHandCursor);
        m_boxes[i] = box;
        new BoxWord(box, QRect(x + 20, y - 4, i < 5 ? 170 : 190, 24), this);
    }

    m_reportText = new QPlainTextEdit(this);
    m_reportText->setObjectName(QStringLiteral("Memo1"));
    m_reportText->setGeometry(472, 327, 510, 133);
    m_reportText->setFrameShape(QFrame::NoFrame);
    m_reportText->setStyleSheet(QStringLiteral("QPlainTextEdit{background:white; color:#1c2b3a; font-size:14px;}"));
    m_reportText->setPlaceholderText(QStringLiteral("请描述题目中的错误"));

    // Below the boxes, left of the buttons: the state of a report still waiting for the server.
    m_pendingState = new QLabel(this);
    m_pendingState->setObjectName(QStringLiteral("lblPendingState"));
    m_pendingState->setGeometry(24, 466, 372, 40);
    m_pendingState->setWordWrap(true);
    m_pendingState->setStyleSheet(QStringLiteral("color:#b4441a; font-size:12px;"));
    m_pendingState->hide();

    m_ok = dialogButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("dlg_ok"), {409, 473, 98, 33});
    m_cancel = dialogButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("dlg_cancel"), {521, 472, 99, 34});
    connect(m_ok, &PictureButton::clicked, this, &FeedbackWindow::submitReport);
    connect(m_cancel, &PictureButton::clicked, this, &FeedbackWindow::cancel);
    centreOnScreen(this);
}

void FeedbackWindow::openModal(DataModule& data, std::int64_t levelId, int itemKind, QWidget* parent) {
    QPointer<FeedbackWindow> window = new FeedbackWindow(data, levelId, itemKind, parent);
    // The window deletes itself once it closes after exec.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

void FeedbackWindow::setServer(std::optional<records::FeedbackServer> server) { serverOverride() = std::move(server); }

records::FeedbackServer FeedbackWindow::server() {
    return serverOverride().value_or(records::productionFeedbackServer());
}

void FeedbackWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The question and the earlier report load only on the first show, so a later show never
    // overwrites what was typed.
    if (m_shownOnce) return;
    m_shownOnce = true;
    loadQuestionAndReport();
}

void FeedbackWindow::loadQuestionAndReport() {
    guarded(lcRecords(), this, [&] {
        m_view->loadQuestionPage(base::appFolder(), records::feedbackQuestionBody(m_data.db(), m_levelId, m_itemKind));
        // The earlier report on this question, when there is exactly one.
        if (const std::optional<records::FeedbackReport> earlier =
                records::loadLocalFeedback(m_data.db(), m_levelId, m_itemKind)) {
            for (int i = 0; i < records::FeedbackReport::kCategories; ++i) m_boxes[i]->setChecked(earlier->flags[i]);
            m_reportText->setPlainText(earlier->content);
        }
        // The state line appears only while a report on this question waits for the server.
        if (const std::optional<records::PendingFeedback> pending =
                records::pendingFeedback(m_data.db(), m_levelId, m_itemKind)) {
            m_pendingState->setText(records::pendingFeedbackText(*pending));
            m_pendingState->show();
        }
    });
}

records::FeedbackReport FeedbackWindow::currentReport() const {
    records::FeedbackReport r;
    r.levelId = m_levelId;
    r.levelType = m_itemKind;
    for (int i = 0; i < records::FeedbackReport::kCategories; ++i) r.flags[i] = m_boxes[i]->isChecked();
    r.content = m_reportText->toPlainText();
    return r;
}

void FeedbackWindow::submitReport() {
    // A second OK while a send is under way does nothing.
    if (m_busy) return;
    const records::FeedbackReport report = currentReport();
    // A local failure reaches the default error report and the window stays, nothing sent.
    if (!guarded(lcRecords(), this, [&] { records::saveLocalFeedback(m_data.db(), report); })) return;

    const records::FeedbackOrigin origin{QStringLiteral("医药高级"), base::appValues().productTitle,
                                         base::appValues().currentChapterTitle};
    // The wait below runs the event loop, during which the window may be deleted; self then turns
    // null and the method returns before touching members.
    const QPointer<FeedbackWindow> self(this);
    setBusy(true);
    // One send per report at a time: a background round sending an earlier version is waited for, so that this
    // version is the one the server keeps.
    QElapsedTimer waited;
    waited.start();
    // The wait is capped at two seconds per timeout second plus two: a 10-second timeout gives
    // 22000 ms, and a timeout of 0 still gives 4000 ms; the check repeats every 50 ms.
    const qint64 longest = 2000LL * std::max(server().timeoutSeconds, 1) + 2000;
    while (records::feedbackSendUnderWay(report.levelId, report.levelType) && waited.elapsed() < longest) {
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
        if (!self) return;
    }
    // If the other send still holds the report when the wait runs out, the claim fails and the
    // report is queued, not sent.
    const bool claimed = records::claimFeedbackSend(report.levelId, report.levelType);
    QString error;
    // The wait keeps the event loop running; the window refuses to close meanwhile.
    const bool sent = claimed && records::sendRemoteFeedbackWithin(server(), report, origin, &error);
    // Released right after the send and before the check on self, so the claim is freed even when
    // the window has gone.
    if (claimed) records::releaseFeedbackSend(report.levelId, report.levelType);
    if (!claimed) error = QStringLiteral("an earlier send of the report is still under way");
    if (!self) return;
    // Busy is cleared first, so the close after the message is not refused.
    setBusy(false);
    // A report that did not get through is sent again in the background until it does.
    guarded(lcRecords(), this, [&] {
        // Without a revision the whole pending row is dropped, whichever version it holds.
        if (sent)
            records::dropPendingFeedback(m_data.db(), report.levelId, report.levelType);
        else
            records::queueFeedback(m_data.db(), report, origin, error);
    });
    showInfo(sent ? records::kFeedbackSentMessage : records::kFeedbackFailedMessage);
    // The window may have gone while the message was up, so self is checked again.
    if (self) close();
}

void FeedbackWindow::cancel() {
    // Cancel does nothing while a send is under way.
    if (!m_busy) close();
}

void FeedbackWindow::setBusy(bool busy) {
    // Repeating the current state returns at once, which keeps the override cursor's set and
    // restore calls paired.
    if (busy == m_busy) return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    for (PictureButton* b : {m_ok, m_cancel}) {
        b->setEnabled(!busy);
        if (busy) {
            // Each dimming effect is a child of its button; setting a null effect when busy ends
            // deletes it.
            auto* dim = new QGraphicsOpacityEffect(b);
            dim->setOpacity(0.45);
            b->setGraphicsEffect(dim);
        } else {
            b->setGraphicsEffect(nullptr);
        }
    }
    for (QCheckBox* box : m_boxes) box->setEnabled(!busy);
    m_reportText->setReadOnly(busy);
    emit busyChanged(busy);
}

void FeedbackWindow::closeEvent(QCloseEvent* event) {
    // A close asked while busy is ignored, so the window stays until the send has ended.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FeedbackWindow::reject() {
    // Escape reaches reject rather than closeEvent, so it is refused here too while busy.
    if (!m_busy) QDialog::reject();
}

}  // namespace examora::ui
