/*
 * Reads a .xlsx workbook or a CSV file into sheets of sparse rows and refuses any input that goes
 * past SheetLimits. For .xlsx, ZipArchive opens one part at a time and PartReader streams that
 * part's XML into QXmlStreamReader piece by piece. readXlsx reads the workbook relationships, then
 * the sheet list, then the shared strings, then each sheet, charging a single Budget for unpacked
 * bytes, text, rows and cells. CSV bytes are decoded as UTF-8 or GB18030 and parsed by parseCsv.
 * Every failure throws SourceError with the file's name and, where known, the sheet, row and
 * column.
 */
#include "SheetFile.h"

#include "SheetError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace examora::sheets {

namespace {

using Limits = SheetLimits;

// The message names only the file, not its folder.
[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw SourceError(QStringLiteral("%1：%2").arg(QFileInfo(path).fileName(), reason));
}

// row is 0-based and shown 1-based; a column below 0 is left out of the text. Example: row 4,
// column 2 reads as row 5, column C.
QString place(const QString& sheet, int row, int column) {
    QString where = QStringLiteral("工作表“%1” 第 %2 行").arg(sheet).arg(row + 1);
    if (column >= 0) where += QStringLiteral(" %1 列").arg(columnName(column));
    return where;
}

// What a workbook has taken so far, against SheetLimits.
struct Budget {
    // The caller's callback, asked after each piece is read; returning false cancels the read.
    const ReadProgress* progress = nullptr;
    qint64 total = 0;  // what the parts to read say they unpack to, for the progress only
    // Bytes unpacked so far across all parts of the workbook.
    qint64 unpacked = 0;
    qint64 textChars = 0;
    qint64 rows = 0;
    qint64 cells = 0;
};

class ZipArchive {
public:
    explicit ZipArchive(const QString& path) : m_path(path) {
        // unzOpen64 gives null both for a missing file and for a file that is not a zip. The two
        // cases are told apart only for the message.
        m_zip = unzOpen64(QFile::encodeName(path).constData());
        if (!m_zip) {
            if (!QFileInfo::exists(path)) fail(path, QStringLiteral("找不到文件"));
            fail(path, QStringLiteral("不是 .xlsx 工作簿（无法按 zip 格式打开）"));
        }
    }
    ~ZipArchive() {
        // A part still open when an error is thrown is closed before the archive.
        if (m_open) unzCloseCurrentFile(m_zip);
        if (m_zip) unzClose(m_zip);
    }
    Q_DISABLE_COPY_MOVE(ZipArchive)

    const QString& path() const { return m_path; }

    // The last argument, 1, asks minizip for a case-sensitive name match.
    bool contains(const QString& name) { return unzLocateFile(m_zip, name.toUtf8().constData(), 1) == UNZ_OK; }

    // What a part says it unpacks to (0 when it is missing); only a guide, the reading holds to the limits itself.
    qint64 unpackedSize(const QString& name) {
        unz_file_info64 info{};
        if (!contains(name) || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return 0;
        // Capped at the workbook limit, so a part that claims a huge size cannot swamp the
        // progress total.
        return static_cast<qint64>(std::min<ZPOS64_T>(info.uncompressed_size, Limits::kUnpackedBytes));
    }

    // Opens a part to be read piece by piece; one part at a time.
    void open(const QString& name) {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 1) != UNZ_OK)
            fail(m_path, QStringLiteral("工作簿缺少部件 %1").arg(name));
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) fail(m_path, QStringLiteral("无法读取部件 %1").arg(name));
        m_open = true;
        m_name = name;
        m_read = 0;
    }

    // The next piece of the open part; empty at its end.
    QByteArray readPiece(Budget& budget) {
        QByteArray piece(65536, Qt::Uninitialized);
        // Reads up to 64 KiB. n is 0 at the end of the part and negative when the stream is
        // damaged.
        const int n = unzReadCurrentFile(m_zip, piece.data(), static_cast<unsigned>(piece.size()));
        if (n < 0) fail(m_path, QStringLiteral("部件 %1 已损坏").arg(m_name));
        piece.truncate(n);
        m_read += n;
        budget.unpacked += n;
        // Both limits are checked against the bytes actually unpacked, not against the sizes the
        // archive declares.
        if (m_read > Limits::kPartBytes)
            fail(m_path, QStringLiteral("部件 %1 解压后超过 %2 MB").arg(m_name).arg(Limits::kPartBytes >> 20));
        if (budget.unpacked > Limits::kUnpackedBytes)
            fail(m_path, QStringLiteral("工作簿解压后超过 %1 MB").arg(Limits::kUnpackedBytes >> 20));
        // The total shown is never below the amount already read, because declared sizes can be
        // too low.
        if (budget.progress && *budget.progress &&
            !(*budget.progress)(budget.unpacked, std::max(budget.total, budget.unpacked)))
            fail(m_path, QStringLiteral("已取消读取"));
        return piece;
    }

    void close() {
        m_open = false;
        // The open flag is cleared first, so the destructor does not close the part a second time
        // after this throws.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK) fail(m_path, QStringLiteral("部件 %1 已损坏").arg(m_name));
    }

private:
    QString m_path;
    QString m_name;
    unzFile m_zip = nullptr;
    bool m_open = false;
    qint64 m_read = 0;
};

// The XML of one part, unpacked as it is read: the part is never held whole, and a single item of it (a text, a
// tag) that grows past any a workbook needs is refused before it fills the memory.
class PartReader {
public:
    PartReader(ZipArchive& zip, const QString& part, Budget& budget) : m_zip(zip), m_part(part), m_budget(budget) {
        // The part stays open until next() reaches its end, so only one PartReader over an archive
        // may be alive at a time.
        m_zip.open(part);
    }
    ~PartReader() = default;
    Q_DISABLE_COPY_MOVE(PartReader)

    QXmlStreamReader::TokenType next() {
        for (;;) {
            const auto token = m_xml.readNext();
            // PrematureEndOfDocumentError only means the reader needs more data. Any other token
            // or error goes back to the caller.
            if (token != QXmlStreamReader::Invalid || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                m_sinceToken = 0;
                // The reader keeps every open element: a workbook nests a handful deep.
                if (token == QXmlStreamReader::StartElement && ++m_depth > kDeepest)
                    fail(m_zip.path(), QStringLiteral("部件 %1 中的元素嵌套超过 %2 层").arg(m_part).arg(kDeepest));
                if (token == QXmlStreamReader::EndElement) --m_depth;
                return token;
            }
            // Once the end has been fed, an incomplete document is final and is returned as it is.
            if (m_ended) return token;
            const QByteArray piece = m_zip.readPiece(m_budget);
            if (piece.isEmpty()) {
                m_ended = true;
                m_zip.close();
                // No more data: the reader now tells a document cut short from one that ended.
                m_xml.addData(QByteArray());
                continue;
            }
            // Counts the bytes fed without a token appearing, so a single text or tag spanning
            // more than 4 MiB of input fails.
            m_sinceToken += piece.size();
            if (m_sinceToken > kLongestItem)
                fail(m_zip.path(), QStringLiteral("部件 %1 中有一项超过 %2 MB").arg(m_part).arg(kLongestItem >> 20));
            m_xml.addData(piece);
        }
    }

    bool atEnd() const { return m_ended && m_xml.atEnd(); }
    const QString& file() const { return m_zip.path(); }
    QXmlStreamReader& xml() { return m_xml; }
    const QString& part() const { return m_part; }

    void check() {
        // A reader that stopped on an error has not read the rest of the part.
        if (m_xml.hasError() && m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            fail(m_zip.path(), QStringLiteral("部件 %1 不是有效的 XML（第 %2 行：%3）")
                                   .arg(m_part)
                                   .arg(m_xml.lineNumber())
                                   .arg(m_xml.errorString()));
        // The only error left here is PrematureEndOfDocumentError: the part ended inside an
        // element.
        if (m_xml.hasError()) fail(m_zip.path(), QStringLiteral("部件 %1 不完整").arg(m_part));
    }

    // The text of the current element up to its end, at most `cap` characters and one more (the caller tells a
    // text that is too long by its length).
    QString elementText(int cap) {
        QString text;
        // Called on a start element: depth 1 is that element, and the text of nested elements is
        // collected too.
        int depth = 1;
        while (depth > 0 && !atEndOrError()) {
            const auto token = next();
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement)
                --depth;
            else if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference)
                appendCapped(text, m_xml.text(), cap);
        }
        return text;
    }

    // An error counts as the end only after all the data has been fed; before that it just means
    // more input is needed.
    bool atEndOrError() const { return m_xml.atEnd() || (m_xml.hasError() && m_ended); }

    static void appendCapped(QString& text, QStringView piece, int cap) {
        // Adding stops at cap + 1 characters, so callers tell an over-long text by its size being
        // above cap. Example: with cap 5, text "abcd" and piece "xyz", only "xy" is appended,
        // giving 6 characters.
        if (text.size() > cap) return;
        text += piece.left(cap + 1 - text.size());
    }

private:
    static constexpr qint64 kLongestItem = 4LL << 20;
    static constexpr int kDeepest = 64;

    ZipArchive& m_zip;
    QString m_part;
    Budget& m_budget;
    QXmlStreamReader m_xml;
    qint64 m_sinceToken = 0;
    int m_depth = 0;
    bool m_ended = false;
};

// The column of a cell reference ("XFD12" → 16383); Limits::kColumns or more for one beyond the last column.
int columnIndexOf(QStringView ref) {
    // Reads the leading capital letters as base-26 digits with A = 1, then subtracts one. Example:
    // in "AB12", A gives 1 and B gives 1 × 26 + 2 = 28, so the result is 27. The running value
    // stops at kColumns so a long run of letters cannot overflow. A reference that does not start
    // with a capital gives -1.
    int column = 0;
    for (QChar ch : ref) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z')) break;
        column = column * 26 + (ch.unicode() - 'A' + 1);
        if (column > Limits::kColumns) return Limits::kColumns;
    }
    return column - 1;
}

// The row of a cell reference, 0-based; -1 when it names none.
int rowIndexOf(QStringView ref) {
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) ++i;
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    return ok && row > 0 ? row - 1 : -1;
}

// The text of an <si> or <is> element: its <t> parts, run by run, without the phonetic guides (<rPh>).
QString richText(PartReader& part) {
    QXmlStreamReader& xml = part.xml();
    // The element's own name is kept so the loop stops at its matching end tag.
    const QString end = xml.name().toString();
    QString text;
    // Counts the rPh elements still open. A <t> inside any of them is skipped.
    int phonetic = 0;
    while (!part.atEndOrError()) {
        part.next();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (xml.name() == QLatin1String("t")) {
                const QString run = part.elementText(Limits::kCellChars);
                if (phonetic == 0) PartReader::appendCapped(text, run, Limits::kCellChars);
            }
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
    // Prints numbers with 15 significant digits, which drops floating-point noise. Example:
    // 0.30000000000000004 becomes "0.3" and 3.0 becomes "3". Text that is not a number, including
    // an empty value, is kept as it is.
    return ok ? QString::number(v, 'g', 15) : raw;
}

void countText(Budget& budget, qint64 chars, const QString& path, const QString& where) {
    budget.textChars += chars;
    if (budget.textChars > Limits::kTextChars)
        fail(path, QStringLiteral("%1：工作簿的文字超过 %2 个字符").arg(where).arg(Limits::kTextChars));
}

QStringList sharedStrings(ZipArchive& zip, Budget& budget) {
    QStringList strings;
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    // A workbook without shared strings reads as an empty list. Only cells of type "s" use the
    // list.
    if (!zip.contains(name)) return strings;
    PartReader part(zip, name, budget);
    QXmlStreamReader& xml = part.xml();
    while (!part.atEndOrError()) {
        part.next();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            if (strings.size() >= Limits::kCells)
                fail(zip.path(), QStringLiteral("共享文本超过 %1 条").arg(Limits::kCells));
            // A text too long for a cell is kept one character too long: the cell that uses it is refused by name.
            strings << richText(part);
            countText(budget, strings.last().size(), zip.path(),
                      QStringLiteral("共享文本第 %1 条").arg(strings.size()));
        }
    }
    part.check();
    return strings;
}

SheetTable readSheet(PartReader& part, const QString& sheetName, const QStringList& strings, Budget& budget) {
    SheetTable sheet;
    sheet.name = sheetName;
    QXmlStreamReader& xml = part.xml();
    int row = -1;
    int column = -1;
    auto refuse = [&](const QString& reason) {
        fail(part.file(), place(sheetName, row, column) + QStringLiteral("：") + reason);
    };
    while (!part.atEndOrError()) {
        part.next();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            const auto r = xml.attributes().value(QLatin1String("r"));
            if (r.isEmpty()) {
                // A row without r follows the previous row, starting from 0. It stops advancing at
                // kRowsPerSheet, so a long run of unnumbered rows cannot overflow and is refused
                // at its first non-empty cell.
                row = row < Limits::kRowsPerSheet ? row + 1 : row;
            } else {
                bool ok = false;
                const int n = r.toInt(&ok);
                // A row number that cannot be read, or is 0, gives -1. A cell then fails unless
                // its own reference names a row.
                row = ok && n > 0 ? n - 1 : -1;
            }
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const auto attrs = xml.attributes();
            // Attribute values are cut short before they are copied.
            const QString ref = attrs.value(QLatin1String("r")).left(32).toString();
            const QString type = attrs.value(QLatin1String("t")).left(16).toString();
            // A cell without a reference follows the previous cell on its row. min keeps its
            // column at kColumns at most, so it fails below instead of growing further.
            column = ref.isEmpty() ? std::min(column + 1, Limits::kColumns) : columnIndexOf(ref);
            if (!ref.isEmpty() && rowIndexOf(ref) >= 0) row = rowIndexOf(ref);
            QString value;
            QString raw;
            while (!part.atEndOrError()) {
                part.next();
                if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                    raw = part.elementText(Limits::kCellChars);
                else if (xml.isStartElement() && xml.name() == QLatin1String("is"))
                    value = richText(part);
                else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
            }
            bool shared = false;
            // The cell's value must be an index into the shared strings that were read.
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = raw.toInt(&ok);
                if (!ok || index < 0 || index >= strings.size())
                    fail(part.file(),
                         QStringLiteral("部件 %1 引用了不存在的共享文本 %2").arg(part.part(), raw.left(20)));
                value = strings[index];
                // A shared text was counted once when it was read, so the cells that reuse it are
                // not counted again.
                shared = true;
            } else if (type == QLatin1String("inlineStr")) {
                // already read
            } else if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("b")) {
                value = raw;
            } else {
                // Any other type, a number or no type at all, goes through numberText.
                value = numberText(raw);
            }
            // Position is checked before emptiness, so a bad reference fails even on an empty
            // cell.
            if (row < 0 || column < 0 || column >= Limits::kColumns)
                fail(part.file(), QStringLiteral("部件 %1 中有无效的单元格位置“%2”").arg(part.part(), ref));
            // An empty cell takes no row and costs nothing against the budget.
            if (value.isEmpty()) continue;
            if (row >= Limits::kRowsPerSheet) refuse(QStringLiteral("超过 %1 行").arg(Limits::kRowsPerSheet));
            if (value.size() > Limits::kCellChars)
                refuse(QStringLiteral("单元格超过 %1 个字符").arg(Limits::kCellChars));
            // Rows are added until `row` exists, and every row added counts toward kRowsInAll,
            // blank gaps included. Example: a sheet with cells only in rows 0 and 9 counts 10
            // rows. Capacity doubles, so rows that arrive one at a time do not reallocate each
            // time.
            if (sheet.rows.size() <= row) {
                budget.rows += row + 1 - sheet.rows.size();
                if (budget.rows > Limits::kRowsInAll)
                    refuse(QStringLiteral("各工作表合计超过 %1 行").arg(Limits::kRowsInAll));
                if (sheet.rows.capacity() <= row)
                    sheet.rows.reserve(std::max<qsizetype>(row + 1, sheet.rows.capacity() * 2));
                sheet.rows.resize(row + 1);
            }
            // A position counts as one cell even when a later <c> sets it again.
            const bool added = sheet.rows[row].cell(column).isEmpty();
            sheet.rows[row].set(column, value);
            if (added && ++budget.cells > Limits::kCells)
                refuse(QStringLiteral("有内容的单元格合计超过 %1 个").arg(Limits::kCells));
            if (!shared) countText(budget, value.size(), part.file(), place(sheetName, row, column));
        }
    }
    part.check();
    return sheet;
}

// Relationship targets are relative to xl/ unless they start with "/". Example:
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "/xl/a.xml" becomes "xl/a.xml", and
// "../a.xml" becomes "a.xml".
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

// Cells are placed in columns 0, 1, 2 and so on. set drops empty texts, so an empty entry leaves a
// gap.
SheetRow::SheetRow(std::initializer_list<QString> cells) {
    int c = 0;
    for (const QString& text : cells) set(c++, text);
}

SheetRow::SheetRow(const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) set(c, cells[c]);
}

QString SheetRow::cell(int column) const {
    // m_cells is kept sorted by column, so a binary search finds the cell. A column with no cell
    // gives an empty string.
    const auto it = std::lower_bound(m_cells.begin(), m_cells.end(), column,
                                     [](const Cell& cell, int c) { return cell.column < c; });
    return it != m_cells.end() && it->column == column ? it->text : QString();
}

void SheetRow::set(int column, const QString& text) {
    // Appending past the last column is the usual case when reading left to right, and it needs no
    // search.
    if (m_cells.isEmpty() || m_cells.last().column < column) {
        if (!text.isEmpty()) m_cells.push_back({column, text});
        return;
    }
    const auto it = std::lower_bound(m_cells.begin(), m_cells.end(), column,
                                     [](const Cell& cell, int c) { return cell.column < c; });
    if (it != m_cells.end() && it->column == column) {
        // Setting an empty text removes the cell, so m_cells holds only non-empty texts.
        if (text.isEmpty())
            m_cells.erase(it);
        else
            it->text = text;
    } else if (!text.isEmpty()) {
        m_cells.insert(it, {column, text});
    }
}

// A row is blank when every cell holds only whitespace.
bool SheetRow::isBlank() const {
    for (const Cell& c : m_cells)
        if (!c.text.trimmed().isEmpty()) return false;
    return true;
}

void checkSheetLimits(const QVector<SheetTable>& book) {
    // Applies the reading limits to a workbook already in memory, keeping running totals of rows,
    // cells and text across all its sheets.
    auto refuse = [](const QString& where, const QString& reason) {
        throw SourceError(QStringLiteral("%1：%2").arg(where, reason));
    };
    if (book.size() > Limits::kSheets)
        refuse(QStringLiteral("工作簿"), QStringLiteral("超过 %1 个工作表").arg(Limits::kSheets));
    qint64 rows = 0, cells = 0, text = 0;
    for (const SheetTable& sheet : book) {
        // The place shown is the first row past the limit.
        if (sheet.rows.size() > Limits::kRowsPerSheet)
            refuse(place(sheet.name, Limits::kRowsPerSheet, -1),
                   QStringLiteral("超过 %1 行").arg(Limits::kRowsPerSheet));
        rows += sheet.rows.size();
        if (rows > Limits::kRowsInAll)
            refuse(place(sheet.name, static_cast<int>(sheet.rows.size()) - 1, -1),
                   QStringLiteral("各工作表合计超过 %1 行").arg(Limits::kRowsInAll));
        for (int r = 0; r < sheet.rows.size(); ++r) {
            for (const SheetRow::Cell& c : sheet.rows[r].cells()) {
                if (c.column >= Limits::kColumns) refuse(place(sheet.name, r, -1), QStringLiteral("超出 XFD 列"));
                if (c.text.size() > Limits::kCellChars)
                    refuse(place(sheet.name, r, c.column),
                           QStringLiteral("单元格超过 %1 个字符").arg(Limits::kCellChars));
                text += c.text.size();
                if (++cells > Limits::kCells)
                    refuse(place(sheet.name, r, c.column),
                           QStringLiteral("有内容的单元格合计超过 %1 个").arg(Limits::kCells));
                if (text > Limits::kTextChars)
                    refuse(place(sheet.name, r, c.column),
                           QStringLiteral("工作簿的文字超过 %1 个字符").arg(Limits::kTextChars));
            }
        }
    }
}

QString columnName(int column) {
    // Bijective base 26. Example: 0 gives A, 25 gives Z, 26 gives AA and 16383 gives XFD.
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

Workbook readXlsx(const QString& path, const ReadProgress& progress) {
    ZipArchive zip(path);
    // Parts are read in a fixed order: relationships, sheet list, shared strings, then the sheets.
    // Each part reader sits in its own scope so only one part is open at a time.
    if (!zip.contains(QStringLiteral("xl/workbook.xml")))
        fail(path, QStringLiteral("不是 .xlsx 工作簿（缺少 xl/workbook.xml）"));
    Budget budget;
    budget.progress = &progress;
    QHash<QString, QString> targets;  // relationship id → part
    {
        PartReader part(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), budget);
        QXmlStreamReader& xml = part.xml();
        while (!part.atEndOrError()) {
            part.next();
            // At most 4096 relationships are kept.
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") && targets.size() < 4096)
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               resolveTarget(xml.attributes().value(QLatin1String("Target")).toString()));
        }
        part.check();
    }
    QVector<QPair<QString, QString>> sheets;  // name, part
    {
        PartReader part(zip, QStringLiteral("xl/workbook.xml"), budget);
        QXmlStreamReader& xml = part.xml();
        while (!part.atEndOrError()) {
            part.next();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                if (sheets.size() >= SheetLimits::kSheets)
                    fail(path, QStringLiteral("超过 %1 个工作表").arg(SheetLimits::kSheets));
                const auto attrs = xml.attributes();
                QString rid;
                // The relationship id is the attribute whose local name is "id", whatever its
                // prefix. Sheet names are cut to 64 characters.
                for (const QXmlStreamAttribute& a : attrs)
                    if (a.name() == QLatin1String("id")) rid = a.value().toString();
                sheets.push_back({attrs.value(QLatin1String("name")).left(64).toString(), targets.value(rid)});
            }
        }
        part.check();
    }
    // The progress total is set only after the two small parts: the bytes already unpacked plus
    // the declared sizes of the parts still to read.
    budget.total = budget.unpacked + zip.unpackedSize(QStringLiteral("xl/sharedStrings.xml"));
    for (const auto& sheet : sheets) budget.total += zip.unpackedSize(sheet.second);
    const QStringList strings = sharedStrings(zip, budget);
    Workbook book;
    for (const auto& [name, partName] : sheets) {
        if (partName.isEmpty() || !zip.contains(partName)) continue;  // a chart sheet or a dangling entry
        PartReader part(zip, partName, budget);
        book.push_back(readSheet(part, name, strings, budget));
    }
    // A book is refused when no listed sheet could be read.
    if (book.isEmpty()) fail(path, QStringLiteral("工作簿中没有工作表"));
    return book;
}

namespace {

// CSV as RFC 4180 reads it: a field is quoted only when its first character is a quote, and then runs to the
// quote that is not doubled; a quote anywhere else is an ordinary character (an inch mark after a number).
// Text after a quoted field's closing quote belongs to that field as written.
SheetTable parseCsv(const QString& text, const QString& sheetName, const QString& path) {
    SheetTable sheet;
    sheet.name = sheetName;
    SheetRow row;
    QString field;
    int column = 0;
    bool quoted = false;     // inside a quoted field
    bool fieldStart = true;  // nothing of the field read yet
    bool rowHasAny = false;  // a separator or a character on this row
    int quoteRow = 0, quoteColumn = 0;
    qint64 cells = 0;
    auto refuse = [&](int r, int c, const QString& reason) {
        fail(path, place(sheetName, r, c) + QStringLiteral("：") + reason);
    };
    // Checks the length and the column first, then stores the field if it is not empty. An empty
    // field still advances the column. Example: "a,,c" puts a in column 0 and c in column 2.
    auto endField = [&] {
        if (field.size() > SheetLimits::kCellChars)
            refuse(static_cast<int>(sheet.rows.size()), column,
                   QStringLiteral("单元格超过 %1 个字符").arg(SheetLimits::kCellChars));
        if (column >= SheetLimits::kColumns)
            refuse(static_cast<int>(sheet.rows.size()), -1, QStringLiteral("超出 XFD 列"));
        if (!field.isEmpty()) {
            row.set(column, field);
            if (++cells > SheetLimits::kCells)
                refuse(static_cast<int>(sheet.rows.size()), column,
                       QStringLiteral("有内容的单元格合计超过 %1 个").arg(SheetLimits::kCells));
        }
        field.clear();
        ++column;
        fieldStart = true;
    };
    auto endRow = [&] {
        // The last field is ended only if the row had any content. An empty line still becomes an
        // empty row, so the rows after it keep their place.
        if (rowHasAny) endField();
        if (sheet.rows.size() >= SheetLimits::kRowsPerSheet)
            refuse(static_cast<int>(sheet.rows.size()), -1,
                   QStringLiteral("超过 %1 行").arg(SheetLimits::kRowsPerSheet));
        sheet.rows.push_back(std::move(row));
        row = SheetRow();
        column = 0;
        rowHasAny = false;
        fieldStart = true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote inside a quoted field stands for one quote.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    // After the closing quote, fieldStart stays false, so any text that follows is
                    // added to the same field. Example: "a"b reads as ab.
                    quoted = false;
                }
            } else {
                field += ch;
            }
            // A quoted field can span lines, so an over-long one is refused at its opening quote's
            // position.
            if (field.size() > SheetLimits::kCellChars + 1)
                refuse(quoteRow, quoteColumn, QStringLiteral("单元格超过 %1 个字符").arg(SheetLimits::kCellChars));
            continue;
        }
        if (ch == QLatin1Char(',')) {
            rowHasAny = true;
            endField();
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            // CR LF counts as one break, and a lone CR or LF also ends a row.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            endRow();
        } else if (ch == QLatin1Char('"') && fieldStart) {
            quoted = true;
            rowHasAny = true;
            fieldStart = false;
            quoteRow = static_cast<int>(sheet.rows.size());
            quoteColumn = column;
        } else {
            field += ch;
            rowHasAny = true;
            fieldStart = false;
            if (field.size() > SheetLimits::kCellChars + 1)
                refuse(static_cast<int>(sheet.rows.size()), column,
                       QStringLiteral("单元格超过 %1 个字符").arg(SheetLimits::kCellChars));
        }
    }
    if (quoted) refuse(quoteRow, quoteColumn, QStringLiteral("引号没有闭合"));
    // A last line without a line break is still a row. A file that ends with a break adds no empty
    // row after it.
    if (rowHasAny) endRow();
    return sheet;
}

}  // namespace

Workbook readCsvText(const QByteArray& data, const QString& sheetName, const QString& path) {
    QString text;
    // A UTF-8 byte-order mark is dropped and the rest is decoded as UTF-8.
    if (data.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(data.mid(3));
    } else {
        // The whole file is decoded as strict UTF-8 first. On any error it is decoded again as
        // GB18030.
        auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(data);
        if (utf8.hasError()) {
            auto gb = QStringDecoder("GB18030");
            // The codec is missing when this Qt build does not provide GB18030.
            if (!gb.isValid()) fail(path, QStringLiteral("本机不支持 GB18030 编码"));
            text = gb.decode(data);
            if (gb.hasError()) fail(path, QStringLiteral("既不是 UTF-8 也不是 GB18030 文本"));
        }
    }
    // The check counts decoded characters, which can differ from the byte count.
    if (text.size() > SheetLimits::kTextChars)
        fail(path, QStringLiteral("文件的文字超过 %1 个字符").arg(SheetLimits::kTextChars));
    return {parseCsv(text, sheetName, path)};
}

Workbook readCsv(const QString& path, const ReadProgress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(path, file.errorString());
    // The size is checked both up front and while reading, so the limit holds even if the reported
    // size differs from what is read.
    if (file.size() > SheetLimits::kCsvBytes)
        fail(path, QStringLiteral("CSV 文件超过 %1 MB").arg(SheetLimits::kCsvBytes >> 20));
    QByteArray bytes;
    bytes.reserve(file.size());
    while (!file.atEnd()) {
        const QByteArray piece = file.read(1 << 20);
        if (piece.isEmpty()) break;
        bytes += piece;
        if (bytes.size() > SheetLimits::kCsvBytes)
            fail(path, QStringLiteral("CSV 文件超过 %1 MB").arg(SheetLimits::kCsvBytes >> 20));
        if (progress && !progress(bytes.size(), std::max<qint64>(file.size(), bytes.size())))
            fail(path, QStringLiteral("已取消读取"));
    }
    // The sheet is named after the file name without its last extension. Example: "a.b.csv" gives
    // "a.b".
    return readCsvText(bytes, QFileInfo(path).completeBaseName(), path);
}

Workbook readSpreadsheet(const QString& path, const ReadProgress& progress) {
    // Only a .csv suffix, in any case, is read as CSV. Any other file is read as .xlsx.
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return readCsv(path, progress);
    return readXlsx(path, progress);
}

}  // namespace examora::sheets
