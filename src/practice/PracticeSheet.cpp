/*
 * Lays out the practice window's answer sheet and keeps its marks. practiceSheetRows picks the
 * first row's top and the row pitch from the question total. practiceSheetButtons places buttons
 * six to a row on the 30-pixel column grid, and the numbers overload puts a set's own question
 * numbers on those same positions. PracticeSheetState keeps one mark per button position: a
 * chapter sheet maps number n to position n-1, while a set sheet builds an index from number to
 * position, so verdicts and counters work the same way for both.
 */
#include "PracticeSheet.h"

#include <algorithm>

namespace examora::practice {

// Each range gives the top of the first row and the row pitch: 12 questions give {111, 27}, 25
// give {110, 30}, and 45 give {110, 45}.
PracticeSheetRows practiceSheetRows(int total) {
    // Tuned by hand per range so that the sheet's rows fill the scroll area about evenly.
    if (total <= 20) return {111, total + 15};
    if (total <= 30) return {110, total + 5};
    if (total <= 50) return {110, total};
    if (total <= 60) return {110, total - 20};
    if (total <= 70) return {110, total - 30};
    if (total <= 80) return {110, total - 40};
    if (total <= 90) return {115, total - 55};
    if (total <= 100) return {120, total - 60};
    if (total <= 110) return {110, total - 70};
    // A pitch that grew with the total would spread a large chapter's rows hundreds of pixels apart (111 would even
    // overlap them): above 110, the rows follow the grid of the columns.
    return {110, kPracticeSheetGridPitch};
}

QString practiceSheetButtonName(int number) { return QStringLiteral("Dy_panel%1").arg(number); }

QVector<PracticeSheetButton> practiceSheetButtons(int total) {
    QVector<PracticeSheetButton> buttons;
    if (total <= 0) return buttons;
    const PracticeSheetRows rows = practiceSheetRows(total);
    buttons.reserve(total);
    for (int n = 1; n <= total; ++n) {
        // Button 8 of a 25-question chapter has column 7 % 6 = 1, so left is 40, and row 7 / 6 =
        // 1, so top is 110 + 30 = 140.
        const int left = 10 + kPracticeSheetGridPitch * ((n - 1) % 6);
        const int top = rows.firstTop + ((n - 1) / 6) * rows.pitch;
        buttons.push_back({n, practiceSheetButtonName(n), QString::number(n),
                           QRect(left, top, kPracticeSheetButtonSize, kPracticeSheetButtonSize)});
    }
    return buttons;
}

QVector<PracticeSheetButton> practiceSheetButtons(const QVector<int>& numbers) {
    // Positions come from a chapter of numbers.size() questions, so the set {3, 7, 12} sits where
    // buttons 1 to 3 would and each button then takes its own number for name and caption.
    QVector<PracticeSheetButton> buttons = practiceSheetButtons(static_cast<int>(numbers.size()));
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i].number = numbers[i];
        buttons[i].name = practiceSheetButtonName(numbers[i]);
        buttons[i].caption = QString::number(numbers[i]);
    }
    return buttons;
}

PracticeSheetState::PracticeSheetState(int total) : m_total(std::max(total, 0)), m_marks(m_total, Mark::NotAnswered) {}

PracticeSheetState::PracticeSheetState(const QVector<int>& numbers)
    : m_total(static_cast<int>(numbers.size())), m_marks(m_total, Mark::NotAnswered) {
    const int highest = numbers.isEmpty() ? 0 : *std::max_element(numbers.cbegin(), numbers.cend());
    // The index is sized to the highest number plus one so a number indexes it directly; numbers
    // below 1 get no entry, and a repeated number keeps its first position.
    m_index.fill(-1, std::max(highest, 0) + 1);
    for (int i = 0; i < numbers.size(); ++i)
        if (numbers[i] >= 1 && m_index[numbers[i]] < 0) m_index[numbers[i]] = i;
}

int PracticeSheetState::indexOf(int number) const {
    // Only the chapter constructor leaves m_index empty; there number n is position n-1 for 1 to
    // total, and anything else has no button.
    if (m_index.isEmpty()) return number >= 1 && number <= m_total ? number - 1 : -1;
    return number >= 1 && number < m_index.size() ? m_index[number] : -1;
}

PracticeSheetState::Mark PracticeSheetState::mark(int number) const {
    const int i = indexOf(number);
    return i < 0 ? Mark::NotAnswered : m_marks[i];
}

int PracticeSheetState::notDone() const {
    return static_cast<int>(std::count(m_marks.cbegin(), m_marks.cend(), Mark::NotAnswered));
}

bool PracticeSheetState::applyVerdict(int number, const QString& verdict) {
    const int i = indexOf(number);
    if (i < 0) return false;
    // Any verdict other than these two leaves the mark as it was but still returns true, since the
    // button exists.
    if (verdict == QLatin1String("right"))
        m_marks[i] = Mark::Right;
    else if (verdict == QLatin1String("error"))
        m_marks[i] = Mark::Wrong;
    return true;
}

bool PracticeSheetState::applyRecorded(int number, bool right) {
    const int i = indexOf(number);
    if (i < 0) return false;
    m_marks[i] = right ? Mark::Right : Mark::Wrong;
    return true;
}

PracticeCounters PracticeSheetState::initialCounters() const {
    // These are fixed captions showing 0 done, whatever the marks are; counters() is the one that
    // counts.
    return {QStringLiteral("已完成： 0 题"), QStringLiteral("未完成：%1题").arg(m_total),
            QStringLiteral("共    计：%1题").arg(m_total)};
}

PracticeCounters PracticeSheetState::counters() const {
    return {QStringLiteral("已完成：%1题").arg(done()), QStringLiteral("未完成：%1题").arg(notDone()),
            QStringLiteral("共    计：%1题").arg(m_total)};
}

}  // namespace examora::practice
