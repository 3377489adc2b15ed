#pragma once

#include "store/Database.h"

#include <QString>
#include <QTemporaryDir>

namespace examora::test {

// A new, empty bank with every table, in `dir`; returns its path.
QString makeEmptyBank(const QString& dir, const QString& name = QStringLiteral("bank.db3"));

// An application folder in a temporary directory: data/Ql_Data.db3 copied from `bankFile` (none when empty).
QString makeAppFolder(const QTemporaryDir& tmp, const QString& bankFile);

// The sample bank that the build assembles in the application folder.
QString sampleBank();

// Runs the bank tool; returns its exit code and fills stdout/stderr.
int runBankTool(const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr,
                const QByteArray& input = {});

}  // namespace examora::test
