#pragma once

#include <QString>

#include <stdexcept>

namespace examora::sheets {

// A source that cannot be read: a spreadsheet, a bank source file. The message is in Chinese and names the file.
class SourceError : public std::runtime_error {
public:
    explicit SourceError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace examora::sheets
