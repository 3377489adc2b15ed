#pragma once

// What the fuzz targets share: a file for the readers that read from a path.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace examora::fuzz {

// Writes the input to a file of this process's own (one per suffix) and returns its path.
inline QString inputFile(const std::uint8_t* data, std::size_t size, const QString& suffix) {
    const QString path = QDir::temp().filePath(
        QStringLiteral("examora-fuzz-%1%2").arg(qint64(QCoreApplication::applicationPid())).arg(suffix));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

}  // namespace examora::fuzz
