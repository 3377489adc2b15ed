/*
 * On Windows the engine reports GetLastError codes: read them so.
 */
#include "FailureText.h"

namespace examora::base {

FailureCause causeOfSystemError(int code) { return causeOfWindowsError(code); }

}  // namespace examora::base
