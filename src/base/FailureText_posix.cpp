/*
 * On POSIX the engine reports an errno: read it as one.
 */
#include "FailureText.h"

namespace examora::base {

FailureCause causeOfSystemError(int code) { return causeOfErrno(code); }

}  // namespace examora::base
