/*
 * Builds, opens and drops the temporary application folder of a window test, and checks the error
 * reports around it. makeFolder makes a fresh folder with a copy of the bank and opens on it what
 * the suite's Opens asks for; dropFolder lets go of all of it, the opened parts before the
 * directory. With Lifetime::Suite the folder is made once in startWindowSuite, under hooks
 * installed only for that step; with EachTest it is made in startWindowTest and dropped in
 * endWindowTest. The hooks are installed for every test function, and its end fails on any error
 * report still in m_hooks.errors.
 */
#include "GuiTestCase.h"

#include "TestSupport.h"
#include "app/ui/MainWindow.h"
#include "app/ui/UpdateCheck.h"

#include <QFile>
#include <QTest>

namespace examora::test {

GuiTestCase::GuiTestCase(Opens opens, Pictures pictures, Lifetime lifetime, BankMaker bank)
    : m_opens(opens), m_pictures(pictures), m_lifetime(lifetime), m_bank(std::move(bank)) {}

void GuiTestCase::makeFolder() {
    // Whatever an earlier call made is closed and removed first, so a second call starts on a new
    // directory.
    dropFolder();
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    // A BankMaker writes its bank into the new temporary directory itself; without one the build's
    // sample bank is the source.
    const QString source = m_bank ? m_bank(m_tmp->path()) : sampleBank();
    QVERIFY2(QFile::exists(source), qPrintable(source));
    m_folder = makeWindowTestFolder(*m_tmp, source, m_pictures);
    // The built bank may be read-only; the test's copy is the candidate's own.
    const QString bank = DataModule::bankPathFor(m_folder);
    QVERIFY2(QFile::exists(bank), qPrintable(bank));
    QFile(bank).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (m_opens == Opens::Bank) {
        m_data = std::make_unique<DataModule>(m_folder);
        m_data->create();
    } else if (m_opens == Opens::Program) {
        m_startup = std::make_unique<ui::Startup>(m_folder);
        m_startup->createAll();
        QVERIFY(m_startup->data().isOpen());
    }
}

// The program and the data module are released before the temporary directory that holds their
// files is removed.
void GuiTestCase::dropFolder() {
    m_startup.reset();
    m_data.reset();
    m_tmp.reset();
    m_folder.clear();
}

void GuiTestCase::startWindowSuite() {
    if (m_lifetime == Lifetime::EachTest) return;
    // What the program reports while it starts is the suite's failure, not a box nobody answers.
    m_hooks.install();
    makeFolder();
    // The reports are copied before uninstall, so the check below still has them once the hooks
    // are gone.
    const QStringList errors = m_hooks.errors;
    m_hooks.uninstall();
    QVERIFY2(errors.isEmpty(), qPrintable(QStringLiteral("error reports at start: ") + errors.join(u'\n')));
}

void GuiTestCase::endWindowSuite() { dropFolder(); }

void GuiTestCase::startWindowTest() {
    m_hooks.install();
    if (m_lifetime == Lifetime::EachTest) makeFolder();
}

void GuiTestCase::endWindowTest() {
    if (m_lifetime == Lifetime::EachTest) {
        // Windows go before the hooks: what they report while closing is still read.
        m_startup.reset();
        m_data.reset();
    }
    const QStringList errors = m_hooks.errors;
    m_hooks.uninstall();
    // With Lifetime::Suite the folder, bank and program stay for the next test function; only
    // EachTest drops them here.
    if (m_lifetime == Lifetime::EachTest) dropFolder();
    QVERIFY2(errors.isEmpty(), qPrintable(QStringLiteral("error reports left: ") + errors.join(u'\n')));
}

void GuiTestCase::showMainWindow() {
    QVERIFY(m_startup);
    m_startup->mainWindow()->show();
    m_startup->mainWindow()->updateCheck()->timer()->stop();
    QVERIFY(QTest::qWaitForWindowExposed(m_startup->mainWindow()));
}

}  // namespace examora::test
