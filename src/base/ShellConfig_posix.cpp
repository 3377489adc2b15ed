// The program's settings that differ elsewhere.

#include "ShellConfig.h"

namespace examora::base {

QString updaterFileName() { return QStringLiteral("app_upd"); }

}  // namespace examora::base
