#pragma once

#include <QObject>
#include <QPointer>

namespace examora::browser {
class PageView;
}

namespace examora::ui {

// Whether the candidate is typing in a field of the page (a text box of a subjective question, a list of a
// matching question): the window's own keys must then reach the field. The page is asked after every click and
// Tab in the view; a text field is also known from the engine's own widget, which takes text input as soon as the
// field has the focus, before the page's answer may have come back.
class PageFieldFocus final : public QObject {
    Q_OBJECT
public:
    explicit PageFieldFocus(browser::PageView* view);
    ~PageFieldFocus() override;

    bool editing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ask();

    QPointer<browser::PageView> m_view;
    bool m_editing = false;
};

}  // namespace examora::ui
