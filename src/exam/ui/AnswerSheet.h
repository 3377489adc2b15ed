#pragma once

#include "exam/AnswerSheetLayout.h"

#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

class QPushButton;

namespace examora::ui {

// The answer sheet of the exam window: a legend, a heading per section and a numbered button per exam question
// ("Dy_panel<position>", the position as its tag and the question's caption), over a stretched background.
class AnswerSheet final : public QWidget {
    Q_OBJECT
public:
    // Button colours: the standard face, green (answered, or right in the review), red (on screen, or wrong).
    enum class Colour { Face, Green, Red };

    static constexpr int kWidth = 219;

    explicit AnswerSheet(const QString& imagesFolder, QWidget* parent = nullptr);

    // Replaces the headings and buttons.
    void build(const exam::SheetLayout& layout, const QHash<int, QString>& captions);

    QPushButton* button(int position) const { return m_buttons.value(position); }
    bool hasButton(int position) const { return m_buttons.contains(position); }
    QList<int> positions() const { return m_buttons.keys(); }
    Colour colour(int position) const;
    void setColour(int position, Colour colour);

    // The legend: "已答"/"在答"/"未答" while answering, "正确"/"错误" in the review.
    void setLegend(const QString& green, const QString& red);

    static QString colourName(Colour c);

signals:
    void buttonClicked(int position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
    QLabel* m_greenLegend;
    QLabel* m_redLegend;
    QLabel* m_unansweredLegend;
    QList<QWidget*> m_built;
    QHash<int, QPushButton*> m_buttons;
};

}  // namespace examora::ui
