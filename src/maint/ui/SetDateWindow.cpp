/*
 * The dialog for choosing and saving the exam date. Each time it is shown, it centres itself on
 * the whole screen and loads the saved date into the picker, or today's date when none is saved.
 * 确定 saves the picked day, emits the new day count, shows a system message and closes. Both
 * database steps run inside guarded with the maint logging category, so a failure there is handled
 * there and does not leave the event handler.
 */
#include "SetDateWindow.h"

#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "base/ui/WindowChrome.h"
#include "maint/Countdown.h"
#include "maint/MaintLogging.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace examora::ui {

SetDateWindow::SetDateWindow(DataModule& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_data(data),
      m_picker(new QDateEdit(this)) {
    setObjectName(QStringLiteral("TFrm_SetDate"));
    setWindowTitle(QStringLiteral("设置考试日期"));
    setFixedSize(389, 63);
    // The same Chinese locale is applied to the dialog, the picker and the calendar, so the popup
    // shows Chinese month and day names.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    setLocale(chinese);

    auto* back = new QLabel(this);
    back->setObjectName(QStringLiteral("Img_Back"));
    back->setGeometry(0, 0, 389, 63);
    back->setScaledContents(true);
    back->lower();
    back->setPixmap(QPixmap(base::appPath(base::appFolder(), QStringLiteral("images/setdate_bg.png"))));

    m_picker->setObjectName(QStringLiteral("Dk_SetDate"));
    m_picker->setLocale(chinese);
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_picker->setGeometry(76, 17, 140, 30);
    // Chosen from the calendar only, never typed.
    if (auto* text = m_picker->findChild<QLineEdit*>()) text->setReadOnly(true);
    // Parented to the picker; setCalendarWidget then uses it as the popup in place of the default
    // calendar.
    auto* calendar = new QCalendarWidget(m_picker);
    calendar->setLocale(chinese);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // The week starts on Monday and week numbers are hidden.
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(true);
    m_picker->setCalendarWidget(calendar);

    const QString buttonStyle =
        QStringLiteral(
            "QPushButton{border-image:url(%1/dlg_btn_1.png) 4; color:#1d3f66; font-size:14px; padding:0;}"
            "QPushButton:hover{border-image:url(%1/dlg_btn_2.png) 4;}"
            "QPushButton:pressed{border-image:url(%1/dlg_btn_3.png) 4; padding-top:2px;}")
            .arg(base::appPath(base::appFolder(), QStringLiteral("images")));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("AeroButton1"));
    ok->setGeometry(228, 16, 72, 32);
    ok->setStyleSheet(buttonStyle);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("AeroButton2"));
    cancel->setGeometry(306, 16, 72, 32);
    cancel->setStyleSheet(buttonStyle);
    // Saving runs inside guarded, so an error from the database call does not escape the click
    // handler.
    connect(ok, &QPushButton::clicked, this, [this] { guarded(lcMaint(), this, [this] { saveDate(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SetDateWindow::showEvent(QShowEvent* event) {
    // Centred over the screen, where the hidden splash stands.
    centreOnScreen(this, ScreenArea::WholeScreen);
    // The stored date is reloaded on every show, so a cancelled change is dropped and the next
    // opening shows the saved day again.
    guarded(lcMaint(), this, [this] { showSavedDate(); });
    QDialog::showEvent(event);
}

void SetDateWindow::showSavedDate() {
    const auto saved = maint::loadExamDate(m_data.db());
    // A missing row and an unparsable stored value both fall back to today from appNow.
    m_picker->setDate(saved ? saved->date() : base::appNow().date());
}

void SetDateWindow::saveDate() {
    const QDate day = m_picker->date();
    maint::saveExamDate(m_data.db(), day);
    // The count is measured from midnight of the picked day: at 15:00 with tomorrow picked it is 9
    // hours, so 0 days; two days ahead it is 33 hours, so 1.
    emit examDateSaved(maint::countdown(day.startOfDay(), base::appNow()));
    showSystemMessage(this, QStringLiteral("考试时间设定成功！！！"), QApplication::applicationName());
    accept();
}

}  // namespace examora::ui
