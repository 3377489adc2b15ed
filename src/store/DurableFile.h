#pragma once

#include <QString>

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

}  // namespace examora
