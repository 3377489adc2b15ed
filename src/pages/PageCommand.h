#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace examora::pages {

// A click inside a page that the window carries out: the prefix that matched and its argument.
struct PageCommand {
    QString prefix;    // "ctfk", "ctsc", "note", "stat" or "scbt"
    QString argument;  // the item id; for "stat" the number and the id joined by "_"
    // "stat" only: the argument split at "_".
    QString itemNumber;
    QString itemId;

    bool operator==(const PageCommand&) const = default;
};

// Prefix orders of the windows that handle commands.
QStringList practiceCommandPrefixes();  // "ctfk", "ctsc", "note", "stat"
QStringList recordCommandPrefixes();    // "ctfk", "ctsc", "note"
QStringList examCommandPrefixes();      // "scbt"

// ParsePageCommand: the first prefix (in the window's order) that occurs anywhere in the URL selects the command;
// the argument is a fixed cut of the URL as the view reports it ("http://ctfk1234/" gives "1234"): from the
// first character after "http://" and the prefix ("http://scbt_" for scbt) to the one before the final "/".
std::optional<PageCommand> parsePageCommand(const QString& url, const QStringList& prefixes);

}  // namespace examora::pages
