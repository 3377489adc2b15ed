// The program's settings that differ on Windows.

#include "ShellConfig.h"

namespace examora::base {

QString updaterFileName() { return QStringLiteral("app_upd.exe"); }

}  // namespace examora::base
