#pragma once

#include "store/BankCarry.h"

#include <QString>

#include <functional>

namespace examora {
class DataModule;
}

namespace examora::base {

// Whether the program's user may keep the bank and the log in the program folder: the bank and its folder (SQLite
// writes its journal beside the bank) and the log folder can be written there.
bool programFolderWritable(const QString& programFolder);

// The folder the program writes, with its trailing separator: the bank (data/Ql_Data.db3), the daily log (log/),
// the fetched release marker and every other file the program makes. It is the program folder where its user may
// write it (the build's folder, a portable copy, a per-user install); otherwise, as for an install shared by every
// user, the user's own application data folder. The pictures and the shipped bank are always read from the
// program folder. `userFolder` empty means the platform's application data folder.
// The user's folder is one per edition (the shipped bank's update folder), so two installs of different subjects
// never share a bank; `userBase` empty means the platform's application data folder. Once the user's folder holds
// a bank this program folder made there, it is chosen whatever the program folder's permissions become. The data
// folder of earlier releases (the bank right in `userBase`) is moved into its edition's folder.
QString chooseDataFolder(const QString& programFolder, const QString& userBase = {});

// The name of the per-edition folder for the bank a program folder ships ("default" without one).
QString editionFolderName(const QString& programFolder);

// chooseDataFolder, decided once per program folder for the run, so every part of the program agrees.
QString dataFolderFor(const QString& programFolder);

// The folder the backup and restore dialogs open in. Empty (the working directory, as ever) while the program writes
// its own folder; the user's home while it writes the user's data folder, since the working directory (the program
// folder, as the desktop entry starts it) is then not theirs to write and the data folder is hidden from them.
QString fileDialogFolder(const QString& programFolder);

// What prepareUserBank found and did.
struct UserBankPreparation {
    enum class Action {
        None,       // the data folder is the program folder, or no bank is shipped: nothing to prepare
        Unchanged,  // the user's copy was made from the bank shipped now
        Copied,     // a first start: the user's copy has just been made from the shipped bank
        Carried,    // the shipped bank changed: a new copy with the user's working tables carried over
    };
    Action action = Action::None;
    CarryReport carried;
};

// Files that an interrupted copy, carry or restore left beside the bank are removed first. Where the data folder is
// not the program folder, makes sure the user's bank there is a copy of the shipped bank:
// made on the first start (copied beside and renamed into place, so a half copy is never used), and made again
// with the working tables carried over when the shipped bank's content differs from the one the copy was made
// from. The copy it replaces is kept beside it until userBankOpened(). The outcome of a carry goes to the log.
// Throws DbError; the user's bank is then left as it was.
UserBankPreparation prepareUserBank(const QString& programFolder, const QString& dataFolder);

// The user's bank has opened: the copy kept from before the last carry is removed.
void userBankOpened(const QString& dataFolder);

// The user's bank did not open: the copy kept from before the last carry takes its place again, and the next start
// carries again. False when there is no such copy. openUserBank calls it only for a fresh carry's first open.
bool restorePreviousUserBank(const QString& dataFolder);

// Opens the data module (on the bank of `dataFolder`); when a new copy made by the last carry does not open, the
// copy from before takes its place and is opened. Throws DbError as DataModule::create.
void openUserBank(DataModule& data, const QString& dataFolder);

// The shipped bank of a program folder: data/Ql_Data.shipped.db3, which an install puts beside the candidate's bank,
// never over it; a folder laid out before it had that name ships data/Ql_Data.db3.
QString shippedBankPath(const QString& programFolder);

// Steps of a start that replace or put back the user's bank, at which tests stop the program.
enum class StartStep {
    CopyWritten,       // a first copy, complete beside the bank
    CopyInPlace,       // renamed into place, before its stamp
    CarryWritten,      // a carried copy, complete beside the bank
    PreviousSetAside,  // the user's bank renamed to the previous copy
    CarryInPlace,      // the carried copy renamed into place, before its stamp
    CarryStamped,      // its stamp written
    PreviousPutBack,   // a carried copy that did not open replaced by the previous one, before the stamp goes
};
void setStartProbe(std::function<void(StartStep)> probe);

// Files beside the user's bank: the copy kept from before a carry, and the record of the shipped bank it came from.
QString previousUserBankPath(const QString& dataFolder);
QString shippedStampPath(const QString& dataFolder);

}  // namespace examora::base
