#include "PageCommand.h"

namespace examora::pages {

QStringList practiceCommandPrefixes() {
    return {QStringLiteral("ctfk"), QStringLiteral("ctsc"), QStringLiteral("note"), QStringLiteral("stat")};
}

QStringList recordCommandPrefixes() { return {QStringLiteral("ctfk"), QStringLiteral("ctsc"), QStringLiteral("note")}; }

QStringList examCommandPrefixes() { return {QStringLiteral("scbt")}; }

std::optional<PageCommand> parsePageCommand(const QString& url, const QStringList& prefixes) {
    for (const QString& prefix : prefixes) {
        if (!url.contains(prefix)) continue;
        PageCommand cmd;
        cmd.prefix = prefix;
        // 0-based start of the argument: after "http://" + prefix, and after the "_" of "scbt_".
        const qsizetype start = prefix == QLatin1String("scbt") ? 12 : 11;
        const qsizetype length = url.size() - 1 - start;
        if (length > 0) cmd.argument = url.mid(start, length);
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
