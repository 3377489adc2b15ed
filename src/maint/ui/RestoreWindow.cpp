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

#include <QAbstractButton>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QThread>

#include <exception>

namespace examora::ui {

RestoreWindow::RestoreWindow(DataModule& data, QWidget* parent)
    : BankFileWindow(data, QStringLiteral("TFrm_data_huiF"), QStringLiteral("数据还原"), {398, 199},
                     QStringLiteral("restore_bg.png"), parent),
      m_progress(new QProgressBar(this)) {
    m_progress->setObjectName(QStringLiteral("pbRestore"));
    m_progress->setGeometry(24, 122, width() - 48, 10);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 1000);
    m_progress->hide();
}

void RestoreWindow::reject() {
    // Closing the window while the backup is copied stops the copy; the bank stays as it was.
    if (m_busy) {
        m_stop = true;
        return;
    }
    BankFileWindow::reject();
}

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
    if (m_busy) return;
    bool ok = false;
    QString failureText = QStringLiteral("恢复失败，请重试!");
    try {
        BusyCursor busy;
        // The copy and its check on a thread of their own, the window answering meanwhile.
        m_busy = true;
        m_stop = false;
        // Only "取消" answers meanwhile: it stops the copy.
        QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>();
        buttons.removeIf([](QAbstractButton* b) { return b->objectName() == QLatin1String("SpeedButton3"); });
        for (QAbstractButton* b : buttons) b->setEnabled(false);
        m_progress->setValue(0);
        m_progress->show();
        QString part;
        std::exception_ptr failure;
        QEventLoop loop;
        const QPointer<QProgressBar> bar = m_progress;
        QThread* worker = QThread::create(
            [&, bankPath = m_data.bankPath(), source = m_chosen, shipped = base::shippedBankPath(base::appFolder())] {
                try {
                    part = maint::prepareRestore(bankPath, source, shipped, [&, bar](qint64 done, qint64 total) {
                        const int permille = total > 0 ? static_cast<int>(done * 1000 / total) : 1000;
                        QMetaObject::invokeMethod(bar, [bar, permille] {
                            if (bar) bar->setValue(permille);
                        });
                        return !m_stop.load();
                    });
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        worker->wait();
        delete worker;
        m_busy = false;
        m_progress->hide();
        for (QAbstractButton* b : buttons) b->setEnabled(true);
        if (failure) std::rethrow_exception(failure);
        maint::installRestore(m_data, part);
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
