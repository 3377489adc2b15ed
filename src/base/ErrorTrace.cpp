/*
 * Turns a caught exception into text for the log: its message, a readable class name and the call
 * site. logCaught writes the one-line summary that failureLogLine builds, at warning level.
 */
#include "ErrorTrace.h"

#include "FailureText.h"
#include "store/DbError.h"

// The C++ runtime's demangler where there is one (GCC, Clang); MSVC's type names are readable as they are.
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define EXAMORA_HAS_CXXABI 1
#endif
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace examora::base {

QString exceptionText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

QString exceptionClass(const std::exception& e) {
    const char* raw = typeid(e).name();
#ifdef EXAMORA_HAS_CXXABI
    int status = 0;
    // __cxa_demangle allocates the readable name with malloc, so the unique_ptr frees it with
    // std::free. On a nonzero status or a null result, the mangled name is returned as it is.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : raw);
#else
    return QString::fromLatin1(raw);
#endif
}

QString sourceContext(const std::source_location& where) {
    QString file = QString::fromUtf8(where.file_name());
    // Cutting after the last '/' and then after the last '\' keeps only the file name for either
    // platform's paths. For example, "C:\src\base\Log.cpp" gives "Log.cpp"; with no separator,
    // lastIndexOf's -1 plus one keeps the whole string.
    file = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    file = file.mid(file.lastIndexOf(QLatin1Char('\\')) + 1);
    return QStringLiteral("%1:%2 (%3)").arg(file).arg(where.line()).arg(QString::fromUtf8(where.function_name()));
}

void logCaught(const QLoggingCategory& category, const QString& context, const std::exception& e) {
    QMessageLogger().warning(category).noquote() << failureLogLine(e, context);
}

}  // namespace examora::base
