/*
 * Builds the notes dialog: a sunken panel holding a page view for the question, a plain-text
 * editor for the note, and two picture buttons. Construction touches no data; the question page
 * and the stored note are read on the first show only. Saving passes the window's whole context
 * and the typed text to records::saveNote through its own RecordStore and shows the message that
 * call returns, leaving the window open, while cancel simply closes it.
 */
#include "NotesWindow.h"

#include "DialogParts.h"
#include "base/AppFolder.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "base/ui/PictureButton.h"
#include "base/ui/WindowChrome.h"
#include "base/ui/ZoomMemory.h"
#include "browser/ui/PageView.h"
#include "records/RecordsLogging.h"
#include "store/DataModule.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace examora::ui {

NotesWindow::NotesWindow(DataModule& data, const records::NoteContext& context, QWidget* parent)
    : QDialog(parent), m_data(data), m_store(data.db()), m_context(context) {
    setObjectName(QStringLiteral("TFrm_Notes"));
    setWindowTitle(QStringLiteral("笔记"));
    setFixedSize(997, 514);
    setDialogBackground(this, QStringLiteral("notes_bg.png"));

    auto* questionPanel = new QFrame(this);
    questionPanel->setObjectName(QStringLiteral("Panel1"));
    questionPanel->setGeometry(8, 8, 980, 287);
    questionPanel->setFrameShape(QFrame::Panel);
    questionPanel->setFrameShadow(QFrame::Sunken);
    auto* inPanel = new QVBoxLayout(questionPanel);
    inPanel->setContentsMargins(1, 1, 1, 1);
    m_questionView = new browser::PageView(questionPanel);
    m_questionView->setObjectName(QStringLiteral("WebBrowser1"));
    rememberZoom(m_questionView, QStringLiteral("notes"));
    m_questionView->setCursor(Qt::PointingHandCursor);
    inPanel->addWidget(m_questionView);

    m_noteEdit = new QPlainTextEdit(this);
    m_noteEdit->setObjectName(QStringLiteral("Memo1"));
    m_noteEdit->setGeometry(8, 301, 979, 165);
    m_noteEdit->setFrameShape(QFrame::NoFrame);
    m_noteEdit->setStyleSheet(QStringLiteral("QPlainTextEdit{background:white; color:#1c2b3a; font-size:14px;}"));
    m_noteEdit->setPlaceholderText(QStringLiteral("在此输入笔记"));

    auto* ok = dialogButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("dlg_ok"), {409, 473, 98, 33});
    auto* cancel = dialogButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("dlg_cancel"), {521, 472, 99, 34});
    connect(ok, &PictureButton::clicked, this, &NotesWindow::saveNote);
    connect(cancel, &PictureButton::clicked, this, &NotesWindow::cancel);
    centreOnScreen(this);
}

// WA_DeleteOnClose makes closing free the window, so nothing may touch it once exec returns; the
// QPointer reads null after that instead of dangling.
void NotesWindow::openModal(DataModule& data, const records::NoteContext& context, QWidget* parent) {
    QPointer<NotesWindow> window = new NotesWindow(data, context, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

void NotesWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent also fires when the dialog is shown again, for example after a restore; the flag
    // keeps a later show from reloading the note over text already typed.
    if (m_shownOnce) return;
    m_shownOnce = true;
    loadQuestionAndNote();
}

void NotesWindow::loadQuestionAndNote() {
    // The page and the note are loaded inside one guarded call, so a failure in either one ends
    // the whole load at that point.
    guarded(lcRecords(), this, [&] {
        // A question the window has no statement for (a subjective or matching chapter) shows an empty page.
        m_questionView->loadQuestionPage(base::appFolder(),
                                         records::notePageText(m_data.db(), m_context.itemId, m_context.itemKind));
        // The note is read by item id alone, while saving passes the whole context, chapter
        // included.
        m_noteEdit->setPlainText(records::loadNoteText(m_store, m_context.itemId));
    });
}

void NotesWindow::saveNote() {
    QString message;
    // The message is shown only when guarded reports that the save ran through; on failure it
    // stays empty and nothing is shown.
    if (guarded(lcRecords(), this, [&] { message = records::saveNote(m_store, m_context, m_noteEdit->toPlainText()); }))
        showInfo(message);
}

void NotesWindow::cancel() { close(); }

}  // namespace examora::ui
