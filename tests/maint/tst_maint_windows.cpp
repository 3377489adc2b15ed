// The exam date, backup and restore windows driven headless, with the file dialog and the message boxes
// answered by the test.

#include "GuiFixture.h"
#include "GuiTestCase.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "base/AppValues.h"
#include "base/Log.h"
#include "base/LogHandler.h"
#include "base/QtTranslations.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/MessageBox.h"
#include "maint/BankBackup.h"
#include "maint/Countdown.h"
#include "maint/ui/BackupWindow.h"
#include "maint/ui/RestoreWindow.h"
#include "maint/ui/SetDateWindow.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/DurableFile.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace examora;
using namespace examora::ui;

namespace {
// The first file dialog that shows, once it has: what it offered, and its answer.
struct SeenDialog {
    QString role;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QString offered;  // the file selected when it opened
};

// Answers the next file dialog with `answer` (empty: cancel) from the event loop its exec() runs. A dialog that
// does not close on the answer (a name it did not take) is cancelled after a while, so the test fails, not hangs.
void answerNextFileDialog(SeenDialog& seen, const QString& answer) {
    auto* poll = new QTimer;
    auto answered = std::make_shared<QPointer<QFileDialog>>();
    auto waited = std::make_shared<int>(-1);  // polls since the answer; -1: not answered yet
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, answer, answered, waited] {
        if (*waited >= 0) {
            if (!*answered || !(*answered)->isVisible() || ++*waited > 250) {
                if (*answered && (*answered)->isVisible()) {
                    qWarning("the file dialog did not take %s", qPrintable(answer));
                    (*answered)->reject();
                }
                poll->stop();
                poll->deleteLater();
            }
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            seen = {dialog->windowRole(), dialog->acceptMode(), dialog->fileMode(), dialog->selectedFiles().value(0)};
            if (answer.isEmpty()) {
                poll->stop();
                poll->deleteLater();
                dialog->reject();
                return;
            }
            // selectFile leaves the name field alone while it has the focus (an active dialog gives it the focus).
            if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
            dialog->selectFile(answer);
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                name && name->text().isEmpty())
                name->setText(answer);
            *answered = dialog;
            *waited = 0;
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog's override is protected; it still runs
            return;
        }
    });
    poll->start(20);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TestMaintWindows : public test::GuiTestCase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void setDate_showSaveCancel();
    void setDate_chineseCalendar();
    void backup_window();
    void backup_unwritableFolder_leavesLogLine();
    void fileDialogs_everyFileListed_chineseTexts();
    void restore_window_namingRuleAndLastChoice();
    void restore_window_badFileRefused_goodFileRestored();
    void browse_realFileDialog_data();
    void browse_realFileDialog();

private:
    void click(QWidget* window, const char* name) {
        auto* b = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QStringList texts() const {
        QStringList out;
        for (const auto& m : m_hooks.messages) out << m.second;
        return out;
    }

    QList<FileRequest> m_requests;
    QString m_nextFile;
};

void TestMaintWindows::init() {
    startWindowTest();
    m_requests.clear();
    setFileDialogHook([this](const FileRequest& r) {
        m_requests << r;
        return m_nextFile;
    });
    base::setAppClock([] { return QDateTime(QDate(2015, 3, 1), QTime(10, 0)); });
}

void TestMaintWindows::cleanup() {
    base::removeLogHandler();
    base::Log::setClock({});
    setFileDialogHook({});
    base::setAppClock({});
    endWindowTest();
}

void TestMaintWindows::setDate_showSaveCancel() {
    SetDateWindow w(*m_data);
    QCOMPARE(w.windowTitle(), QStringLiteral("设置考试日期"));
    QCOMPARE(w.size(), QSize(389, 63));
    QSignalSpy saved(&w, &SetDateWindow::examDateSaved);
    w.show();
    QCOMPARE(w.picker()->date(), QDate(2015, 3, 1));  // nothing saved yet: today

    w.picker()->setDate(QDate(2015, 3, 3));
    click(&w, "AeroButton1");
    QVERIFY(!w.isVisible());
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0).at(0).toInt(), 1);
    QCOMPARE(m_hooks.messages,
             (QList<QPair<MessageKind, QString>>{{MessageKind::System, QStringLiteral("考试时间设定成功！！！")}}));
    QCOMPARE(maint::loadExamDate(m_data->db())->date(), QDate(2015, 3, 3));

    // Shown again: the stored date. Cancel saves nothing.
    w.show();
    QCOMPARE(w.picker()->date(), QDate(2015, 3, 3));
    w.picker()->setDate(QDate(2015, 6, 1));
    click(&w, "AeroButton2");
    QCOMPARE(saved.size(), 1);
    QCOMPARE(maint::loadExamDate(m_data->db())->date(), QDate(2015, 3, 3));

    // A second save edits the one row.
    w.show();
    w.picker()->setDate(QDate(2015, 2, 27));
    click(&w, "AeroButton1");
    QCOMPARE(saved.at(1).at(0).toInt(), -2);
    QCOMPARE(m_data->db().scalar(QStringLiteral("select count(*) from TBL_SETDATE")).toInt(), 1);
    QCOMPARE(m_hooks.errors, QStringList());
}

void TestMaintWindows::setDate_chineseCalendar() {
    SetDateWindow w(*m_data);
    QVERIFY(w.picker()->calendarPopup());
    const QLocale locale = w.picker()->calendarWidget()->locale();
    QStringList days, months;
    for (int d = 1; d <= 7; ++d) days << locale.dayName(d, QLocale::ShortFormat);
    for (int m = 1; m <= 12; ++m) months << locale.standaloneMonthName(m, QLocale::LongFormat);
    QCOMPARE(days, (QStringList{"周一", "周二", "周三", "周四", "周五", "周六", "周日"}));
    QCOMPARE(months, (QStringList{"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月",
                                  "十一月", "十二月"}));
    QCOMPARE(w.picker()->calendarWidget()->firstDayOfWeek(), Qt::Monday);
    // The text cannot be typed into.
    w.show();
    const QDate before = w.picker()->date();
    QTest::keyClicks(w.picker(), QStringLiteral("1999"));
    QCOMPARE(w.picker()->date(), before);
}

void TestMaintWindows::backup_window() {
    BackupWindow w(*m_data);
    QCOMPARE(w.windowTitle(), QStringLiteral("数据备份"));
    QCOMPARE(w.size(), QSize(400, 200));
    QVERIFY(w.pathField()->isReadOnly());
    w.show();

    click(&w, "SpeedButton2");
    QCOMPARE(texts(), QStringList{"请选择备份路径！"});
    QVERIFY(w.isVisible());

    // Confirming the dialog with its default name.
    m_nextFile = m_tmp->filePath(QStringLiteral("Quillary医药软件数据备份20150301"));
    click(&w, "SpeedButton1");
    QCOMPARE(m_requests.size(), 1);
    QVERIFY(m_requests[0].save);
    QCOMPARE(m_requests[0].filter, QStringLiteral("All files (*.db3)|*.*"));
    QCOMPARE(m_requests[0].defaultName, QStringLiteral("Quillary医药软件数据备份20150301"));
    QCOMPARE(qtFilter(m_requests[0].filter), QStringLiteral("All files (*.db3) (*)"));
    QCOMPARE(w.pathField()->text(), m_nextFile);
    click(&w, "SpeedButton2");
    QCOMPARE(texts().last(), QStringLiteral("备份成功！"));
    QVERIFY(!w.isVisible());
    maint::validateBank(m_nextFile);

    // A destination that cannot be written: the window stays open.
    w.show();
    m_nextFile = m_tmp->filePath(QStringLiteral("missing/Quillary医药软件数据备份"));
    click(&w, "SpeedButton1");
    click(&w, "SpeedButton2");
    QCOMPARE(texts().last(), QStringLiteral("备份失败，请重试！"));
    QVERIFY(w.isVisible());
    QVERIFY(!QFile::exists(m_nextFile));
    // The live bank itself, as the save dialog offers it after "replace?": refused, and the bank keeps working.
    const QByteArray bank = readAll(m_data->bankPath());
    m_nextFile = m_data->bankPath();
    click(&w, "SpeedButton1");
    click(&w, "SpeedButton2");
    QCOMPARE(texts().last(), QStringLiteral("备份失败，请重试！"));
    QVERIFY(w.isVisible());
    QCOMPARE(readAll(m_data->bankPath()), bank);
    m_data->db().exec(QStringLiteral("delete from tbl_temp_threetree"));
    // A folder that refuses writes (a full or read-only disk): no file appears.
    m_nextFile = m_tmp->filePath(QStringLiteral("refused"));
    setDurableWriteFault([] { return true; });
    click(&w, "SpeedButton1");
    click(&w, "SpeedButton2");
    setDurableWriteFault({});
    QCOMPARE(texts().last(), QStringLiteral("备份失败，请重试！"));
    QVERIFY(w.isVisible());
    QCOMPARE(QDir(m_tmp->path()).entryList({QStringLiteral("refused*")}, QDir::Files), QStringList());
    // Cancelling the dialog keeps the field.
    const QString kept = w.pathField()->text();
    m_nextFile.clear();
    click(&w, "SpeedButton1");
    QCOMPARE(w.pathField()->text(), kept);
}

void TestMaintWindows::backup_unwritableFolder_leavesLogLine() {
    const QDateTime when(QDate(2015, 3, 1), QTime(10, 0, 5));
    base::Log::setFolder(m_folder);
    base::Log::setClock([&] { return when; });
    // A file where the folder should be: not even root can write below it.
    QFile blocker(m_tmp->filePath(QStringLiteral("backups")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_nextFile = m_tmp->filePath(QStringLiteral("backups/Quillary医药软件数据备份20150301"));
    BackupWindow w(*m_data);
    w.show();
    click(&w, "SpeedButton1");
    base::installLogHandler();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^backup to .*数据备份20150301: \\[")));
    click(&w, "SpeedButton2");
    base::removeLogHandler();

    QCOMPARE(texts(), QStringList{"备份失败，请重试！"});
    const QStringList lines = QString::fromLocal8Bit(readAll(base::Log::pathFor(when)))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                  .filter(QStringLiteral("examora.maint"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(QStringLiteral("2015-03-01 10:00:05  warning examora.maint: backup to ") +
                                 QDir::toNativeSeparators(m_nextFile) + QStringLiteral(": [examora::")),
             qPrintable(lines[0]));
    // The reason is in the line, not only that it failed.
    QVERIFY2(lines[0].contains(QStringLiteral("中写入文件")), qPrintable(lines[0]));
}

void TestMaintWindows::fileDialogs_everyFileListed_chineseTexts() {
    // Qt's own texts come from the program's folder, where the build puts them; elsewhere from Qt's own folder.
    QCOMPARE(base::installQtTranslations(QStringLiteral(EXAMORA_APP_DIR "/")),
             QStringLiteral(EXAMORA_APP_DIR "/translations/qtbase_zh_CN.qm"));
    QCOMPARE(base::installQtTranslations(m_tmp->path()),
             QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm"));

    // A backup under its default name has no dot; the restore dialog must list it.
    const QString folder = m_tmp->filePath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    for (const char* name : {"Quillary医药软件数据备份20150301", "older.db3", "notes.txt"}) {
        QFile f(folder + QLatin1Char('/') + QString::fromUtf8(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    for (const bool save : {false, true}) {
        const auto dialog = makeFileDialog(
            nullptr, {save, BankFileWindow::kFilter, QStringLiteral("Quillary医药软件数据备份20150302"), folder});
        dialog->show();
        // It opens in the folder asked for, with the default name offered for a save.
        QCOMPARE(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                 QFileInfo(folder).canonicalFilePath());
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
                 save ? QStringLiteral("Quillary医药软件数据备份20150302") : QString());
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText(),
                 QStringLiteral("All files (*.db3)"));
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        auto listed = [list] {
            QStringList names;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                names << list->model()->index(row, 0, list->rootIndex()).data().toString();
            names.sort();
            return names;
        };
        QTRY_COMPARE(listed(), (QStringList{"Quillary医药软件数据备份20150301", "notes.txt", "older.db3"}));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QCOMPARE(buttons->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Open)->text(),
                 save ? QStringLiteral("保存(&S)") : QStringLiteral("打开(&O)"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(), QStringLiteral("文件名称(&N)："));
    }
    // The replace question's answers and the OK of an error box.
    QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
}

void TestMaintWindows::restore_window_namingRuleAndLastChoice() {
    RestoreWindow w(*m_data);
    QCOMPARE(w.windowTitle(), QStringLiteral("数据还原"));
    QCOMPARE(w.size(), QSize(398, 199));
    QVERIFY(!w.pathField()->isReadOnly());
    w.show();
    click(&w, "SpeedButton2");
    QCOMPARE(texts(), QStringList{"请选择恢复路径！"});

    // A backup in a folder named with the stem is accepted whatever its own name.
    const QString folder = m_tmp->filePath(QStringLiteral("Quillary医药软件数据备份"));
    QDir().mkpath(folder);
    const QString good = folder + QStringLiteral("/mine.bin");
    maint::backupBank(m_data->bankPath(), good);
    m_nextFile = good;
    click(&w, "SpeedButton1");
    QCOMPARE(w.pathField()->text(), good);
    QVERIFY(!m_requests[0].save);
    QCOMPARE(m_requests[0].filter, QStringLiteral("All files (*.db3)|*.*"));

    // A file outside the naming rule is refused for the field, but it is the dialog's last choice.
    const QString other = m_tmp->filePath(QStringLiteral("other.db3"));
    QFile::copy(good, other);
    m_data->db().exec(QStringLiteral("delete from kemu; insert into kemu (ID, mz) values ('CHANGED', 'x')"));
    {
        Database db;
        openBank(db, other);
        db.exec(QStringLiteral("update kemu set ID = 'OTHER'"));
    }
    m_nextFile = other;
    click(&w, "SpeedButton1");
    QCOMPARE(texts().last(), QStringLiteral("请恢复您备份的文件！"));
    QCOMPARE(w.pathField()->text(), good);
    // A typed path is not what gets copied either.
    w.pathField()->setText(QStringLiteral("/typed/path"));
    click(&w, "SpeedButton2");
    QCOMPARE(texts().last(), QStringLiteral("成功恢复数据！"));
    QCOMPARE(m_data->db().scalar(QStringLiteral("select ID from kemu")).toString(), QStringLiteral("OTHER"));
}

void TestMaintWindows::browse_realFileDialog_data() {
    QTest::addColumn<bool>("backup");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("backup") << true << false;
    QTest::newRow("backup, cancelled") << true << true;
    QTest::newRow("restore") << false << false;
    QTest::newRow("restore, cancelled") << false << true;
}

// The browse button opens Qt's own dialog (no hook): a role that outside drivers find it by, the mode, the
// backup's default name offered, and the chosen path in the field.
void TestMaintWindows::browse_realFileDialog() {
    QFETCH(bool, backup);
    QFETCH(bool, cancel);
    setFileDialogHook({});
    const QString chosen = m_tmp->filePath(QStringLiteral("Quillary医药软件数据备份e2e.db3"));
    if (!backup) maint::backupBank(m_data->bankPath(), chosen);
    std::unique_ptr<BankFileWindow> w;
    if (backup)
        w = std::make_unique<BackupWindow>(*m_data);
    else
        w = std::make_unique<RestoreWindow>(*m_data);
    w->show();

    SeenDialog seen;
    answerNextFileDialog(seen, cancel ? QString() : chosen);
    click(w.get(), "SpeedButton1");
    QCOMPARE(seen.role, backup ? kSaveFileRole : kOpenFileRole);
    QCOMPARE(seen.acceptMode, backup ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(seen.fileMode, backup ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (backup) QCOMPARE(QFileInfo(seen.offered).fileName(), QStringLiteral("Quillary医药软件数据备份20150301"));
    QCOMPARE(w->pathField()->text(), cancel ? QString() : chosen);
    QCOMPARE(texts(), QStringList());
}

void TestMaintWindows::restore_window_badFileRefused_goodFileRestored() {
    RestoreWindow w(*m_data);
    QSignalSpy restored(&w, &RestoreWindow::restored);
    w.show();
    const QString bad = m_tmp->filePath(QStringLiteral("Quillary医药软件数据备份20150301"));
    {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    const QByteArray before = readAll(m_data->bankPath());
    m_nextFile = bad;
    click(&w, "SpeedButton1");
    click(&w, "SpeedButton2");
    QCOMPARE(texts().last(), QStringLiteral("恢复失败，请重试!"));
    QVERIFY(w.isVisible());
    QVERIFY(m_data->isOpen());
    QCOMPARE(restored.size(), 0);
    QCOMPARE(readAll(m_data->bankPath()), before);

    const QString good = m_tmp->filePath(QStringLiteral("Quillary医药软件数据备份20150302"));
    m_data->db().exec(QStringLiteral("insert into tbl_collect (LEVEL_ID, FUNCTION_TYPE) values (42, 1)"));
    maint::backupBank(m_data->bankPath(), good);
    m_data->db().exec(QStringLiteral("delete from tbl_collect"));
    m_nextFile = good;
    click(&w, "SpeedButton1");
    // The copy is made off the window's thread, its progress shown; the bank is swapped on the window's thread.
    QMap<maint::MaintStep, bool> onWindowThread;
    maint::setMaintProbe([&onWindowThread](maint::MaintStep s) {
        onWindowThread.insert(s, QThread::currentThread() == qApp->thread());
    });
    auto reset = qScopeGuard([] { maint::setMaintProbe({}); });
    click(&w, "SpeedButton2");
    QCOMPARE(texts().last(), QStringLiteral("成功恢复数据！"));
    QCOMPARE(onWindowThread.value(maint::MaintStep::RestoreCopied, true), false);
    QCOMPARE(onWindowThread.value(maint::MaintStep::RestoreOpened, false), true);
    QCOMPARE(w.progressBar()->value(), w.progressBar()->maximum());
    QVERIFY(!w.isVisible());
    QCOMPARE(restored.size(), 1);
    QCOMPARE(m_data->db().scalar(QStringLiteral("select LEVEL_ID from tbl_collect")).toInt(), 42);
    QVERIFY(!m_data->practiceTree().isEmpty());
}

EXAMORA_GUI_TEST_MAIN(TestMaintWindows)
#include "tst_maint_windows.moc"
