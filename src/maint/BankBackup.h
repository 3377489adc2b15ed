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
    explicit BackupError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Writes a consistent copy of the bank at `bankPath` to `destination` (replacing a file there). The copy
// reflects the last committed state even while a transaction is open or a write is under way, and stays
// encrypted with the bank's key. It is written beside the destination and renamed into place, so a failure
// leaves the destination as it was. Throws BackupError or DbError.
void backupBank(const QString& bankPath, const QString& destination);

// Checks that a file is a sound bank of ours: it opens with the key, passes the integrity check and holds
// every table of the schema with its columns. Throws BackupError or DbError.
void validateBank(const QString& path);

// Replaces the data module's bank by a copy of `source`. The source is copied beside the bank and checked
// first; only a sound copy replaces the bank, by one rename, so the bank file is at every moment either the
// old bank or the new one. On any failure the live bank is left as it was and open again. Throws.
void restoreBank(DataModule& data, const QString& source);

// Steps of a backup or restore at which tests look at the files (and may throw to simulate a failure).
enum class MaintStep { BackupWritten, RestoreCopied, RestoreValidated, RestoreClosed, RestoreReplaced };
void setMaintProbe(std::function<void(MaintStep)> probe);

// Tests make a write or sync of a backup or restore fail: the hook is asked before each one and answers
// whether it fails (as on a full or read-only disk).
void setMaintWriteFault(std::function<bool()> fails);

}  // namespace examora::maint
