#include "RestoreWindow.h"

#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/DataFolder.h"
#include "base/ErrorTrace.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/MessageBox.h"
#include "maint/BankBackup.h"
#include "maint/MaintLogging.h"
#include "store/BankCarry.h"
#include "store/DataModule.h"

#include <QDir>
#include <QLineEdit>

namespace examora::ui {

RestoreWindow::RestoreWindow(DataModule& data, QWidget* parent)
    : BankFileWindow(data, QStringLiteral("TFrm_data_huiF"), QStringLiteral("数据还原"), {398, 199},
                     QStringLiteral("restore_bg.png"), parent) {}

void RestoreWindow::browseForFile() {
    const QString path = chooseFile(this, {false, kFilter, {}, base::fileDialogFolder(base::appFolder())});
    if (path.isEmpty()) return;
    // The dialog's last choice is what a restore copies, even when the path is refused for the field.
    m_chosen = path;
    if (!maint::isBackupPath(path)) {
        showInfo(QStringLiteral("请恢复您备份的文件！"));
        return;
    }
    m_pathField->setText(path);
}

void RestoreWindow::copyBank() {
    if (m_pathField->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("请选择恢复路径！"));
        return;
    }
    bool ok = false;
    QString failureText = QStringLiteral("恢复失败，请重试!");
    try {
        BusyCursor busy;
        maint::restoreBank(m_data, m_chosen, base::shippedBankPath(base::appFolder()));
        ok = true;
    } catch (const maint::BackupError& e) {
        base::logCaught(lcMaint(), QStringLiteral("restore from %1").arg(QDir::toNativeSeparators(m_chosen)), e);
        if (!e.userText().isEmpty()) failureText = e.userText();
    } catch (const std::exception& e) {
        base::logCaught(lcMaint(), QStringLiteral("restore from %1").arg(QDir::toNativeSeparators(m_chosen)), e);
    }
    if (!ok) {
        // The live bank was left as it was; make sure it is open again.
        try {
            if (!m_data.isOpen()) m_data.reopen();
        } catch (const std::exception& e) {
            base::logCaught(lcMaint(), QStringLiteral("reopening the bank after a failed restore"), e);
        }
        showInfo(failureText, this);
        return;
    }
    emit restored();
    showInfo(QStringLiteral("成功恢复数据！"));
    // A backup of an older release's bank was brought to the current questions: answers on corrected questions were
    // judged again and records of questions that are gone were kept aside; the candidate is told once of each.
    try {
        if (const qint64 corrected = untoldCorrections(m_data.db()); corrected > 0) {
            markCorrectionsTold(m_data.db());
            showInfo(correctionsText(corrected));
        }
        if (const qint64 aside = untoldRecordsAside(m_data.db()); aside > 0) {
            markRecordsAsideTold(m_data.db());
            showInfo(recordsAsideText(aside));
        }
    } catch (const std::exception& e) {
        base::logCaught(lcMaint(), QStringLiteral("records set aside by the restore"), e);
    }
    accept();
}

}  // namespace examora::ui
