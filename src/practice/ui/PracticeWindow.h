#pragma once

#include "pages/PageCommand.h"
#include "practice/ChapterList.h"
#include "practice/PracticeCommand.h"
#include "store/AnswerStore.h"
#include "store/RecordStore.h"

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace examora {
class DataModule;
}
namespace examora::browser {
class PageReader;
class PageView;
}  // namespace examora::browser

namespace examora::ui {

class WindowFrame;

// A numbered button of the answer sheet (Dy_panel<n>): painted in the face colour until its question is answered,
// then green or red. Drawn by hand: a chapter can hold hundreds of them and they open with the window.
class SheetButton final : public QAbstractButton {
    Q_OBJECT
public:
    SheetButton(int number, QWidget* parent);
    int number() const { return m_number; }
    practice::PracticeSheetState::Mark mark() const { return m_mark; }
    void setMark(practice::PracticeSheetState::Mark mark);
    QColor faceColour() const;

    static QColor colourOf(practice::PracticeSheetState::Mark mark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_number;
    practice::PracticeSheetState::Mark m_mark = practice::PracticeSheetState::Mark::NotAnswered;
};

// The practice window (TFrm_Problem): every question of one chapter on one page, the answer sheet with its
// counters, its own title bar and status bar. It keeps the chapter it was opened on for its whole life; several may
// be open at once, each with its own page, sheet, counters and Error_Problem_Id.
class PracticeWindow final : public QWidget {
    Q_OBJECT
public:
    // With a set, the window practises that set of the chapter's questions.
    PracticeWindow(DataModule& data, const practice::PracticeChapter& chapter, QWidget* parent = nullptr,
                   std::optional<practice::PracticeSet> set = std::nullopt);
    ~PracticeWindow() override;

    // The chapter list's double click: a new window on the chapter, titled, with the main window's status text;
    // shown without waiting, freed when closed. It becomes the current practice window. A chapter with recorded
    // progress first asks "继续上次的练习？": OK goes on from it, Cancel starts the chapter afresh.
    static PracticeWindow* open(DataModule& data, const practice::ChapterOpening& opening, const QString& statusText,
                                QWidget* owner = nullptr);
    // A set of one chapter's questions to practise again (the mistakes set, the exam's error book), opened the
    // same way; nothing when the chapter has none of them left.
    static PracticeWindow* openSet(DataModule& data, const SetChapter& chapter, AnswerSource source,
                                   const QString& statusText, QWidget* owner = nullptr);
    // Given questions of one chapter as a set (today's review, chosen elsewhere), opened the same way; nothing when
    // no question is given.
    static PracticeWindow* openItems(DataModule& data, const SetChapter& chapter, AnswerSource source,
                                     const QVector<std::int64_t>& itemIds, const QString& statusText,
                                     QWidget* owner = nullptr);
    // The practice window opened last, while it is open.
    static PracticeWindow* current();

    const practice::PracticeChapter& chapter() const { return m_commands.chapter(); }
    QString errorProblemId() const { return m_commands.errorProblemId(); }
    browser::PageView* pageView() const { return m_questionView; }
    SheetButton* sheetButton(int number) const;
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString& text);

    // Scrolls the page to the question of a sheet button.
    void jumpToQuestion(int number);
    // Minimises every visible window of the program.
    void minimizeAllWindows();
    void toggleMaximized();

signals:
    // The first show has built the page (its load under way) and the answer sheet.
    void sheetBuilt();
    // A page command has been carried out to its end.
    void commandHandled();
    // A judged answer has been recorded in the practice tables.
    void answerRecorded();
    // The page asks for the notes window of a question; the notes are written when the connected slot returns.
    void notesRequested(const examora::pages::NoteContext& context);
    // The page asks for the error-feedback window of a question.
    void feedbackRequested(std::int64_t itemId, int itemKind);
    // Ctrl+P: the chapter on paper; on a set, the set's questions of the chapter (`itemIds` empty: every question).
    void printRequested(std::int64_t treeId, const QVector<std::int64_t>& itemIds, const QString& setName);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTitleBar();
    QWidget* buildMiddle();
    QWidget* buildStatusBar();
    void loadChapter();
    void buildSheetButtons(int total);
    void buildSheetButtons(const QVector<int>& numbers);
    void setCounters(const practice::PracticeCounters& counters, bool withTotal);
    void onPageCommand(const pages::PageCommand& command);
    void carryOut(const practice::PracticeCommand& command, const std::optional<QString>& pageValue,
                  const QString& given = QString());
    // An answer that could not be recorded: the box the first time in this window, the log every time.
    void reportRecordFailure(const std::exception_ptr& failure);
    static PracticeWindow* present(PracticeWindow* window, const QString& title, const QString& statusText);
    // False when the window went away while the step ran (a modal window was open meanwhile).
    bool perform(const practice::PracticeStep& step);
    void layoutSheet();

    DataModule& m_data;
    RecordStore m_store;
    AnswerStore m_answers;
    practice::PracticeCommands m_commands;
    bool m_resume = false;  // the first show goes on from the chapter's recorded progress
    QString m_images;

    WindowFrame* m_frame = nullptr;
    QLabel* m_titleLabel = nullptr;
    browser::PageView* m_questionView = nullptr;
    QScrollArea* m_sheetScroll = nullptr;
    QWidget* m_sheet = nullptr;
    QLabel* m_doneLabel = nullptr;
    QLabel* m_notDoneLabel = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_statusPanels[3] = {};
    QVector<SheetButton*> m_buttons;
    QHash<int, SheetButton*> m_buttonByNumber;

    browser::PageReader* m_pageReader = nullptr;
    bool m_shownOnce = false;
    bool m_recordFailureShown = false;
};

}  // namespace examora::ui
