#pragma once

#include <QString>

namespace examora::base {

// The program folder with its trailing separator: the one the main window was opened on (appValues().appFolder;
// tests set their own), else the executable's folder. Every file the program uses lies in it or below it, whatever
// the working directory.
QString appFolder();

// Joins a path below the application folder, accepting either separator in the relative part.
QString appPath(const QString& folder, const QString& relative);

}  // namespace examora::base
