#include "PracticeCommand.h"

#include "pages/PageContract.h"
#include "store/RecordStore.h"

namespace examora::practice {

std::optional<PracticeCommand> parsePracticeCommand(const QString& url) {
    const std::optional<pages::PageCommand> page = pages::parsePageCommand(url, pages::practiceCommandPrefixes());
    return page ? pages::pageAction(*page) : std::nullopt;
}

PracticeCommands::PracticeCommands(RecordStore& store, const PracticeChapter& chapter)
    : m_dispatcher(store), m_chapter(chapter), m_sheet(chapter.problemCount) {}

records::NoteContext PracticeCommands::noteContext(std::int64_t itemId) const {
    return {itemId, m_chapter.levelType, m_chapter.treeId};
}

PracticeReaction PracticeCommands::handle(const PracticeCommand& command, const std::optional<QString>& pageValue) {
    if (!command.itemId) return {true, {}};
    if (command.kind == PracticeCommand::Kind::Stat) {
        if (!command.itemNumber) return {true, {}};
        return stat(*command.itemNumber, pageValue);
    }
    // Every question of the page is filed under the window's chapter, with the chapter's ItemKind.
    const std::optional<QVector<pages::PageStep>> steps =
        m_dispatcher.handle(command, pages::PageChapter{m_chapter.treeId, m_chapter.levelType}, pageValue);
    PracticeReaction r{true, {}};
    if (!steps) return r;
    for (const pages::PageStep& s : *steps) {
        PracticeStep step;
        step.element = s.element;
        step.text = s.text;
        switch (s.kind) {
            case pages::PageStep::Kind::ShowMessage:
                step.kind = PracticeStep::Kind::ShowMessage;
                break;
            case pages::PageStep::Kind::SetValue:
                step.kind = PracticeStep::Kind::SetValue;
                break;
            case pages::PageStep::Kind::OpenNotes:
            case pages::PageStep::Kind::OpenFeedback:
                m_errorProblemId = QString::number(s.itemId);
                step.kind = s.kind == pages::PageStep::Kind::OpenNotes ? PracticeStep::Kind::OpenNotes
                                                                        : PracticeStep::Kind::OpenFeedback;
                step.context = noteContext(s.itemId);
                break;
        }
        r.steps.push_back(step);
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
    const pages::PageStep s = m_dispatcher.afterNotes(itemId);
    PracticeStep step;
    step.kind = PracticeStep::Kind::SetValue;
    step.element = s.element;
    step.text = s.text;
    return step;
}

}  // namespace examora::practice
