#pragma once

#include <QString>

#include <functional>

class QFile;

namespace examora {

// Files written so that a failure or a crash never leaves a half-written file under its final name: copies are
// written beside their destination, flushed to the disk and renamed into place in one step. Every write and sync of
// these copies goes through one failing-disk seam (setDurableWriteFault). The platform's own calls (sync, rename,
// file identity, reading a bank this process holds locks on) live in DurableFile_posix.cpp and DurableFile_win.cpp.

// Copies `from` into a new file beside `to` (same folder, a unique ".part" name), flushed to the disk; returns its
// path. The caller renames it into place or removes it, so a half-written copy never carries the final name.
// Throws DbError with a message for the user.
QString copyBeside(const QString& from, const QString& to);

// Flushes a file's contents to the disk. Throws DbError.
void syncFileToDisk(const QString& path);

// Renames `from` over `to` in one step (`to` is the old file or the new one, never neither) and makes the rename
// durable. Throws DbError.
void renameDurably(const QString& from, const QString& to);

// A new, empty file beside `to` (same folder, a unique ".part" name) for a copy in progress; returns its path. The
// caller renames it into place or removes it. Throws DbError.
QString newFileBeside(const QString& to);

// Copies the file `from` into `out` (open for writing), flushed but not yet synced. `progress`, when given, is told
// the bytes copied and the total after each piece; returning false stops the copy with a DbError. Throws DbError.
void copyInto(const QString& from, QFile& out, const std::function<bool(qint64 done, qint64 total)>& progress = {});

// Copies the bank at `bankPath` into `out` (open for writing), flushed and synced, while a connection of this process
// holds a read lock on it. The bank is read without disturbing the locks the engine holds on it. Throws DbError.
void copyHeldBankInto(const QString& bankPath, QFile& out);

// Flushes an open file's contents to the disk; false when it fails.
bool syncOpenFile(QFile& file);

// Whether two paths name one file, however each is spelled: another form of the path, a symbolic or hard link,
// other letter case where the file system ignores it. A path that names no file names no file of the other.
bool sameFile(const QString& a, const QString& b);

// How this platform's file systems compare names: Windows ignores letter case, the others do not.
Qt::CaseSensitivity fileNameCase();

// Removes a bank file and the journal SQLite may have left beside it.
void removeBankFile(const QString& path);

// Tests make a write or sync of these copies fail, as on a full or read-only disk: the hook is asked before each
// one and answers whether it fails.
void setDurableWriteFault(std::function<bool()> fails);

// Where a restore keeps the live bank while the restored one opens for the first time.
QString asideBankPath(const QString& bankPath);

// After a restore that was stopped (the program ended) between putting the live bank aside and opening the restored
// one: a bank that is missing comes back from aside; beside a bank in place, the aside copy is kept until the bank
// has opened (removeAsideBank). Returns whether the bank came back from aside.
bool recoverAsideBank(const QString& bankPath);
void removeAsideBank(const QString& bankPath);

}  // namespace examora
