#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <stdexcept>

namespace examora {
class DataModule;
}

namespace examora::maint {

// The name stem every backup carries; a file is taken back only when its full path contains it.
QString backupStem();
// The default backup file name: the stem and the day as "yyyyMMdd", without an extension.
QString defaultBackupName(const QDate& day);
bool isBackupPath(const QString& path);

class BackupError : public std::runtime_error {
public:
    explicit BackupError(const QString& message, const QString& userText = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_userText(userText) {}
    QString message() const { return m_message; }
    // Set when the candidate must read more than that the restore failed (where their bank now is).
    QString userText() const { return m_userText; }

private:
    QString m_message;
    QString m_userText;
};

// Writes a consistent copy of the bank at `bankPath` to `destination` (replacing a file there). The copy
// reflects the last committed state even while a transaction is open or a write is under way, and stays
// encrypted with the bank's key. It is written beside the destination and renamed into place, so a failure
// leaves the destination as it was. Throws BackupError or DbError.
void backupBank(const QString& bankPath, const QString& destination);

// Checks that a file is a sound bank of ours: it opens with the key, holds every table of the schema with its
// columns, is as long as its pages, and passes the engine's structural check (every tree and index whole, every page
// read and its authentication tag checked). Throws BackupError or DbError.
void validateBank(const QString& path);

// What a restore can know of a file before it copies it, read in place: it is a bank under the program's key (its
// first page decrypts and authenticates), as long as the pages its header counts, and, when `bankPath` is given,
// the bank's disk has room for the copy. Throws BackupError.
void checkBackupHeader(const QString& source, const QString& bankPath = {});

// Told the bytes copied and the total; returning false stops the restore, the bank untouched.
using RestoreProgress = std::function<bool(qint64 done, qint64 total)>;

// The first half of a restore, which uses no connection of the window's and may run on another thread: the header
// check, the copy beside the bank (".part"), its check and the carry into the shipped content. Returns the copy to
// hand to installRestore, or an empty path when `source` is the bank itself. Throws BackupError or DbError, leaving
// no copy behind.
QString prepareRestore(const QString& bankPath, const QString& source, const QString& shippedBank = {},
                       const RestoreProgress& progress = {});
// The second half, on the data module's thread: the live bank aside, the copy in its place, opened.
void installRestore(DataModule& data, const QString& part);

// Replaces the data module's bank by a copy of `source` (prepareRestore, then installRestore). The source's header
// and key are checked in place first; then it is read once, into a copy beside the bank,
// which is checked; a backup of a bank made from another shipped bank than `shippedBank` (when given and not the
// bank itself) is then carried into the current shipped content as an update is. The live bank goes aside and the
// copy takes its name; only once the copy has opened is the live bank removed; if it does not open, the live bank
// is put back and opened again. Throws BackupError or DbError; the live bank is then the bank, open, unless the
// BackupError's userText() says otherwise.
void restoreBank(DataModule& data, const QString& source, const QString& shippedBank = {});

// Steps of a backup or restore at which tests look at the files (and may throw to simulate a failure).
enum class MaintStep {
    BackupWritten,
    RestoreCopied,
    RestoreValidated,
    RestoreCarried,
    RestoreClosed,
    RestoreSetAside,
    RestoreReplaced,
    RestoreOpened
};
void setMaintProbe(std::function<void(MaintStep)> probe);

}  // namespace examora::maint
