// Attaching set-aside records killed for real at each of its steps, one step per run: after every kill the bank
// opens sound with the records either all still aside or all on the chosen question, never lost or doubled, and the
// attachment then goes through.

#include "RecordsAsideFixture.h"
#include "TestSupport.h"
#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/RecordsAside.h"

#include <QProcess>
#include <QtTest>

using namespace examora;

class TestAsideKill : public QObject {
    Q_OBJECT
private slots:
    void attachKilledAtEachStep_asideOrAttachedWhole();
};

void TestAsideKill::attachKilledAtEachStep_asideOrAttachedWhole() {
    QTemporaryDir tmp;
    const QString bank = test::makeBankWithRecordsAside(tmp.path());
    const QString work = tmp.filePath(QStringLiteral("work.db3"));
    const auto fresh = [&] {
        QFile::remove(work);
        QFile::remove(work + QStringLiteral("-journal"));
        QVERIFY(QFile::copy(bank, work));
    };
    QString before, after;
    {
        Database db;
        openBank(db, bank);
        before = test::recordsAsideState(db);
    }
    const int committed = static_cast<int>(AsideStep::Committed);
    int steps = 0;
    for (int stop = 1;; ++stop) {
        fresh();
        QProcess driver;
        driver.start(QStringLiteral(EXAMORA_ASIDE_DRIVER), {work, QString::number(stop)});
        QVERIFY(driver.waitForFinished(30000));
        const QStringList lines =
            QString::fromUtf8(driver.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty(), qPrintable(QString::fromUtf8(driver.readAllStandardError())));
        if (lines.last() == QLatin1String("done")) {
            // Every step has had its kill.
            QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
            QCOMPARE(driver.exitCode(), 0);
            Database db;
            openBank(db, work);
            QCOMPARE(test::recordsAsideState(db), after);
            break;
        }
        QCOMPARE(driver.exitStatus(), QProcess::CrashExit);
        const QStringList last = lines.last().split(QLatin1Char(' '));
        QCOMPARE(last.value(1).toInt(), stop);
        const int step = last.value(2).toInt();
        const QString where = QStringLiteral("killed at step %1 (%2)").arg(stop).arg(step);
        ++steps;

        // The next start finds the bank sound, as it was before or with the attachment whole.
        Database db;
        openBank(db, work);
        QVERIFY2(db.scalar(QStringLiteral("pragma integrity_check")).toString() == QLatin1String("ok"),
                 qPrintable(where));
        const QString state = test::recordsAsideState(db);
        if (step == committed) {
            if (after.isEmpty()) after = state;
            QVERIFY2(state == after, qPrintable(where + QStringLiteral(": not the whole attachment")));
            QVERIFY2(state != before, qPrintable(where + QStringLiteral(": the committed attachment was lost")));
        } else {
            QVERIFY2(state == before, qPrintable(where + QStringLiteral(": a half attachment")));
            // And the candidate can attach them now.
            RecordsAside(db).attach(test::kAside1003, 1, 1001);
            const QString retried = test::recordsAsideState(db);
            QVERIFY2(retried != before && (after.isEmpty() || retried == after), qPrintable(where));
            if (after.isEmpty()) after = retried;
        }
    }
    // A row at a time, then judging, the restart, the clean-up, the paths and the commit.
    QVERIFY2(steps >= test::kAsideRowsOf1003 + 6, qPrintable(QString::number(steps)));
}

QTEST_GUILESS_MAIN(TestAsideKill)
#include "tst_asidekill.moc"
