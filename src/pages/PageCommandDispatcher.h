#pragma once

#include "PageCommand.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace examora {
class RecordStore;
}

namespace examora::pages {

// A page command read for acting on it: what it asks for, and the ids as numbers.
struct PageAction {
    enum class Kind { Collect, Feedback, Notes, Stat, MatchingAnswer, RecordAnswer };
    Kind kind = Kind::Collect;
    QString argument;  // the text after the prefix, without the "/" the view appends
    // The item id, and for Stat the question number; absent when the argument does not hold them as decimals.
    std::optional<std::int64_t> itemId;
    std::optional<int> itemNumber;
    bool operator==(const PageAction&) const = default;
};

// The action of a command of a question page; nullopt for a command that is not one of them (the exam's).
std::optional<PageAction> pageAction(const PageCommand& command);

// The chapter whose questions a page shows: collections are filed under it.
struct PageChapter {
    std::int64_t treeId = 0;
    std::optional<int> itemKind;  // absent when the chapter's LEVEL_TYPE is not a number
};

// One thing a window does for a command, in the order given.
struct PageStep {
    enum class Kind {
        ShowMessage,   // text: the plain message dialog
        SetValue,      // element, text: the value attribute of a page element (nothing when the page lacks it)
        OpenNotes,     // itemId: the notes window, modal; afterwards the window runs afterNotes(itemId)
        OpenFeedback,  // itemId: the error-feedback window, modal
    };
    Kind kind = Kind::ShowMessage;
    QString element;
    QString text;
    std::int64_t itemId = 0;
    bool operator==(const PageStep&) const = default;
};

inline const QString kCollectedMessage = QStringLiteral("收藏成功");
inline const QString kUncollectedMessage = QStringLiteral("取消收藏成功！");

// The one dispatcher of the collect, notes and error-feedback commands of the question pages, shared by the
// practice window and the record browser. A window reads the page value it is asked for, then carries out the
// steps; the answer commands (Stat, MatchingAnswer) belong to the practice window and are left to it.
class PageCommandDispatcher final {
public:
    explicit PageCommandDispatcher(RecordStore& store) : m_store(store) {}

    // The page element whose value the action needs before it can act (scbt_<id> for Collect, result_<id> for
    // Stat and MatchingAnswer); empty when it needs none.
    static QString elementToRead(const PageAction& action);

    // Carries out Collect, Feedback and Notes; nullopt for an action this dispatcher leaves to the window.
    // `pageValue` is the value of elementToRead(), nullopt when the page has no such element. The collect button's
    // caption decides: "收藏本题" collects, and any other caption ("取消收藏", or one the page does not offer)
    // uncollects; a missing button changes nothing. A command that names no item does nothing. Collecting needs the
    // chapter's ItemKind; without a chapter nothing is collected or uncollected.
    std::optional<QVector<PageStep>> handle(const PageAction& action, const std::optional<PageChapter>& chapter,
                                            const std::optional<QString>& pageValue = {});

    // After the notes window has closed: the notes button's new caption.
    PageStep afterNotes(std::int64_t itemId);

private:
    QVector<PageStep> collect(std::int64_t itemId, const std::optional<PageChapter>& chapter,
                              const std::optional<QString>& caption);

    RecordStore& m_store;
};

}  // namespace examora::pages
