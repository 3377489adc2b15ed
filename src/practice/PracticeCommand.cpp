/*
 * Turns commands from the practice window's page into reactions: lists of steps for the window to
 * apply, such as colouring an answer-sheet button, updating counters, running a script or opening
 * notes. PracticeCommands holds the sheet state, the chapter and an optional question set. A stat
 * command updates the sheet and then records the attempt, a matching answer is only recorded, and
 * every other command goes to the shared page dispatcher, whose steps are translated. resume
 * replays a chapter's stored progress onto the sheet and the page.
 */
#include "PracticeCommand.h"

#include "pages/PageContract.h"
#include "store/BankCodes.h"
#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/RecordStore.h"

#include <QDateTime>

#include <algorithm>

namespace examora::practice {

std::optional<PracticeCommand> parsePracticeCommand(const QString& url) {
    const std::optional<pages::PageCommand> page = pages::parsePageCommand(url, pages::practiceWindowCommandPrefixes());
    // A URL that is not a practice command gives nullopt.
    return page ? pages::pageAction(*page) : std::nullopt;
}

QString practiceSetTitle(AnswerSource source, const QString& chapterTitle) {
    // Example: Review with "第1章" gives "今日复习：第1章". Any source other than ErrorBook and Review gets
    // the 练习错题 prefix.
    return (source == AnswerSource::ErrorBook ? QStringLiteral("模拟考试错题本")
            : source == AnswerSource::Review  ? QStringLiteral("今日复习")
                                              : QStringLiteral("练习错题")) %
           QStringLiteral("：") % chapterTitle;
}

QVector<int> setSheetNumbers(Database& db, int itemKind, const QVector<std::int64_t>& itemIds) {
    const QString table = itemTableOf(itemKind);
    QVector<int> numbers;
    // An item kind with no table gives an empty list.
    if (table.isEmpty()) return numbers;
    Statement st = db.prepare(QStringLiteral("select LEVEL_CODE from ") % table % QStringLiteral(" where LEVEL_ID=?"));
    for (std::int64_t id : itemIds) {
        st.reset();
        st.bind(1, id);
        // Items missing from the table, or with a LEVEL_CODE that is null or below 1, get no
        // number. The rest are sorted and made unique, so codes 5, 2, 5 give [2, 5].
        if (st.next() && !st.isNull(0) && st.int64(0) >= 1) numbers.push_back(static_cast<int>(st.int64(0)));
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// A set's sheet holds only the set's numbers, while a chapter's sheet runs from 1 to its problem
// count. The attempt tracker exists only with an answer store, and it calls back into m_clock each
// time it needs the time.
PracticeCommands::PracticeCommands(RecordStore& store, AnswerStore* answers, const PracticeChapter& chapter,
                                   std::optional<PracticeSet> set)
    : m_dispatcher(store),
      m_answers(answers),
      m_chapter(chapter),
      m_set(std::move(set)),
      m_sheet(m_set ? PracticeSheetState(m_set->numbers) : PracticeSheetState(chapter.problemCount)),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    if (m_answers) m_attempts.emplace(*m_answers, [this] { return m_clock(); });
}

QVector<int> PracticeCommands::sheetNumbers() const {
    if (m_set) return m_set->numbers;
    QVector<int> numbers;
    numbers.reserve(m_sheet.total());
    for (int n = 1; n <= m_sheet.total(); ++n) numbers.push_back(n);
    return numbers;
}

bool PracticeCommands::hasProgress() {
    // Stored progress belongs to chapters: a set window never resumes it or clears it.
    return !m_set && m_answers && m_answers->hasProgress(m_chapter.levelType, m_chapter.treeId);
}

void PracticeCommands::startAfresh() {
    if (!m_set && m_answers) m_answers->clearProgress(m_chapter.levelType, m_chapter.treeId);
}

PracticeReaction PracticeCommands::resume() {
    PracticeReaction r;
    if (m_set || !m_answers) return r;
    const QVector<LatestAnswer> progress = m_answers->chapterProgress(m_chapter.levelType, m_chapter.treeId);
    // Matching picks send no answer command, so their buttons never change colour: a resumed sheet keeps that.
    const bool colours = static_cast<ItemKind>(m_chapter.levelType) != ItemKind::Matching;
    QVector<pages::RestoredAnswer> restored;
    restored.reserve(progress.size());
    bool marked = false;
    for (const LatestAnswer& a : progress) {
        restored.push_back({a.itemId, a.answer, a.right});
        // Every stored answer is restored into the page, but only the ones the sheet accepts
        // colour a button.
        if (!colours || !m_sheet.applyRecorded(a.number, a.right)) continue;
        marked = true;
        PracticeStep colour;
        colour.kind = PracticeStep::Kind::ColourButton;
        colour.element = practiceSheetButtonName(a.number);
        colour.number = a.number;
        colour.mark = m_sheet.mark(a.number);
        r.steps.push_back(colour);
    }
    // Counters are sent only when some button changed.
    if (marked) {
        PracticeStep counters;
        counters.kind = PracticeStep::Kind::SetCounters;
        counters.counters = m_sheet.counters();
        r.steps.push_back(counters);
    }
    PracticeStep script;
    script.kind = PracticeStep::Kind::RunScript;
    // The restore script is added even when there is no progress.
    script.text = pages::restoreAnswersScript(restored);
    r.steps.push_back(script);
    return r;
}

pages::NoteContext PracticeCommands::noteContext(std::int64_t itemId) const {
    return {itemId, m_chapter.levelType, m_chapter.treeId};
}

PracticeReaction PracticeCommands::handle(const PracticeCommand& command, const std::optional<QString>& pageValue,
                                          const QString& given) {
    // A command without an item id gives a reaction with no steps.
    if (!command.itemId) return {true, {}};
    if (command.kind == PracticeCommand::Kind::Stat) {
        // A stat for a number that has no button on this sheet, such as a question outside a set,
        // is ignored and not recorded.
        if (!command.itemNumber || !m_sheet.hasButton(*command.itemNumber)) return {true, {}};
        // The sheet shows the verdict first: what becomes of the record does not hold it back.
        PracticeReaction r = stat(*command.itemNumber, pageValue);
        record(r, *command.itemId, command.itemNumber, pageValue, given);
        return r;
    }
    if (command.kind == PracticeCommand::Kind::MatchingAnswer) {
        PracticeReaction r{true, {}};
        record(r, *command.itemId, std::nullopt, pageValue, given);
        return r;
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
                // Notes and feedback remember the item as m_errorProblemId and carry the chapter
                // context for the dialog.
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
    // A missing verdict is passed as an empty string. A verdict the sheet rejects leaves no steps.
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
    // Counters follow every accepted verdict, even one that leaves the button uncoloured.
    PracticeStep counters;
    counters.kind = PracticeStep::Kind::SetCounters;
    counters.counters = m_sheet.counters();
    r.steps.push_back(counters);
    return r;
}

void PracticeCommands::record(PracticeReaction& reaction, std::int64_t itemId, std::optional<int> number,
                              const std::optional<QString>& verdict, const QString& given) {
    // Only a verdict the page's scripts wrote is an answer; the placeholder of a matching select is none.
    if (!m_attempts || !verdict) return;
    // Only "right" and "error" count as answers. Any other verdict records nothing.
    const bool right = *verdict == QLatin1String("right");
    if (!right && *verdict != QLatin1String("error")) return;
    // Without a sheet number (a matching pick), an empty answer or the "daan" placeholder is
    // skipped.
    if (!number && (given.isEmpty() || given == QLatin1String("daan"))) return;
    try {
        PracticeAnswer a;
        a.itemId = itemId;
        a.itemKind = m_chapter.levelType;
        a.chapterId = m_chapter.treeId;
        // A matching answer looks up its question number in the answer store.
        a.number = number ? *number : m_answers->questionNumber(m_chapter.levelType, itemId);
        // The stored answer is cut to 64 characters.
        a.answer = given.left(64);
        a.right = right;
        a.source = m_set ? m_set->source : AnswerSource::Chapter;
        m_attempts->judged(a);
        reaction.recorded = true;
    } catch (const std::exception&) {
        // The failure is kept in the reaction instead of being thrown, so the colour and counter
        // steps already built still reach the window.
        reaction.recordFailure = std::current_exception();
    }
}

PracticeStep PracticeCommands::afterNotes(std::int64_t itemId) {
    // The dispatcher's step for when the notes dialog closes reaches the window as a SetValue.
    const pages::PageStep s = m_dispatcher.afterNotes(itemId);
    PracticeStep step;
    step.kind = PracticeStep::Kind::SetValue;
    step.element = s.element;
    step.text = s.text;
    return step;
}

}  // namespace examora::practice
