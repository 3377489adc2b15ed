#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace examora::pages {

// A click inside a page that the window carries out: the prefix that matched and its argument.
struct PageCommand {
    QString prefix;    // "ctfk", "ctsc", "note", "stat", "bsel" or "scbt"
    QString argument;  // the item id; for "stat" the number and the id joined by "_"
    // "stat" only: the argument split at "_".
    QString itemNumber;
    QString itemId;

    bool operator==(const PageCommand&) const = default;
};

// The question a "note" command opens the notes window on, and the chapter its note is filed under.
struct NoteContext {
    std::int64_t itemId = 0;
    int itemKind = 0;
    std::int64_t chapterId = 0;
    bool operator==(const NoteContext&) const = default;
};

// Prefix orders of the windows that handle commands.
QStringList practiceCommandPrefixes();  // "ctfk", "ctsc", "note", "stat"
// The practice window's view also hears the matching answer command that it installs itself.
QStringList practiceWindowCommandPrefixes();  // "ctfk", "ctsc", "note", "stat", "bsel"
QStringList recordCommandPrefixes();          // "ctfk", "ctsc", "note"
// The record browser's view also hears the answer command that it installs itself.
QStringList recordBrowserCommandPrefixes();  // "ctfk", "ctsc", "note", "rans"
QStringList examCommandPrefixes();           // "scbt"

// ParsePageCommand: a URL that starts with "http://" followed by one of the window's prefixes (tried in the
// window's order) is that command; a prefix found anywhere else in a URL does not make it a command. The argument
// is the rest of the URL as the view reports it, without the "/" the view appends ("http://ctfk1234/" gives
// "1234"; "http://scbt_991/" gives "991").
std::optional<PageCommand> parsePageCommand(const QString& url, const QStringList& prefixes);

}  // namespace examora::pages
