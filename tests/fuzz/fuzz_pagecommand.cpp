// Page commands: whatever address a page navigates to, as the view reports it, for every window's prefixes.

#include "pages/PageCommand.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>

using namespace examora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString reported = QUrl(text).toString();
    for (const QStringList& prefixes :
         {pages::practiceCommandPrefixes(), pages::practiceWindowCommandPrefixes(), pages::recordCommandPrefixes(),
          pages::recordBrowserCommandPrefixes(), pages::examCommandPrefixes()}) {
        (void)pages::parsePageCommand(text, prefixes);
        (void)pages::parsePageCommand(reported, prefixes);
    }
    return 0;
}
