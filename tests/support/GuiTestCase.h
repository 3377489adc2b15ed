#pragma once

// The base of a window test suite. Every test function starts on a fresh application folder with the program's
// pictures and its own copy of a bank, with the hooks installed (message boxes recorded and answered, error reports
// collected, outside programs recorded); at its end no error report may be left unread. What is open on the folder
// is the suite's choice: nothing (the test opens the program itself, after changing the bank), the bank in a data
// module, or the whole program as it starts.
//
// A suite derives from it; its own init() and cleanup(), when it has them, call startWindowTest() first and
// endWindowTest() last (initTestCase() and cleanupTestCase() likewise startWindowSuite() and endWindowSuite()).
// A test that expects an error report reads it and clears m_hooks.errors.

#include "GuiFixture.h"
#include "app/ui/Startup.h"
#include "store/DataModule.h"

#include <QObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace examora::test {

// What is open on a test's application folder.
enum class Opens {
    Folder,   // nothing: the test opens what it needs
    Bank,     // the bank in a data module (m_data)
    Program,  // the program, every window created as at start-up (m_startup)
};

// How long one folder, bank and program last.
enum class Lifetime {
    EachTest,  // fresh for every test function
    Suite,     // made in initTestCase(), where a suite's test functions go on from each other's windows; the hooks
               // and the closing check stay per test function
};

// Makes, in `dir`, the bank a test folder gets a copy of, and returns its path.
using BankMaker = std::function<QString(const QString& dir)>;

class GuiTestCase : public QObject {
    Q_OBJECT
public:
    // `bank` none: the sample bank the build assembles.
    explicit GuiTestCase(Opens opens = Opens::Bank, Pictures pictures = Pictures::Program,
                         Lifetime lifetime = Lifetime::EachTest, BankMaker bank = {});

protected:
    void startWindowSuite();
    void endWindowSuite();
    void startWindowTest();
    void endWindowTest();

    // The program's main window shown and exposed, its update check stopped (no network in the tests).
    void showMainWindow();

    std::unique_ptr<QTemporaryDir> m_tmp;    // the folder of the test function (or suite), the application folder in it
    QString m_folder;                        // the application folder, ending in '/'
    std::unique_ptr<DataModule> m_data;      // Opens::Bank: its bank, open
    std::unique_ptr<ui::Startup> m_startup;  // Opens::Program: the program
    WindowHooks m_hooks;

private slots:
    void initTestCase() { startWindowSuite(); }
    void cleanupTestCase() { endWindowSuite(); }
    void init() { startWindowTest(); }
    void cleanup() { endWindowTest(); }

private:
    void makeFolder();
    void dropFolder();

    Opens m_opens;
    Pictures m_pictures;
    Lifetime m_lifetime;
    BankMaker m_bank;
};

}  // namespace examora::test
