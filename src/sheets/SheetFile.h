#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <initializer_list>

namespace examora::sheets {

// One row of a sheet: only the cells that hold text, in column order, so a row costs what it holds whatever
// columns its cells are in.
class SheetRow {
public:
    struct Cell {
        int column = 0;  // 0-based
        QString text;
    };

    SheetRow() = default;
    // Cells from column A on, one after another (empty texts leave their column empty).
    SheetRow(std::initializer_list<QString> cells);
    SheetRow(const QStringList& cells);  // NOLINT: a list of texts is a row

    QString cell(int column) const;
    // Sets a cell; text written from left to right is appended without a search. An empty text clears the cell.
    void set(int column, const QString& text);
    const QVector<Cell>& cells() const { return m_cells; }
    // One past the last column that holds text (0 for an empty row).
    int columnEnd() const { return m_cells.isEmpty() ? 0 : m_cells.last().column + 1; }
    // No cell holds anything but blanks.
    bool isBlank() const;

private:
    QVector<Cell> m_cells;
};

// One sheet of a workbook as text: rows[r] is spreadsheet row r+1 (an empty row holds no cells). Numbers are given
// as their shortest decimal text.
struct SheetTable {
    QString name;
    QVector<SheetRow> rows;

    QString cell(int row, int column) const {
        return row >= 0 && row < rows.size() ? rows[row].cell(column) : QString();
    }
};

// What a workbook may hold, read or written: a workbook beyond them is refused with the sheet, row and column
// where it first goes beyond, so what one program exports another reads back.
struct SheetLimits {
    static constexpr int kCellChars = 32767;          // characters in a cell, as spreadsheet programs hold them
    static constexpr int kRowsPerSheet = 100000;      // the last row a sheet may use
    static constexpr int kRowsInAll = 1000000;        // rows of all sheets together
    static constexpr int kColumns = 16384;            // columns A to XFD
    static constexpr int kCells = 500000;             // cells that hold text, in all sheets
    static constexpr qint64 kTextChars = 16LL << 20;  // characters of text in all (a text shared by cells once)
    static constexpr int kSheets = 64;
    static constexpr qint64 kPartBytes = 64LL << 20;       // a part of an .xlsx file, unpacked
    static constexpr qint64 kUnpackedBytes = 256LL << 20;  // all parts read, unpacked
    static constexpr qint64 kCsvBytes = 48LL << 20;        // a CSV file
};

// Throws SourceError naming the first place where `book` goes beyond SheetLimits.
void checkSheetLimits(const QVector<SheetTable>& book);

using Workbook = QVector<SheetTable>;

// Column letters of a 0-based column index: 0 → A, 26 → AA.
QString columnName(int column);

// Told how far a read has come (unpacked bytes of an .xlsx file, bytes of a CSV file, against the total); returning
// false stops the read with a SourceError. Called on the reading thread.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads an .xlsx workbook (every sheet, in workbook order), within SheetLimits. Throws SourceError with a Chinese
// reason.
Workbook readXlsx(const QString& path, const ReadProgress& progress = {});

// Reads a CSV file (UTF-8, with or without a byte-order mark, or GB18030) as one sheet named after the file.
Workbook readCsv(const QString& path, const ReadProgress& progress = {});

// The same from the bytes of a CSV file; `path` names it in messages.
Workbook readCsvText(const QByteArray& data, const QString& sheetName, const QString& path);

// .csv by its extension, every other file as .xlsx.
Workbook readSpreadsheet(const QString& path, const ReadProgress& progress = {});

// How a sheet is laid out when written: cells of `numericColumns` that hold a whole number are numbers, the
// others text; `widths` in characters, per column (missing ones keep the default).
struct SheetLayout {
    QString sheet;
    QVector<int> numericColumns;
    QVector<double> widths;
};

}  // namespace examora::sheets
