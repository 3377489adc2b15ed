// The bank source format (bank/README.md): one file's text, then the ids given as the build gives them.

#include "BankSource.h"

#include <cstddef>
#include <cstdint>

using namespace examora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        banktool::BankModel model;
        banktool::parseSource(model,
                              QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                              QStringLiteral("fuzz.txt"));
        banktool::assignItemIds(model);
    } catch (const banktool::SourceError&) {
    }
    return 0;
}
