#pragma once

#include "records/ErrorFeedback.h"
#include "store/Database.h"

#include <QString>
#include <QTemporaryDir>

namespace examora::test {

// A new, empty bank with every table, in `dir`; returns its path.
QString makeEmptyBank(const QString& dir, const QString& name = QStringLiteral("bank.db3"));

// A small bank with a search index: root 1 > group 10 > chapters 100 (single choice: items 1001-1003, numbered
// 1-3) and 101 (shared stem 2001 with sub-questions 2002, 2003); root 1 > group 11 > chapter 110 (item 1101).
QString makeSmallBank(const QString& dir, const QString& name = QStringLiteral("shipped.db3"));

// An application folder in a temporary directory: data/Ql_Data.db3 copied from `bankFile` (none when empty).
QString makeAppFolder(const QTemporaryDir& tmp, const QString& bankFile);

// The sample bank that the build assembles in the application folder.
QString sampleBank();

// Runs the bank tool; returns its exit code and fills stdout/stderr.
int runBankTool(const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr,
                const QByteArray& input = {});

// The feedback server of the tests (a PostgreSQL on loopback, the CTest fixture feedback_server) as the state file
// named by EXAMORA_PG_STATE describes it; port 0 when the variable is unset or the file unreadable.
records::FeedbackServer feedbackTestServer();

// The server's rows for a question, as "lei|xueke|first_Row1|flags|content" (flags: ten digits).
QStringList feedbackRemoteRows(const records::FeedbackServer& server, qint64 id, int kind);

}  // namespace examora::test
