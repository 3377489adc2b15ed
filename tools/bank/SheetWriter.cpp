/*
 * Writes a sheets workbook to an .xlsx file through libxlsxwriter. The file is built at path plus
 * ".writing" and renamed over path only after the library has closed it without error. Two scope
 * guards keep that order on every exit: Closer closes the library workbook if a throw comes first,
 * and Leftover deletes the temporary file unless the rename went through. Each sheet gets the
 * widths of its matching layout and a frozen header row, and each cell is written either as a
 * number or as wrapped, top-aligned text.
 */
#include "SheetWriter.h"

#include "BankSource.h"

#include "store/DbError.h"
#include "store/DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cstdlib>

namespace examora::banktool {

namespace {

// Only the file name, not its folder, prefixes the reason, followed by a full-width colon.
[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw SourceError(QStringLiteral("%1：%2").arg(QFileInfo(path).fileName(), reason));
}

}  // namespace

void writeXlsx(const QString& path, const Workbook& book, const QVector<SheetLayout>& layouts) {
    checkSheetLimits(book);
    const QString tmp = path + QStringLiteral(".writing");
    // A temporary file left by an earlier run is removed before the new one is created.
    QFile::remove(tmp);
    // Whatever stops the writing, the half-written file goes.
    struct Leftover {
        QString file;
        ~Leftover() {
            if (!file.isEmpty()) QFile::remove(file);
        }
    } leftover{tmp};
    lxw_workbook* workbook = workbook_new(QFile::encodeName(tmp).constData());
    if (!workbook) fail(path, QStringLiteral("无法创建文件"));
    struct Closer {
        lxw_workbook* wb;
        ~Closer() {
            if (wb) workbook_close(wb);
        }
    } closer{workbook};
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_bg_color(header, 0xDDEBF7);
    lxw_format* wrap = workbook_add_format(workbook);
    format_set_text_wrap(wrap);
    format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);
    for (const SheetTable& sheet : book) {
        lxw_worksheet* ws = workbook_add_worksheet(workbook, sheet.name.toUtf8().constData());
        if (!ws) fail(path, QStringLiteral("无法添加工作表“%1”").arg(sheet.name));
        SheetLayout layout;
        // A later matching layout overrides an earlier one. With no match the default layout
        // applies, which has no widths and no numeric columns.
        for (const SheetLayout& l : layouts)
            if (l.sheet == sheet.name) layout = l;
        for (int c = 0; c < layout.widths.size(); ++c)
            worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), layout.widths[c], nullptr);
        worksheet_freeze_panes(ws, 1, 0);
        for (int r = 0; r < sheet.rows.size(); ++r) {
            for (const SheetRow::Cell& cell : sheet.rows[r].cells()) {
                const int c = cell.column;
                const QString& value = cell.text;
                lxw_error rc = LXW_NO_ERROR;
                bool ok = false;
                const qlonglong number = value.toLongLong(&ok);
                // A cell becomes a number only below the header row, only in a numeric column, and
                // only when its text round-trips exactly, so "007" or "+5" stay text. Its
                // magnitude must also be under 2^53, the range where a double holds every integer
                // exactly.
                if (r > 0 && ok && layout.numericColumns.contains(c) && QString::number(number) == value &&
                    std::llabs(number) < (1LL << 53))
                    rc = worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                                static_cast<double>(number), nullptr);
                else
                    rc = worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                                value.toUtf8().constData(), r == 0 ? header : wrap);
                // columnName turns the zero-based column into the letter shown in the message, and
                // the row is printed one-based.
                if (rc == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                    fail(path, QStringLiteral("工作表“%1” 第 %2 行 %3 列：单元格超过 32767 个字符")
                                   .arg(sheet.name)
                                   .arg(r + 1)
                                   .arg(columnName(c)));
                if (rc != LXW_NO_ERROR)
                    fail(path,
                         QStringLiteral("写入工作表“%1”失败：%2").arg(sheet.name, QString::fromUtf8(lxw_strerror(rc))));
            }
        }
    }
    // The guard is cleared before the explicit close, so a failing close is not repeated in
    // Closer's destructor.
    closer.wb = nullptr;
    const lxw_error rc = workbook_close(workbook);
    if (rc != LXW_NO_ERROR) fail(path, QStringLiteral("写入失败：%1").arg(QString::fromUtf8(lxw_strerror(rc))));
    renameDurably(tmp, path);
    // This is reached only after the rename succeeds. If renameDurably throws, Leftover still
    // removes the temporary file.
    leftover.file.clear();
}

}  // namespace examora::banktool
