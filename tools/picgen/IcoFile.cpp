/*
 * Packs a list of images into one Windows .ico byte array. encodeIco first encodes each image as a
 * payload: a DIB for widths up to 48, PNG for wider ones. The payload sizes are therefore known
 * before the header is written. It then writes the 6-byte header, one 16-byte directory entry per
 * image with its running offset, and the payloads in input order.
 */
#include "IcoFile.h"

#include <QBuffer>
#include <QDataStream>

namespace picgen {

namespace {

// Builds a 32-bit DIB entry: header, bottom-up BGRA colour rows, then a 1-bit mask with rows
// padded to whole 4-byte words. For w = 16 the stride is ((16 + 31) / 32) * 4 = 4 bytes; for w =
// 48 it is 8.
QByteArray dibEntry(const QImage& source) {
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width();
    const int h = img.height();
    const int maskStride = ((w + 31) / 32) * 4;

    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    // BITMAPINFOHEADER; the height counts the colour rows and the mask rows.
    s << quint32(40) << qint32(w) << qint32(h * 2) << quint16(1) << quint16(32) << quint32(0)
      << quint32(w * h * 4 + maskStride * h) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            s << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x])) << quint8(qAlpha(line[x]));
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        QByteArray row(maskStride, '\0');
        // A set mask bit, most significant bit first, marks a fully transparent pixel; x = 10 sets
        // bit 0x20 of byte 1.
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        s.writeRawData(row.constData(), row.size());
    }
    return out;
}

QByteArray pngEntry(const QImage& img) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.convertToFormat(QImage::Format_ARGB32).save(&buf, "PNG");
    return out;
}

}  // namespace

QByteArray encodeIco(const QList<QImage>& images) {
    QList<QByteArray> payloads;
    for (const QImage& img : images) payloads << (img.width() > 48 ? pngEntry(img) : dibEntry(img));

    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint16(0) << quint16(1) << quint16(images.size());
    // Payloads start right after the header and directory: with four images the first offset is 6
    // + 16 * 4 = 70.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage& img = images[i];
        // A dimension of 256 is written as 0.
        s << quint8(img.width() >= 256 ? 0 : img.width()) << quint8(img.height() >= 256 ? 0 : img.height()) << quint8(0)
          << quint8(0) << quint16(1) << quint16(32) << quint32(payloads[i].size()) << offset;
        offset += quint32(payloads[i].size());
    }
    for (const QByteArray& p : payloads) s.writeRawData(p.constData(), int(p.size()));
    return out;
}

}  // namespace picgen
