#pragma once

// Shared by DurableFile.cpp and the platform's DurableFile_<platform>.cpp.

#include <QString>

#include <functional>

class QFile;

namespace examora::durable {

// The path as the candidate's system writes it.
QString shown(const QString& path);
// Whether the failing-disk seam fails the write or sync about to happen.
bool faultNow();
// Writes `n` bytes to `out`, failing as a full disk does. Throws DbError.
void writeChunk(QFile& out, const char* data, qint64 n);
void setWriteFault(std::function<bool()> fails);

// The size of one read or write of a copy.
inline constexpr qint64 kCopyChunk = 4 << 20;

}  // namespace examora::durable
