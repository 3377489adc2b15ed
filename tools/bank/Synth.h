#pragma once

#include "BankModel.h"

#include <cstdint>

namespace examora::banktool {

// A large, deterministic bank for benchmarks: `questions` questions of every kind, spread over chapters of
// 10 to 2000 questions (the first chapter has 2000), with realistic text lengths. The same seed always gives
// the same bank.
BankModel synthesize(std::int64_t questions, std::uint64_t seed);

}  // namespace examora::banktool
