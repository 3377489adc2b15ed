/*
 * The backup dialog built on the shared bank file window. The browse button opens the file dialog
 * with a default name built from today's date, and 确定 copies the open bank to the chosen file and
 * reports success or failure in a message box.
 */
#include "BackupWindow.h"

#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/DataFolder.h"
#include "base/ErrorTrace.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/MessageBox.h"
#include "maint/BankBackup.h"
#include "maint/MaintLogging.h"
#include "store/DataModule.h"

#include <QDir>
#include <QLineEdit>

namespace examora::ui {

BackupWindow::BackupWindow(DataModule& data, QWidget* parent)
    : BankFileWindow(data, QStringLiteral("TFrm_data_bak"), QStringLiteral("数据备份"), {400, 200},
                     QStringLiteral("backup_bg.png"), parent) {
    // The path comes only from the file dialog, so the field cannot be typed into.
    m_pathField->setReadOnly(true);
}

void BackupWindow::browseForFile() {
    const QString path = chooseFile(this, {true, kFilter, maint::defaultBackupName(base::appNow().date()),
                                           base::fileDialogFolder(base::appFolder())});
    if (path.isEmpty()) return;
    m_chosen = path;
    m_pathField->setText(path);
}

void BackupWindow::copyBank() {
    // Only the field is checked here; the copy itself uses m_chosen, which browseForFile sets
    // together with the field.
    if (m_pathField->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("请选择备份路径！"));
        return;
    }
    bool ok = false;
    try {
        BusyCursor busy;
        maint::backupBank(m_data.bankPath(), m_chosen);
        ok = true;
    } catch (const std::exception& e) {
        // Any std::exception is logged with the target path and turned into the retry message, and
        // the window stays open.
        base::logCaught(lcMaint(), QStringLiteral("backup to %1").arg(QDir::toNativeSeparators(m_chosen)), e);
    }
    if (ok) {
        showInfo(QStringLiteral("备份成功！"));
        accept();
    } else {
        showInfo(QStringLiteral("备份失败，请重试！"), this);
    }
}

}  // namespace examora::ui
