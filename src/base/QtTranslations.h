#pragma once

#include <QString>

namespace examora::base {

// Qt's own texts (file dialogs, standard buttons, "… already exists. Do you want to replace it?") in Chinese.
// The catalogue is shipped in the application folder's translations/; a build without it falls back to Qt's
// own translations folder. Installs it into the application and returns the file loaded, empty when none was
// found (Qt's texts then stay English).
QString installQtTranslations(const QString& appFolder);

// The catalogues the program loads, without folder or extension.
inline constexpr const char* kQtCatalogue = "qtbase_zh_CN";

}  // namespace examora::base
