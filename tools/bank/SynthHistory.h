#pragma once

#include <cstdint>

namespace examora {
class Database;
}

namespace examora::banktool {

// Fills the practice tables of a bank with `answers` judged answers spread over the 120 days before `nowMs`,
// as a candidate leaves them: chapters worked through in order a stretch at a time, about two answers in three
// right, and now and then the wrong ones of a chapter answered again. The same seed gives the same answers (the
// times move with `nowMs`). Returns how many were written: none when the bank has no judged question.
std::int64_t synthesizeHistory(Database& db, std::int64_t answers, std::uint64_t seed, std::int64_t nowMs);

}  // namespace examora::banktool
