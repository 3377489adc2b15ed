// The review log the bank tool replays: parsed, then replayed through the memory model.

#include "ReviewLogCsv.h"
#include "coach/Fsrs.h"
#include "coach/ReviewReplay.h"
#include "sheets/SheetError.h"

#include <cstddef>
#include <cstdint>

using namespace examora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto events = banktool::parseReviewLog(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), QStringLiteral("fuzz.csv"));
        if (events.size() <= 2000) banktool::formatReplay(coach::replayReviews(std::move(events), coach::Fsrs()));
    } catch (const sheets::SourceError&) {
    }
    return 0;
}
