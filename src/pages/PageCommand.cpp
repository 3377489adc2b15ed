#include "PageCommand.h"

namespace examora::pages {

QStringList practiceCommandPrefixes() {
    return {QStringLiteral("ctfk"), QStringLiteral("ctsc"), QStringLiteral("note"), QStringLiteral("stat")};
}

QStringList recordCommandPrefixes() { return {QStringLiteral("ctfk"), QStringLiteral("ctsc"), QStringLiteral("note")}; }

QStringList examCommandPrefixes() { return {QStringLiteral("scbt")}; }

std::optional<PageCommand> parsePageCommand(const QString& url, const QStringList& prefixes) {
    static const QLatin1String kHttp("http://");
    if (!url.startsWith(kHttp)) return std::nullopt;
    for (const QString& prefix : prefixes) {
        // Only the address itself names a command: a prefix further on (a folder, an anchor, another command's
        // argument) does not.
        if (!QStringView(url).mid(kHttp.size()).startsWith(prefix)) continue;
        PageCommand cmd;
        cmd.prefix = prefix;
        // The exam's command carries a "_" between the prefix and the id.
        qsizetype start = kHttp.size() + prefix.size();
        if (prefix == QLatin1String("scbt") && url.mid(start, 1) == QLatin1String("_")) ++start;
        QStringView argument = QStringView(url).mid(start);
        if (argument.endsWith(u'/')) argument.chop(1);
        cmd.argument = argument.toString();
        if (prefix == QLatin1String("stat")) {
            const QStringList pieces = cmd.argument.split(u'_');
            cmd.itemNumber = pieces.value(0);
            cmd.itemId = pieces.value(1);
        } else {
            cmd.itemId = cmd.argument;
        }
        return cmd;
    }
    return std::nullopt;
}

}  // namespace examora::pages
