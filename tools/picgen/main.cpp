// examora-picgen: draws every picture the program loads from its images/ and Images/ folders.
//
//   examora-picgen OUTDIR     writes OUTDIR/images/* and OUTDIR/Images/* (the same files in both)
//   examora-picgen --list     prints the catalogue as a Markdown table

#include "Canvas.h"
#include "IcoFile.h"
#include "Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// The program spells the folder both ways; on a case-sensitive file system both must exist.
const QStringList kFolders{u"images"_s, u"Images"_s};

// Renders one catalogue entry into the bytes of a file, picking the format from the file
// extension; on failure it returns false with a message in error.
bool encode(const picgen::Picture& pic, QByteArray& out, QString& error) {
    // Takes the text after the last dot, lowercased, so "logo.PNG" gives "png"; a name without a
    // dot yields the whole name.
    const QString ext = pic.name.section(u'.', -1).toLower();
    if (ext == u"ico") {
        QList<QImage> entries;
        // Each listed side is drawn as its own square image, in list order, and all of them go
        // into one .ico.
        for (int side : pic.icoSizes) entries << pic.draw(QSize(side, side));
        out = picgen::encodeIco(entries);
        return true;
    }
    QImage img = pic.draw(pic.size);
    // A draw function that ignores the requested size is rejected here rather than written at the
    // wrong dimensions.
    if (img.size() != pic.size) {
        error = u"drawn at %1x%2 instead of %3x%4"_s.arg(img.width())
                    .arg(img.height())
                    .arg(pic.size.width())
                    .arg(pic.size.height());
        return false;
    }
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // Qt names the JPEG writer "jpeg", so "jpg" is mapped; every other extension is passed through
    // as the format name.
    QImageWriter writer(&buf, ext == u"jpg" ? QByteArrayLiteral("jpeg") : ext.toLatin1());
    if (ext == u"jpg") {
        writer.setQuality(93);
        // JPEG has no alpha channel, so the image is flattened to opaque RGB32 first.
        img = img.convertToFormat(QImage::Format_RGB32);
    } else {
        img = img.convertToFormat(QImage::Format_ARGB32);
    }
    if (!writer.write(img)) {
        error = writer.errorString();
        return false;
    }
    return true;
}

void printList(const QList<picgen::Picture>& pictures) {
    std::printf("| File | Size | Shows |\n|---|---|---|\n");
    for (const picgen::Picture& p : pictures)
        std::printf("| %s | %d×%d | %s |\n", qPrintable(p.name), p.size.width(), p.size.height(),
                    qPrintable(p.description));
}

}  // namespace

int main(int argc, char* argv[]) {
    // Lets it run without a display, but only when the caller has not chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    // args[0] is the program path, so exactly one user argument is accepted; usage errors exit
    // with 2.
    if (args.size() != 2 || args[1] == u"-h" || args[1] == u"--help") {
        std::fprintf(stderr,
                     "usage: examora-picgen OUTDIR | --list\n"
                     "Writes the program's pictures to OUTDIR/images and OUTDIR/Images.\n");
        return 2;
    }
    // Runs before the catalogue is built, so --list goes through it too.
    picgen::chooseFontFamily();
    const QList<picgen::Picture> pictures = picgen::catalogue();
    if (args[1] == u"--list") {
        printList(pictures);
        return 0;
    }

    const QDir root(args[1]);
    for (const QString& folder : kFolders) {
        if (!root.mkpath(folder)) {
            std::fprintf(stderr, "examora-picgen: cannot create %s\n", qPrintable(root.filePath(folder)));
            return 1;
        }
    }
    // Each picture is encoded once and the same bytes go to both folders; the first failure exits
    // with 1, leaving files already written in place.
    for (const picgen::Picture& pic : pictures) {
        QByteArray bytes;
        QString error;
        if (!encode(pic, bytes, error)) {
            std::fprintf(stderr, "examora-picgen: cannot encode %s: %s\n", qPrintable(pic.name), qPrintable(error));
            return 1;
        }
        for (const QString& folder : kFolders) {
            QFile file(root.filePath(folder + u'/' + pic.name));
            // Truncate keeps a shorter new file from inheriting an old file's tail, and a short
            // write counts as failure.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "examora-picgen: cannot write %s: %s\n", qPrintable(file.fileName()),
                             qPrintable(file.errorString()));
                return 1;
            }
        }
    }
    std::printf("examora-picgen: wrote %lld pictures to %s/{images,Images}\n", static_cast<long long>(pictures.size()),
                qPrintable(QDir::toNativeSeparators(root.absolutePath())));
    return 0;
}
