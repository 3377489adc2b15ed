#pragma once

#include <QRect>
#include <QString>
#include <QVector>

namespace examora::practice {

// The answer sheet of the practice window: one button per question number, six to a row.
struct PracticeSheetButton {
    int number = 0;  // the question's LEVEL_CODE
    QString name;    // "Dy_panel<number>"
    QString caption;
    QRect geometry;  // in the sheet's scroll area
    bool operator==(const PracticeSheetButton&) const = default;
};

// Buttons are 27 pixels square and their columns 30 pixels apart.
inline constexpr int kPracticeSheetButtonSize = 27;
inline constexpr int kPracticeSheetGridPitch = 30;

// Top of the first row and the distance between rows, which depend on the question total only: tuned by range up
// to 110 questions, and the columns' 30 pixels above that, however long the chapter.
struct PracticeSheetRows {
    int firstTop = 0;
    int pitch = 0;
    bool operator==(const PracticeSheetRows&) const = default;
};
PracticeSheetRows practiceSheetRows(int total);

// The buttons 1 to total; none for a total of 0 or less.
QVector<PracticeSheetButton> practiceSheetButtons(int total);
// The sheet of a set of questions: one button per number given, laid out in that order as the buttons 1 to n of a
// chapter of n questions; each is named and captioned by its own number.
QVector<PracticeSheetButton> practiceSheetButtons(const QVector<int>& numbers);

QString practiceSheetButtonName(int number);

// The three counters of the sheet as the window shows them.
struct PracticeCounters {
    QString done;     // Lbl_Result
    QString notDone;  // Lbl_Not_Result
    QString total;    // LblTotal
    bool operator==(const PracticeCounters&) const = default;
};

// Colours and counts of the sheet. A button starts in the face colour and, once answered, stays green or red
// (the last verdict) while the window is open.
class PracticeSheetState final {
public:
    enum class Mark { NotAnswered, Right, Wrong };

    explicit PracticeSheetState(int total);
    // The sheet of a set: the numbers of its buttons.
    explicit PracticeSheetState(const QVector<int>& numbers);

    int total() const { return m_total; }
    bool hasButton(int number) const { return indexOf(number) >= 0; }
    // Mark of button n; NotAnswered for a number without a button.
    Mark mark(int number) const;
    int done() const { return m_total - notDone(); }
    int notDone() const;

    // Records the page's verdict ("right" or "error") for button n; any other verdict leaves the mark. Returns
    // false, changing nothing, when the sheet has no button n.
    bool applyVerdict(int number, const QString& verdict);
    // The mark of an answer recorded earlier; false, changing nothing, when the sheet has no button n.
    bool applyRecorded(int number, bool right);

    // Captions as shown when the window opens, and after an answer.
    PracticeCounters initialCounters() const;
    PracticeCounters counters() const;

    static constexpr int kCounterWidth = 131;

private:
    int indexOf(int number) const;

    int m_total = 0;
    QVector<Mark> m_marks;
    QVector<int> m_index;  // a set's sheet: number -> position, -1 where the sheet has no button
};

}  // namespace examora::practice
