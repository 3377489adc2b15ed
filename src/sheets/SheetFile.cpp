#include "SheetFile.h"

#include "SheetError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <cstdio>
#include <memory>

namespace examora::sheets {

namespace {

// A workbook larger than this unpacked is refused rather than read into memory.
constexpr qint64 kMaxPartBytes = 512LL * 1024 * 1024;

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw SourceError(QStringLiteral("%1：%2").arg(QFileInfo(path).fileName(), reason));
}

class ZipArchive {
public:
    explicit ZipArchive(const QString& path) : m_path(path) {
        m_zip = unzOpen64(QFile::encodeName(path).constData());
        if (!m_zip) {
            if (!QFileInfo::exists(path)) fail(path, QStringLiteral("找不到文件"));
            fail(path, QStringLiteral("不是 .xlsx 工作簿（无法按 zip 格式打开）"));
        }
    }
    ~ZipArchive() {
        if (m_zip) unzClose(m_zip);
    }
    Q_DISABLE_COPY_MOVE(ZipArchive)

    bool contains(const QString& name) { return unzLocateFile(m_zip, name.toUtf8().constData(), 1) == UNZ_OK; }

    QByteArray read(const QString& name) {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 1) != UNZ_OK)
            fail(m_path, QStringLiteral("工作簿缺少部件 %1").arg(name));
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(m_zip) != UNZ_OK)
            fail(m_path, QStringLiteral("无法读取部件 %1").arg(name));
        QByteArray data;
        if (info.uncompressed_size < static_cast<ZPOS64_T>(kMaxPartBytes))
            data.reserve(static_cast<qsizetype>(info.uncompressed_size));
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            data.append(buffer, n);
            if (data.size() > kMaxPartBytes) {
                unzCloseCurrentFile(m_zip);
                fail(m_path, QStringLiteral("部件 %1 过大").arg(name));
            }
        }
        const int closed = unzCloseCurrentFile(m_zip);
        if (n < 0 || closed != UNZ_OK) fail(m_path, QStringLiteral("部件 %1 已损坏").arg(name));
        return data;
    }

private:
    QString m_path;
    unzFile m_zip = nullptr;
};

int columnIndexOf(QStringView ref) {
    int column = 0;
    for (QChar ch : ref) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z')) break;
        column = column * 26 + (ch.unicode() - 'A' + 1);
    }
    return column - 1;
}

int rowIndexOf(QStringView ref) {
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) ++i;
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    return ok ? row - 1 : -1;
}

// The text of an <si> or <is> element: its <t> parts, run by run, without the phonetic guides (<rPh>).
QString richText(QXmlStreamReader& xml) {
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QString numberText(const QString& raw) {
    bool ok = false;
    const double v = raw.toDouble(&ok);
    return ok ? QString::number(v, 'g', 15) : raw;
}

void checkXml(const QXmlStreamReader& xml, const QString& path, const QString& part) {
    if (xml.hasError())
        fail(path, QStringLiteral("部件 %1 不是有效的 XML（第 %2 行：%3）")
                       .arg(part)
                       .arg(xml.lineNumber())
                       .arg(xml.errorString()));
}

QStringList sharedStrings(ZipArchive& zip, const QString& path) {
    QStringList strings;
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    if (!zip.contains(part)) return strings;
    QXmlStreamReader xml(zip.read(part));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) strings << richText(xml);
    }
    checkXml(xml, path, part);
    return strings;
}

SheetTable readSheet(const QByteArray& data, const QStringList& strings, const QString& path, const QString& part) {
    SheetTable sheet;
    QXmlStreamReader xml(data);
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            const auto r = xml.attributes().value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : r.toInt() - 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const auto attrs = xml.attributes();
            const QString ref = attrs.value(QLatin1String("r")).toString();
            const QString type = attrs.value(QLatin1String("t")).toString();
            column = ref.isEmpty() ? column + 1 : columnIndexOf(ref);
            if (!ref.isEmpty() && rowIndexOf(ref) >= 0) row = rowIndexOf(ref);
            QString value;
            QString raw;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                    raw = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == QLatin1String("is"))
                    value = richText(xml);
                else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
            }
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = raw.toInt(&ok);
                if (!ok || index < 0 || index >= strings.size())
                    fail(path, QStringLiteral("部件 %1 引用了不存在的共享文本 %2").arg(part, raw));
                value = strings[index];
            } else if (type == QLatin1String("inlineStr")) {
                // already read
            } else if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("b")) {
                value = raw;
            } else {
                value = numberText(raw);
            }
            if (row < 0 || column < 0 || row > 1'048'575 || column > 16'383)
                fail(path, QStringLiteral("部件 %1 中有无效的单元格位置“%2”").arg(part, ref));
            if (value.isEmpty()) continue;
            if (sheet.rows.size() <= row) sheet.rows.resize(row + 1);
            QStringList& cells = sheet.rows[row];
            while (cells.size() <= column) cells << QString();
            cells[column] = value;
        }
    }
    checkXml(xml, path, part);
    return sheet;
}

QString resolveTarget(const QString& target) {
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QString t = target;
    QString base = QStringLiteral("xl");
    while (t.startsWith(QLatin1String("../"))) {
        t = t.mid(3);
        base.clear();
    }
    return base.isEmpty() ? t : base + QLatin1Char('/') + t;
}

}  // namespace

QString columnName(int column) {
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

Workbook readXlsx(const QString& path) {
    ZipArchive zip(path);
    if (!zip.contains(QStringLiteral("xl/workbook.xml")))
        fail(path, QStringLiteral("不是 .xlsx 工作簿（缺少 xl/workbook.xml）"));
    QHash<QString, QString> targets;  // relationship id → part
    {
        const QString part = QStringLiteral("xl/_rels/workbook.xml.rels");
        QXmlStreamReader xml(zip.read(part));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               resolveTarget(xml.attributes().value(QLatin1String("Target")).toString()));
        }
        checkXml(xml, path, part);
    }
    QVector<QPair<QString, QString>> sheets;  // name, part
    {
        const QString part = QStringLiteral("xl/workbook.xml");
        QXmlStreamReader xml(zip.read(part));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                const auto attrs = xml.attributes();
                QString rid;
                for (const QXmlStreamAttribute& a : attrs)
                    if (a.name() == QLatin1String("id")) rid = a.value().toString();
                sheets.push_back({attrs.value(QLatin1String("name")).toString(), targets.value(rid)});
            }
        }
        checkXml(xml, path, part);
    }
    const QStringList strings = sharedStrings(zip, path);
    Workbook book;
    for (const auto& [name, part] : sheets) {
        if (part.isEmpty() || !zip.contains(part)) continue;  // a chart sheet or a dangling entry
        SheetTable sheet = readSheet(zip.read(part), strings, path, part);
        sheet.name = name;
        book.push_back(std::move(sheet));
    }
    if (book.isEmpty()) fail(path, QStringLiteral("工作簿中没有工作表"));
    return book;
}

Workbook readCsv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(path, file.errorString());
    QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            auto gb = QStringDecoder("GB18030");
            if (!gb.isValid()) fail(path, QStringLiteral("本机不支持 GB18030 编码"));
            text = gb.decode(bytes);
            if (gb.hasError()) fail(path, QStringLiteral("既不是 UTF-8 也不是 GB18030 文本"));
        }
    }
    SheetTable sheet;
    sheet.name = QFileInfo(path).completeBaseName();
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;
    auto endRow = [&] {
        if (any || !field.isEmpty()) row << field;
        sheet.rows.push_back(row);
        row.clear();
        field.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (ch == QLatin1Char(',')) {
            row << field;
            field.clear();
            any = true;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            endRow();
        } else {
            field += ch;
        }
    }
    if (quoted) fail(path, QStringLiteral("第 %1 行的引号没有闭合").arg(sheet.rows.size() + 1));
    if (any || !field.isEmpty()) endRow();
    return {sheet};
}

Workbook readSpreadsheet(const QString& path) {
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) return readCsv(path);
    return readXlsx(path);
}

}  // namespace examora::sheets
