#pragma once

#include <QString>
#include <stdexcept>

namespace examora {

// A failure of the question bank. message() tells what happened in full (the engine's own message, the file,
// the statement) and is meant for the log and the bank tool; userText(), when set, is a text the program wrote
// for the candidate (a missing file, a bank of a newer version). The engine's result code (extended) and the
// system's errno of the failed call tell the cause.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int sqliteCode = 0, int systemErrno = 0, const QString& file = {})
        : std::runtime_error(message.toStdString()),
          m_message(message),
          m_file(file),
          m_code(sqliteCode),
          m_errno(systemErrno) {}

    // A failure worded for the candidate; `detail` adds what only the log needs to know.
    static DbError worded(const QString& userText, int sqliteCode = 0, const QString& file = {},
                          const QString& detail = {}) {
        DbError e(detail.isEmpty() ? userText : userText + QStringLiteral("（") + detail + QStringLiteral("）"),
                  sqliteCode, 0, file);
        e.m_userText = userText;
        return e;
    }

    QString message() const { return m_message; }
    QString userText() const { return m_userText; }
    // The bank file concerned, when there is one.
    QString file() const { return m_file; }
    int sqliteCode() const { return m_code; }
    int systemErrno() const { return m_errno; }

private:
    QString m_message;
    QString m_userText;
    QString m_file;
    int m_code;
    int m_errno;
};

}  // namespace examora
