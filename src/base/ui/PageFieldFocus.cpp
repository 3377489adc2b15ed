/*
 * Tracks whether the focus inside a page view is on an editable field. An application-wide event
 * filter catches each mouse release and each Tab or Backtab key release aimed at the view or one
 * of its children, then asks the page by script. The reply arrives later and sets a cached flag.
 * editing() answers from that flag, or from the view's focus proxy while the reply is still
 * pending. Replacing the page clears the flag.
 */
#include "PageFieldFocus.h"

#include "browser/ui/PageView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace examora::ui {

namespace {

// True for a text area, a select list, editable content, or any input except the radio, checkbox,
// button and submit types.
const QString kFieldFocusedScript = QStringLiteral(
    "(function(){var e=document.activeElement;if(!e)return false;var t=e.tagName;"
    "if(t=='TEXTAREA'||t=='SELECT'||e.isContentEditable)return true;"
    "if(t=='INPUT'){var k=(e.type||'').toLowerCase();return ['radio','checkbox','button','submit'].indexOf(k)<0;}"
    "return false;})()");

}  // namespace

PageFieldFocus::PageFieldFocus(browser::PageView* view) : QObject(view), m_view(view) {
    qApp->installEventFilter(this);
    connect(view, &browser::PageView::pageReplaced, this, [this] { m_editing = false; });
}

PageFieldFocus::~PageFieldFocus() {
    if (qApp) qApp->removeEventFilter(this);
}

bool PageFieldFocus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool click = type == QEvent::MouseButtonRelease;
    const bool tab = type == QEvent::KeyRelease && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab ||
                                                    static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backtab);
    // Always false, so the filter only watches and the click or key still reaches its target.
    if ((!click && !tab) || !m_view || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target == m_view || m_view->isAncestorOf(target)) ask();
    return false;
}

bool PageFieldFocus::editing() const {
    if (m_editing) return true;
    // The page may answer the question of the last click after the first keys: the click and the question travel
    // to it separately.
    const QWidget* input = m_view ? m_view->focusProxy() : nullptr;
    return input && input->testAttribute(Qt::WA_InputMethodEnabled);
}

void PageFieldFocus::ask() {
    const QPointer<PageFieldFocus> self(this);
    m_view->runPageScript(kFieldFocusedScript, [self](const QVariant& v) {
        // The guard drops a reply that arrives after this object is gone; otherwise the last reply
        // to arrive sets the flag.
        if (self) self->m_editing = v.toBool();
    });
}

}  // namespace examora::ui
