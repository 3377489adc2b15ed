#include "GuiTestCase.h"

#include "TestSupport.h"

#include <QFile>
#include <QTest>

namespace examora::test {

GuiTestCase::GuiTestCase(Pictures pictures, const QString& bankFile) : m_pictures(pictures), m_bankFile(bankFile) {}

void GuiTestCase::startWindowTest() {
    m_data.reset();
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_folder = makeWindowTestFolder(*m_tmp, m_bankFile.isEmpty() ? sampleBank() : m_bankFile, m_pictures);
    // The built bank may be read-only; the test's copy is the candidate's own.
    const QString bank = DataModule::bankPathFor(m_folder);
    QVERIFY2(QFile::exists(bank), qPrintable(bank));
    QFile(bank).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    m_data = std::make_unique<DataModule>(m_folder);
    m_data->create();
    m_hooks.install();
}

void GuiTestCase::endWindowTest() {
    const QStringList errors = m_hooks.errors;
    m_hooks.uninstall();
    m_data.reset();
    QVERIFY2(errors.isEmpty(), qPrintable(QStringLiteral("error reports left: ") + errors.join(u'\n')));
}

}  // namespace examora::test
