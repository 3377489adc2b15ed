#pragma once

#include <QString>

#include <functional>

namespace examora {

// Copies `from` into a new file beside `to` (same folder, a unique ".part" name), flushed to the disk; returns its
// path. The caller renames it into place or removes it, so a half-written copy never carries the final name.
// Throws DbError with a message for the user.
QString copyBeside(const QString& from, const QString& to);

// Flushes a file's contents to the disk. Throws DbError.
void syncFileToDisk(const QString& path);

// Renames `from` over `to` in one step (`to` is the old file or the new one, never neither) and makes the rename
// durable. Throws DbError.
void renameDurably(const QString& from, const QString& to);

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
