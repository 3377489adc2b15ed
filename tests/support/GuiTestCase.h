#pragma once

// The base of a window test suite. Every test function starts on a fresh application folder with the program's
// pictures and its own copy of a bank, open in a data module, with the hooks installed (message boxes recorded and
// answered, error reports collected, outside programs recorded); at its end no error report may be left unread.
//
// A suite derives from it; its own init() and cleanup(), when it has them, call startWindowTest() first and
// endWindowTest() last. A test that expects an error report reads it and clears m_hooks.errors.

#include "GuiFixture.h"
#include "store/DataModule.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace examora::test {

class GuiTestCase : public QObject {
    Q_OBJECT
public:
    // `bankFile` empty: the sample bank the build assembles.
    explicit GuiTestCase(Pictures pictures = Pictures::Program, const QString& bankFile = QString());

protected:
    void startWindowTest();
    void endWindowTest();

    std::unique_ptr<QTemporaryDir> m_tmp;  // the test function's own folder, the application folder inside it
    QString m_folder;                      // the application folder, ending in '/'
    std::unique_ptr<DataModule> m_data;    // its bank, open
    WindowHooks m_hooks;

private slots:
    void init() { startWindowTest(); }
    void cleanup() { endWindowTest(); }

private:
    Pictures m_pictures;
    QString m_bankFile;
};

}  // namespace examora::test
