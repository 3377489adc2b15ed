#pragma once

#include "pages/PageCommand.h"

#include <QString>

#include <cstdint>

namespace examora {
class Database;
class RecordStore;
}  // namespace examora

namespace examora::records {

// The question a notes window is about, as the page's "note" command names it.
using pages::NoteContext;

inline const QString kNoteSavedMessage = QStringLiteral("笔记保存成功！");

// The body of the notes window's page: the question with its options (inputs without scripts), under its stem for
// a group member. Empty for an ItemKind other than 1 to 4, for a question that is not in the bank and for an
// exercise question of a form the window does not show.
QString notePageText(Database& db, std::int64_t itemId, int itemKind);

// The note to edit, empty when the question has none.
QString loadNoteText(RecordStore& store, std::int64_t itemId);

// Stores the text exactly as typed, as the question's one note under the chapter; returns the message to show.
QString saveNote(RecordStore& store, const NoteContext& context, const QString& text);

}  // namespace examora::records
