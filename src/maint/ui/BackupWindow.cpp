#include "BackupWindow.h"

#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ErrorTrace.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/MessageBox.h"
#include "base/ui/WindowChrome.h"
#include "maint/BankBackup.h"
#include "maint/MaintLogging.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace examora::ui {

const QString BankFileWindow::kFilter = QStringLiteral("All files (*.db3)|*.*");

namespace {
// The busy cursor while a large file is copied.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

BankFileWindow::BankFileWindow(DataModule& data, const QString& name, const QString& caption, QSize size,
                               const QString& background, QWidget* parent)
    : QDialog(parent), m_data(data), m_edit1(new QLineEdit(this)) {
    setObjectName(name);
    setWindowTitle(caption);
    setFixedSize(size);
    const QString images = appPath(currentAppFolder(), QStringLiteral("images"));

    auto* back = new QLabel(this);
    back->setObjectName(QStringLiteral("Img_Back"));
    back->setGeometry(0, 0, size.width(), size.height());
    back->setScaledContents(true);
    back->lower();
    back->setPixmap(QPixmap(images + QLatin1Char('/') + background));

    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setGeometry(24, 86, size.width() - 24 - 70, 28);
    auto* browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("SpeedButton1"));
    browse->setText(QStringLiteral("…"));
    browse->setAutoRaise(true);
    browse->setGeometry(size.width() - 64, 86, 40, 28);
    browse->setCursor(Qt::PointingHandCursor);

    const QString buttonStyle = QStringLiteral(
        "QPushButton{border-image:url(%1/dlg_btn_1.png) 4; color:#1d3f66; font-size:14px; padding:0;}"
        "QPushButton:hover{border-image:url(%1/dlg_btn_2.png) 4;}"
        "QPushButton:pressed{border-image:url(%1/dlg_btn_3.png) 4; padding-top:2px;}")
                                    .arg(images);
    browse->setAutoRaise(false);
    browse->setStyleSheet(QStringLiteral("QToolButton{border-image:url(%1/dlg_btn_1.png) 4; color:#1d3f66;}"
                                         "QToolButton:hover{border-image:url(%1/dlg_btn_2.png) 4;}"
                                         "QToolButton:pressed{border-image:url(%1/dlg_btn_3.png) 4;}")
                              .arg(images));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("SpeedButton2"));
    ok->setGeometry(size.width() - 24 - 2 * 90 - 10, size.height() - 56, 90, 32);
    ok->setStyleSheet(buttonStyle);
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("SpeedButton3"));
    cancel->setGeometry(size.width() - 24 - 90, size.height() - 56, 90, 32);
    cancel->setStyleSheet(buttonStyle);
    cancel->setAutoDefault(false);

    connect(browse, &QToolButton::clicked, this, [this] { speedButton1Click(); });
    connect(ok, &QPushButton::clicked, this, [this] { speedButton2Click(); });
    connect(cancel, &QPushButton::clicked, this, &BankFileWindow::speedButton3Click);

    centreOnScreen(this);
}

// ---- backup -----------------------------------------------------------------------------------------------

BackupWindow::BackupWindow(DataModule& data, QWidget* parent)
    : BankFileWindow(data, QStringLiteral("TFrm_data_bak"), QStringLiteral("数据备份"), {400, 200},
                     QStringLiteral("backup_bg.png"), parent) {
    m_edit1->setReadOnly(true);
}

void BackupWindow::speedButton1Click() {
    const QString path = chooseFile(
        this, {true, kFilter, maint::defaultBackupName(appNow().date())});
    if (path.isEmpty()) return;
    m_chosen = path;
    m_edit1->setText(path);
}

void BackupWindow::speedButton2Click() {
    if (m_edit1->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("请选择备份路径！"));
        return;
    }
    bool ok = false;
    try {
        BusyCursor busy;
        maint::backupBank(m_data.bankPath(), m_chosen);
        ok = true;
    } catch (const std::exception& e) {
        logCaught(lcMaint(), QStringLiteral("backup to %1").arg(QDir::toNativeSeparators(m_chosen)), e);
    }
    if (ok) {
        showInfo(QStringLiteral("备份成功！"));
        accept();
    } else {
        showInfo(QStringLiteral("备份失败，请重试！"));
    }
}

// ---- restore ----------------------------------------------------------------------------------------------

RestoreWindow::RestoreWindow(DataModule& data, QWidget* parent)
    : BankFileWindow(data, QStringLiteral("TFrm_data_huiF"), QStringLiteral("数据还原"), {398, 199},
                     QStringLiteral("restore_bg.png"), parent) {}

void RestoreWindow::speedButton1Click() {
    const QString path = chooseFile(this, {false, kFilter, {}});
    if (path.isEmpty()) return;
    // The dialog's last choice is what a restore copies, even when the path is refused for the field.
    m_chosen = path;
    if (!maint::isBackupPath(path)) {
        showInfo(QStringLiteral("请恢复您备份的文件！"));
        return;
    }
    m_edit1->setText(path);
}

void RestoreWindow::speedButton2Click() {
    if (m_edit1->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("请选择恢复路径！"));
        return;
    }
    bool ok = false;
    try {
        BusyCursor busy;
        maint::restoreBank(m_data, m_chosen);
        ok = true;
    } catch (const std::exception& e) {
        logCaught(lcMaint(), QStringLiteral("restore from %1").arg(QDir::toNativeSeparators(m_chosen)), e);
    }
    if (!ok) {
        // The live bank was left as it was; make sure it is open again.
        try {
            if (!m_data.isOpen()) m_data.reopen();
        } catch (const std::exception& e) {
            logCaught(lcMaint(), QStringLiteral("reopening the bank after a failed restore"), e);
        }
        showInfo(QStringLiteral("恢复失败，请重试!"));
        return;
    }
    emit restored();
    showInfo(QStringLiteral("成功恢复数据！"));
    accept();
}

}  // namespace examora::ui
