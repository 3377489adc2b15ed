#pragma once

#include "BankCodes.h"

#include <QString>

#include <cstdint>

namespace examora {

class Database;

// The letters that answer a question right, as its page judges it: the letters of its right options in the order of
// their letters (single, multiple, shared-stem and exercise choices), or else its ANSWER column (a matching
// sub-question). Empty for a question that cannot be judged right: a subjective one, one without a right option, or
// one that is not in the bank. `schema` is "main" or an attached bank.
QString answerKeyOf(Database& db, ItemKind kind, std::int64_t itemId, const QString& schema = QStringLiteral("main"));

// The page's verdict: the chosen letters, in the order of their letters, equal the key; never for an empty choice or
// an empty key.
bool answerIsRight(const QString& given, const QString& key);

}  // namespace examora
