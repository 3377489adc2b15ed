#pragma once

#include <QString>

namespace examora::base {

// The application-wide values the main window keeps for the other windows.
struct AppValues {
    QString appFolder;            // the application folder, with its trailing separator
    QString updateUrl;            // address of the remote release marker
    QString productTitle;         // the product title of the bank's settings row
    QString currentChapterTitle;  // title of the chapter last opened for practice
};

AppValues& appValues();

}  // namespace examora::base

#include <QDateTime>
#include <functional>

namespace examora::base {

// The moment the program takes as "now" for the exam countdown; tests set their own clock (empty restores
// the system clock).
QDateTime appNow();
void setAppClock(std::function<QDateTime()> clock);

}  // namespace examora::base
