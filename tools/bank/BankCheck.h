#pragma once

#include <QStringList>

namespace examora {
class Database;
}

namespace examora::banktool {

// Lints a bank: one line per problem, empty when the bank is sound.
QStringList checkBank(Database& db);

}  // namespace examora::banktool
