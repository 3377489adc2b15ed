#include "PageCommand.h"

#include "PageContract.h"

namespace examora::pages {

QStringList practiceCommandPrefixes() { return {kCollectCommand, kFeedbackCommand, kNotesCommand, kAnswerCommand}; }

QStringList practiceWindowCommandPrefixes() { return practiceCommandPrefixes() << kMatchingAnswerCommand; }

QStringList recordCommandPrefixes() { return {kCollectCommand, kFeedbackCommand, kNotesCommand}; }

QStringList recordBrowserCommandPrefixes() { return recordCommandPrefixes() << kRecordAnswerCommand; }

QStringList examCommandPrefixes() { return {kExamAnswerCommand}; }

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
        if (prefix == kExamAnswerCommand && url.mid(start, 1) == QLatin1String("_")) ++start;
        QStringView argument = QStringView(url).mid(start);
        if (argument.endsWith(u'/')) argument.chop(1);
        cmd.argument = argument.toString();
        if (prefix == kAnswerCommand) {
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
