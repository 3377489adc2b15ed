/*
 * Reads a navigation command of a question page into a PageAction and turns the collect, notes and
 * feedback actions into PageSteps that the calling window carries out in order. A window maps its
 * command through pageAction and asks elementToRead which page value it must fetch. It fetches
 * that value and passes it to handle; a nullopt from handle leaves the action to the window.
 * Collecting and uncollecting write through the RecordStore held by reference. afterNotes, run
 * once an OpenNotes window has closed, reads the same store for the notes button's caption.
 */
#include "PageCommandDispatcher.h"

#include "ActionBar.h"
#include "PageContract.h"
#include "store/RecordStore.h"

#include <limits>

namespace examora::pages {

namespace {

// A decimal number as the pages write ids and numbers; anything else is not an item.
std::optional<std::int64_t> decimal(QStringView text) {
    // At most 18 digits. The largest of them, 999999999999999999, stays below the int64 limit of
    // about 9.22e18, so the loop can never overflow. An empty text is no number either.
    if (text.isEmpty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        // Accumulates left to right: "507" gives 5, then 50, then 507. A sign, a blank or any
        // other character ends in nullopt above.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

PageStep message(const QString& text) {
    PageStep s;
    s.kind = PageStep::Kind::ShowMessage;
    s.text = text;
    return s;
}

PageStep setValue(const QString& element, const QString& text) {
    PageStep s;
    s.kind = PageStep::Kind::SetValue;
    s.element = element;
    s.text = text;
    return s;
}

}  // namespace

std::optional<PageAction> pageAction(const PageCommand& command) {
    // Each prefix is paired with its kind and compared whole, so only an exact match counts. A
    // prefix no entry holds, such as the exam's answer command, yields nullopt.
    const struct {
        const QString& prefix;
        PageAction::Kind kind;
    } kinds[] = {{kCollectCommand, PageAction::Kind::Collect},
                 {kFeedbackCommand, PageAction::Kind::Feedback},
                 {kNotesCommand, PageAction::Kind::Notes},
                 {kAnswerCommand, PageAction::Kind::Stat},
                 {kMatchingAnswerCommand, PageAction::Kind::MatchingAnswer},
                 {kRecordAnswerCommand, PageAction::Kind::RecordAnswer}};
    for (const auto& k : kinds) {
        if (command.prefix != k.prefix) continue;
        PageAction action;
        action.kind = k.kind;
        action.argument = command.argument;
        if (action.kind == PageAction::Kind::Stat) {
            // Only the second piece is the id: "12_5678_9" names item 5678; "4" alone names nothing.
            if (command.argument.contains(u'_')) {
                const std::optional<std::int64_t> number = decimal(command.itemNumber);
                // A number above INT_MAX, such as 3000000000, leaves itemNumber empty, while the
                // id is still read.
                if (number && *number <= std::numeric_limits<int>::max()) action.itemNumber = static_cast<int>(*number);
                action.itemId = decimal(command.itemId);
            }
        } else {
            // A non-decimal id leaves itemId empty, which handle treats as naming no item.
            action.itemId = decimal(command.itemId);
        }
        return action;
    }
    return std::nullopt;
}

QString PageCommandDispatcher::elementToRead(const PageAction& action) {
    // Without an id there is no element to name. Feedback and Notes need no value and fall to the
    // default.
    if (!action.itemId) return {};
    switch (action.kind) {
        case PageAction::Kind::Collect:
            return collectButtonId(*action.itemId);
        case PageAction::Kind::Stat:
        case PageAction::Kind::MatchingAnswer:
        case PageAction::Kind::RecordAnswer:
            return verdictId(*action.itemId);
        default:
            return {};
    }
}

std::optional<QVector<PageStep>> PageCommandDispatcher::handle(const PageAction& action,
                                                               const std::optional<PageChapter>& chapter,
                                                               const std::optional<QString>& pageValue) {
    switch (action.kind) {
        case PageAction::Kind::Collect:
            // An empty list, not nullopt: the dispatcher owns Collect, so a command naming no item
            // is handled by doing nothing rather than being passed back.
            if (!action.itemId) return QVector<PageStep>{};
            return collect(*action.itemId, chapter, pageValue);
        case PageAction::Kind::Feedback:
        case PageAction::Kind::Notes: {
            if (!action.itemId) return QVector<PageStep>{};
            PageStep open;
            open.kind =
                action.kind == PageAction::Kind::Notes ? PageStep::Kind::OpenNotes : PageStep::Kind::OpenFeedback;
            open.itemId = *action.itemId;
            return QVector<PageStep>{open};
        }
        case PageAction::Kind::Stat:
        case PageAction::Kind::MatchingAnswer:
        case PageAction::Kind::RecordAnswer:
            // The answer kinds fall through to nullopt, leaving them to the window.
            break;
    }
    return std::nullopt;
}

QVector<PageStep> PageCommandDispatcher::collect(std::int64_t itemId, const std::optional<PageChapter>& chapter,
                                                 const std::optional<QString>& caption) {
    if (!chapter) return {};
    // An exact match with the collect caption means the question is not collected yet. A chapter
    // without itemKind cannot file the record, so nothing is written and no step is returned.
    if (caption == kCollectCaption) {
        if (!chapter->itemKind) return {};
        m_store.addCollection(itemId, *chapter->itemKind, chapter->treeId);
        // For item 12 this sets scbt_12 to the uncollect caption first and then shows the
        // collected message. The uncollect branch shows its message before relabelling.
        return {setValue(collectButtonId(itemId), kUncollectCaption), message(kCollectedMessage)};
    }
    // Any other caption of a button that is there uncollects, "取消收藏" or not.
    if (!caption) return {};
    // The records and the pruned path are one unit: success is reported only once both are done.
    m_store.removeCollection(itemId, chapter->treeId);
    return {message(kUncollectedMessage), setValue(collectButtonId(itemId), kCollectCaption)};
}

PageStep PageCommandDispatcher::afterNotes(std::int64_t itemId) {
    // The caption is computed from the store after the notes window closed, so it reflects
    // whatever that window left there.
    return setValue(notesButtonId(itemId), notesButtonCaption(m_store, itemId));
}

}  // namespace examora::pages
