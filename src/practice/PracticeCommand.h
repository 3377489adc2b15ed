#pragma once

#include "PracticeSheet.h"
#include "pages/PageCommandDispatcher.h"
#include "records/NotesPage.h"
#include "store/DataModule.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace examora {
class RecordStore;
}

namespace examora::practice {

// A page command of the practice page, recognised in the URL of a navigation.
using PracticeCommand = pages::PageAction;

// The same from a URL: "http://ctfk<id>/", "http://ctsc<id>/", "http://note<id>/" and "http://stat<n>_<id>/".
// Only a URL that starts with "http://" and the prefix is a command: a page address that merely contains one of the
// prefixes (a folder named "notes", an anchor jump) passes through.
std::optional<PracticeCommand> parsePracticeCommand(const QString& url);

// One thing the window does, in the order given.
struct PracticeStep {
    enum class Kind {
        ShowMessage,   // text: the plain message dialog
        SetValue,      // element, text: the value attribute of a page element (nothing when the page lacks it)
        ColourButton,  // number, mark: the sheet button
        SetCounters,   // counters: Lbl_Result and Lbl_Not_Result, each 131 pixels wide
        OpenNotes,     // context: a new notes window, modal; afterwards call PracticeCommands::afterNotes
        OpenFeedback,  // context: a new error-feedback window, modal
    };
    Kind kind = Kind::ShowMessage;
    QString element;
    QString text;
    int number = 0;
    PracticeSheetState::Mark mark = PracticeSheetState::Mark::NotAnswered;
    PracticeCounters counters;
    records::NoteContext context;
    bool operator==(const PracticeStep&) const = default;
};

// What a navigation leads to: whether the view must stay on its page, and the steps in order.
struct PracticeReaction {
    bool cancel = false;
    QVector<PracticeStep> steps;
};

// The chapter a practice window keeps from its opening to its closing.
struct PracticeChapter {
    std::int64_t treeId = 0;
    int levelType = 0;
    int problemCount = 0;
    QString title;
    static PracticeChapter from(const ChapterRow& row) {
        return {row.treeId, row.levelType, row.problemCount, row.title};
    }
};

// A practice window's page commands: collect, notes and feedback go through the shared page command dispatcher,
// the answers to its own answer sheet. It owns the sheet state and Error_Problem_Id; the window reads the page
// values it is asked for and carries out the steps.
class PracticeCommands final {
public:
    PracticeCommands(RecordStore& store, const PracticeChapter& chapter);

    const PracticeChapter& chapter() const { return m_chapter; }
    const PracticeSheetState& sheet() const { return m_sheet; }
    QString errorProblemId() const { return m_errorProblemId; }

    // The page element whose value the command needs before it can act (scbt_<id> for Collect, result_<id> for
    // Stat); empty when it needs none.
    static QString elementToRead(const PracticeCommand& command) {
        return pages::PageCommandDispatcher::elementToRead(command);
    }

    // Carries out a command. `pageValue` is the value of elementToRead(), nullopt when the page has no such
    // element. A command with a malformed argument, a collect button with an unknown caption or a number
    // without a sheet button is cancelled and does nothing else.
    PracticeReaction handle(const PracticeCommand& command, const std::optional<QString>& pageValue = std::nullopt);

    // After the notes window has closed: the notes button's new caption.
    PracticeStep afterNotes(std::int64_t itemId);

private:
    PracticeReaction stat(int number, const std::optional<QString>& verdict);
    records::NoteContext noteContext(std::int64_t itemId) const;

    pages::PageCommandDispatcher m_dispatcher;
    PracticeChapter m_chapter;
    PracticeSheetState m_sheet;
    QString m_errorProblemId;
};

}  // namespace examora::practice
