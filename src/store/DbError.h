#pragma once

#include <QString>
#include <stdexcept>

namespace examora {

// A failure of the question bank: the message is meant for the user and names the file where it matters.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int sqliteCode = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(sqliteCode) {}

    QString message() const { return m_message; }
    int sqliteCode() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

}  // namespace examora
