// Start-up in process, offscreen: the creation order, the splash and its hand-over to the main window, and a
// bank that cannot be opened. Each test makes the folder it starts on (a bank or none, a picture or none); the
// window tests' hooks answer the boxes (leaving the program is confirmed with OK) and collect the error reports.

#include "GuiFixture.h"
#include "GuiTestMain.h"
#include "TestSupport.h"
#include "app/ui/MainWindow.h"
#include "app/ui/SplashWindow.h"
#include "app/ui/Startup.h"
#include "base/Log.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/MessageBox.h"
#include "store/BankLookups.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/Database.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace examora;
using namespace examora::ui;

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init() { m_hooks.install(); }
    void cleanup() {
        const QStringList errors = m_hooks.errors;
        m_hooks.uninstall();
        QVERIFY2(errors.isEmpty(), qPrintable(QStringLiteral("error reports left: ") + errors.join(u'\n')));
    }
    void startup_createsInOrder_handsOverAfterSplashTime();
    void startup_badBank_reportedAndGoesOn();
    void splash_placement();
    void recordsSetAside_toldOnceOverTheMainWindow();

private:
    test::WindowHooks m_hooks;
};

void TestStartup::startup_createsInOrder_handsOverAfterSplashTime() {
    QTemporaryDir tmp;
    const QString folder = test::makeAppFolder(tmp, test::sampleBank());
    QDir().mkpath(folder + QStringLiteral("Images"));
    QFile::copy(QStringLiteral(EXAMORA_APP_DIR "/Images/Splash.jpg"), folder + QStringLiteral("Images/Splash.jpg"));
    base::Log::setFolder(folder);

    QElapsedTimer clock;
    clock.start();
    Startup s(folder);
    s.createAll();
    QCOMPARE(s.creationOrder(),
             (QStringList{"TfrmSplash", "TFrm_Main", "Dm_Sqlite", "TFrm_PeopleMachineLogin", "TFrm_PeopleMachineType",
                          "TFrm_data_bak", "TFrm_data_huiF", "TFrm_Problem_Search", "TFrm_Knowledge", "TFrm_Feedback",
                          "TFrm_SetDate", "TFrm_Problem"}));
    QVERIFY(s.data().isOpen());
    QCOMPARE(s.splash()->size(), QSize(523, 285));
    s.showSplash();
    QVERIFY(s.splash()->isVisible());
    QVERIFY(!s.mainWindow()->isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(s.mainWindow()->isVisible(), 6000);
    QVERIFY2(clock.elapsed() >= 2400, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!s.splash()->isVisible());
    QCOMPARE(m_hooks.errors, QStringList());

    // The main window shows the product title and the bank's question total.
    const qint64 total = countBankQuestions(s.data().db());
    QVERIFY(total > 100);
    QCOMPARE(s.mainWindow()->statusText(0),
             QStringLiteral("                         正式版试题量：") + QString::number(total));
    QCOMPARE(s.mainWindow()->productTitle(), s.data().db().scalar(QStringLiteral("select ID from kemu")).toString());
    QCOMPARE(s.mainWindow()->mainFunctionType(), QStringLiteral("99"));

    // Closing the main window closes the splash: the program ends.
    QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
    s.mainWindow()->close();
    QVERIFY(!s.splash()->isVisible());
}

void TestStartup::startup_badBank_reportedAndGoesOn() {
    QTemporaryDir tmp;
    const QString folder = test::makeAppFolder(tmp, {});
    QFile bad(folder + QStringLiteral("data/Ql_Data.db3"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    base::Log::setFolder(folder);

    Startup s(folder);
    s.createAll();
    QVERIFY(!s.data().isOpen());
    QCOMPARE(m_hooks.errors.size(), 1);
    QVERIFY2(m_hooks.errors[0].contains(QStringLiteral("Ql_Data.db3")), qPrintable(m_hooks.errors[0]));
    // No picture in this folder: the splash shows empty and says so in the log.
    QVERIFY(!s.splash()->pictureLoaded());
    QVERIFY(QFile::exists(base::Log::pathFor(base::Log::now())));

    // The main window still comes up; its queries fail with a clear error instead of a crash.
    s.mainWindow()->show();
    QVERIFY(m_hooks.errors.size() >= 2);
    QVERIFY(m_hooks.errors.last().contains(QStringLiteral("未打开")));
    s.mainWindow()->close();
    m_hooks.errors.clear();  // read
}

void TestStartup::recordsSetAside_toldOnceOverTheMainWindow() {
    QTemporaryDir tmp;
    const QString folder = test::makeAppFolder(tmp, test::sampleBank());
    base::Log::setFolder(folder);
    {
        Database db;
        openBank(db, DataModule::bankPathFor(folder));
        db.exec(
            QStringLiteral("insert into tbl_records_aside (TABLE_NAME, OLD_LEVEL_ID, ITEM_KIND, QUESTION_TEXT, "
                           "ROW_DATA, SET_ASIDE_AT) values ('tbl_collect', 9001, 1, '旧题', '{}', 0), "
                           "('tbl_collect', 9002, 1, '旧题', '{}', 0)"));
    }
    QStringList told;
    setMessageHook([&](MessageKind, const QString& text) {
        told << text;
        return kAnswerOk;
    });
    for (int start = 0; start < 2; ++start) {
        Startup s(folder);
        s.createAll();
        s.showSplash();
        QTRY_VERIFY_WITH_TIMEOUT(s.mainWindow()->isVisible(), 6000);
        QTest::qWait(50);
        s.mainWindow()->close();
    }
    const QStringList aside = told.filter(QStringLiteral("已另行保存"));
    QCOMPARE(aside.size(), 1);
    QVERIFY2(aside[0].contains(QStringLiteral(" 2 ")), qPrintable(aside[0]));
}

void TestStartup::splash_placement() {
    QTemporaryDir tmp;
    base::Log::setFolder(tmp.path());
    SplashWindow splash(tmp.path());
    QCOMPARE(splash.placement(QRect(0, 0, 1920, 1080)), QPoint(698, 337));
    QCOMPARE(splash.placement(QRect(0, 0, 1024, 768)), QPoint(250, 181));
}

EXAMORA_GUI_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
