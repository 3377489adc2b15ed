#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace examora::sheets {

// One sheet of a workbook as text: rows[r][c] is the cell of spreadsheet row r+1 and column c+1 (a row may be
// shorter than others; an empty row is an empty list). Numbers are given as their shortest decimal text.
struct SheetTable {
    QString name;
    QVector<QStringList> rows;

    QString cell(int row, int column) const {
        return row < rows.size() && column < rows[row].size() ? rows[row][column] : QString();
    }
};

using Workbook = QVector<SheetTable>;

// Column letters of a 0-based column index: 0 → A, 26 → AA.
QString columnName(int column);

// Reads an .xlsx workbook (every sheet, in workbook order). Throws SourceError with a Chinese reason.
Workbook readXlsx(const QString& path);

// Reads a CSV file (UTF-8, with or without a byte-order mark, or GB18030) as one sheet named after the file.
Workbook readCsv(const QString& path);

// .csv by its extension, every other file as .xlsx.
Workbook readSpreadsheet(const QString& path);

// How a sheet is laid out when written: cells of `numericColumns` that hold a whole number are numbers, the
// others text; `widths` in characters, per column (missing ones keep the default).
struct SheetLayout {
    QString sheet;
    QVector<int> numericColumns;
    QVector<double> widths;
};

}  // namespace examora::sheets
