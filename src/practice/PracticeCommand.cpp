#include "PracticeCommand.h"

#include "store/RecordStore.h"

#include <limits>

namespace examora::practice {

namespace {

// A decimal number as the pages write ids and numbers; anything else is not an item.
std::optional<std::int64_t> decimal(QStringView text) {
    if (text.isEmpty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

PracticeStep message(const QString& text) {
    PracticeStep s;
    s.kind = PracticeStep::Kind::ShowMessage;
    s.text = text;
    return s;
}

PracticeStep setValue(const QString& element, const QString& text) {
    PracticeStep s;
    s.kind = PracticeStep::Kind::SetValue;
    s.element = element;
    s.text = text;
    return s;
}

}  // namespace

std::optional<PracticeCommand> practiceCommand(const pages::PageCommand& page) {
    static const struct {
        const char* prefix;
        PracticeCommand::Kind kind;
    } kKinds[] = {{"ctfk", PracticeCommand::Kind::Collect},
                  {"ctsc", PracticeCommand::Kind::Feedback},
                  {"note", PracticeCommand::Kind::Notes},
                  {"stat", PracticeCommand::Kind::Stat}};
    for (const auto& k : kKinds) {
        if (page.prefix != QLatin1String(k.prefix)) continue;
        PracticeCommand command;
        command.kind = k.kind;
        command.argument = page.argument;
        if (command.kind == PracticeCommand::Kind::Stat) {
            // Only the second piece is the id: "12_5678_9" names item 5678; "4" alone names nothing.
            if (page.argument.contains(u'_')) {
                const std::optional<std::int64_t> number = decimal(page.itemNumber);
                if (number && *number <= std::numeric_limits<int>::max())
                    command.itemNumber = static_cast<int>(*number);
                command.itemId = decimal(page.itemId);
            }
        } else {
            command.itemId = decimal(page.itemId);
        }
        return command;
    }
    return std::nullopt;
}

std::optional<PracticeCommand> parsePracticeCommand(const QString& url) {
    const std::optional<pages::PageCommand> page = pages::parsePageCommand(url, pages::practiceCommandPrefixes());
    return page ? practiceCommand(*page) : std::nullopt;
}

QString collectButtonId(std::int64_t itemId) { return QStringLiteral("scbt_%1").arg(itemId); }
QString notesButtonId(std::int64_t itemId) { return QStringLiteral("notes_%1").arg(itemId); }
QString verdictId(std::int64_t itemId) { return QStringLiteral("result_%1").arg(itemId); }

PracticeCommands::PracticeCommands(RecordStore& store, const PracticeChapter& chapter)
    : m_store(store), m_chapter(chapter), m_sheet(chapter.problemCount) {}

QString PracticeCommands::elementToRead(const PracticeCommand& command) {
    if (!command.itemId) return {};
    switch (command.kind) {
        case PracticeCommand::Kind::Collect:
            return collectButtonId(*command.itemId);
        case PracticeCommand::Kind::Stat:
            return verdictId(*command.itemId);
        default:
            return {};
    }
}

records::NoteContext PracticeCommands::noteContext(std::int64_t itemId) const {
    return {itemId, m_chapter.levelType, m_chapter.treeId};
}

PracticeReaction PracticeCommands::handle(const PracticeCommand& command, const std::optional<QString>& pageValue) {
    if (!command.itemId) return {true, {}};
    const std::int64_t itemId = *command.itemId;
    switch (command.kind) {
        case PracticeCommand::Kind::Collect:
            return collect(itemId, pageValue);
        case PracticeCommand::Kind::Feedback:
        case PracticeCommand::Kind::Notes: {
            m_errorProblemId = QString::number(itemId);
            PracticeStep open;
            open.kind = command.kind == PracticeCommand::Kind::Notes ? PracticeStep::Kind::OpenNotes
                                                                     : PracticeStep::Kind::OpenFeedback;
            open.context = noteContext(itemId);
            return {true, {open}};
        }
        case PracticeCommand::Kind::Stat:
            if (!command.itemNumber) return {true, {}};
            return stat(*command.itemNumber, pageValue);
    }
    return {true, {}};
}

PracticeReaction PracticeCommands::collect(std::int64_t itemId, const std::optional<QString>& caption) {
    PracticeReaction r{true, {}};
    if (caption == kCollectCaption) {
        m_store.addCollection(itemId, m_chapter.levelType, m_chapter.treeId);
        r.steps = {setValue(collectButtonId(itemId), kUncollectCaption), message(kCollectedMessage)};
    } else if (caption == kUncollectCaption) {
        // The records and the pruned path are one unit: success is reported only once both are done.
        m_store.removeCollection(itemId, m_chapter.treeId);
        r.steps = {message(kUncollectedMessage), setValue(collectButtonId(itemId), kCollectCaption)};
    }
    return r;
}

PracticeReaction PracticeCommands::stat(int number, const std::optional<QString>& verdict) {
    PracticeReaction r{true, {}};
    if (!m_sheet.applyVerdict(number, verdict.value_or(QString()))) return r;
    const PracticeSheetState::Mark mark = m_sheet.mark(number);
    if (mark != PracticeSheetState::Mark::NotAnswered) {
        PracticeStep colour;
        colour.kind = PracticeStep::Kind::ColourButton;
        colour.element = practiceSheetButtonName(number);
        colour.number = number;
        colour.mark = mark;
        r.steps.push_back(colour);
    }
    PracticeStep counters;
    counters.kind = PracticeStep::Kind::SetCounters;
    counters.counters = m_sheet.counters();
    r.steps.push_back(counters);
    return r;
}

PracticeStep PracticeCommands::afterNotes(std::int64_t itemId) {
    return setValue(notesButtonId(itemId), records::noteButtonCaption(m_store, itemId));
}

}  // namespace examora::practice
