#pragma once

#include "PracticeSheet.h"
#include "pages/PageCommandDispatcher.h"
#include "pages/PageContract.h"
#include "store/AnswerStore.h"
#include "store/AttemptRecorder.h"
#include "store/DataModule.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

namespace examora {
class AnswerStore;
class RecordStore;
}  // namespace examora

namespace examora::practice {

// A page command of the practice page, recognised in the URL of a navigation.
using PracticeCommand = pages::PageAction;

// The same from a URL: "http://ctfk<id>/", "http://ctsc<id>/", "http://note<id>/", "http://stat<n>_<id>/" and the
// window's own "http://bsel<id>/".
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
        RunScript,     // text: a script run in the loaded page
    };
    Kind kind = Kind::ShowMessage;
    QString element;
    QString text;
    int number = 0;
    PracticeSheetState::Mark mark = PracticeSheetState::Mark::NotAnswered;
    PracticeCounters counters;
    pages::NoteContext context;
    bool operator==(const PracticeStep&) const = default;
};

// What a navigation leads to: whether the view must stay on its page, and the steps in order. A judged answer
// shows whatever becomes of its record: `recorded` says it was kept, `recordFailure` why it was not.
struct PracticeReaction {
    bool cancel = false;
    QVector<PracticeStep> steps;
    bool recorded = false;
    std::exception_ptr recordFailure = nullptr;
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

// A set of the chapter's questions practised again ("练习错题", the exam's error book): the page shows only these
// and the sheet has one button per question, numbered as in the chapter.
struct PracticeSet {
    AnswerSource source = AnswerSource::Mistakes;
    QVector<std::int64_t> itemIds;
    QVector<int> numbers;  // the sheet's buttons in order: the questions' numbers, ascending
};

// The practice window's title for a set: "练习错题", "模拟考试错题本" or "今日复习", a colon and the chapter's title.
QString practiceSetTitle(AnswerSource source, const QString& chapterTitle);

// The question of the resume offer, asked when a chapter with recorded progress is opened.
inline const QString kResumeQuestion = QStringLiteral("继续上次的练习？");

// A practice window's page commands: collect, notes and feedback go through the shared page command dispatcher,
// the answers to its own answer sheet and to the practice tables. It owns the sheet state and Error_Problem_Id;
// the window reads the page values it is asked for and carries out the steps.
class PracticeCommands final {
    Q_DISABLE_COPY_MOVE(PracticeCommands)

public:
    // Without an answer store nothing is recorded; with a set, the window shows that set of the chapter.
    PracticeCommands(RecordStore& store, AnswerStore* answers, const PracticeChapter& chapter,
                     std::optional<PracticeSet> set = std::nullopt);
    PracticeCommands(RecordStore& store, const PracticeChapter& chapter) : PracticeCommands(store, nullptr, chapter) {}

    const PracticeChapter& chapter() const { return m_chapter; }
    const PracticeSheetState& sheet() const { return m_sheet; }
    const std::optional<PracticeSet>& set() const { return m_set; }
    QString errorProblemId() const { return m_errorProblemId; }
    // The numbers of the sheet's buttons in order.
    QVector<int> sheetNumbers() const;

    // The clock of the recorded answers, in milliseconds since 1970 (tests set their own).
    void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }
    // The page has come into view: the time spent on the first answer counts from now.
    void pageShown() {
        if (m_attempts) m_attempts->pageShown();
    }

    // The page element whose value the command needs before it can act (scbt_<id> for Collect, result_<id> for
    // Stat and MatchingAnswer); empty when it needs none.
    static QString elementToRead(const PracticeCommand& command) {
        return pages::PageCommandDispatcher::elementToRead(command);
    }
    // An answer command also needs the letters given: the window runs pages::readAnswerScript and hands both over.
    static bool readsAnswer(const PracticeCommand& command) {
        return command.itemId &&
               (command.kind == PracticeCommand::Kind::Stat || command.kind == PracticeCommand::Kind::MatchingAnswer);
    }

    // Carries out a command. `pageValue` is the value of elementToRead(), nullopt when the page has no such
    // element; `given` the letters given for an answer command. A judged answer ("right" or "error") colours the
    // sheet and is recorded with the letters as an attempt (see AttemptRecorder); a failure to record is handed
    // back in the reaction, never thrown. A matching answer changes nothing on the sheet. A command with a malformed
    // argument, a collect button with an unknown caption or a number without a sheet button is cancelled and does
    // nothing else.
    PracticeReaction handle(const PracticeCommand& command, const std::optional<QString>& pageValue = std::nullopt,
                            const QString& given = QString());

    // After the notes window has closed: the notes button's new caption.
    PracticeStep afterNotes(std::int64_t itemId);

    // Whether the chapter has recorded progress to offer; never for a set.
    bool hasProgress();
    // Starts the chapter afresh: its recorded progress is cleared (the history stays).
    void startAfresh();
    // Goes on from the recorded progress: the sheet takes each question's latest answer, and the steps colour
    // the buttons, set the counters and put the answers back into the page once it has loaded.
    PracticeReaction resume();

private:
    PracticeReaction stat(int number, const std::optional<QString>& verdict);
    void record(PracticeReaction& reaction, std::int64_t itemId, std::optional<int> number,
                const std::optional<QString>& verdict, const QString& given);
    pages::NoteContext noteContext(std::int64_t itemId) const;

    pages::PageCommandDispatcher m_dispatcher;
    AnswerStore* m_answers;
    PracticeChapter m_chapter;
    std::optional<PracticeSet> m_set;
    PracticeSheetState m_sheet;
    QString m_errorProblemId;
    std::function<std::int64_t()> m_clock;
    std::optional<AttemptRecorder> m_attempts;  // with an answer store
};

// The sheet of a set: the numbers of the chapter's questions with these ids, ascending (questions without a
// number, such as stems, have no button).
QVector<int> setSheetNumbers(Database& db, int itemKind, const QVector<std::int64_t>& itemIds);

}  // namespace examora::practice
