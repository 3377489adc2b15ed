#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace picgen {

// Builds a Windows icon container. Entries up to 48 pixels are stored as 32-bit DIBs (read by every
// icon loader, Qt's included); larger ones as PNG, as Windows Vista and later expect.
QByteArray encodeIco(const QList<QImage>& images);

}  // namespace picgen
