/*
 * Draws the answer sheet and keeps one button per exam position. The constructor lays out the
 * fixed legend, and build replaces the headings and buttons from a SheetLayout, shifted below the
 * legend. A button's colour lives only in its dynamic "colour" property, which the widget's
 * stylesheet matches, so colour and setColour read and write just that property. paintEvent paints
 * the background in two slices.
 */
#include "AnswerSheet.h"

#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace examora::ui {

namespace {

// Headings and buttons start below the legend card at the top of the background.
constexpr int kContentTop = 44;

QLabel* swatch(QWidget* parent, const QString& name, const QString& colour, int x) {
    auto* s = new QLabel(parent);
    s->setObjectName(name);
    s->setGeometry(x, 50, 16, 16);
    s->setStyleSheet(QStringLiteral("background:%1; border:1px solid #8a9bb0; border-radius:2px;").arg(colour));
    return s;
}

QLabel* legendText(QWidget* parent, const QString& name, const QString& text, int x) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // At y 46 and 24 px high, the text is centred on its 16 px swatch at y 50: both centres sit at
    // 58.
    l->setGeometry(x, 46, 44, 24);
    l->setStyleSheet(QStringLiteral("color:#23344a; font-size:13px;"));
    return l;
}

}  // namespace

AnswerSheet::AnswerSheet(const QString& imagesFolder, QWidget* parent)
    : QWidget(parent), m_background(imagesFolder + QStringLiteral("/exam_sheet_bg.png")) {
    setObjectName(QStringLiteral("SheetArea"));
    setFixedWidth(kWidth);
    // Each text sits 20 px right of its swatch and the pairs are 66 px apart; the swatches belong
    // to the widget as their parent and are not kept in members.
    swatch(this, QStringLiteral("Shape_right"), QStringLiteral("#2fae4e"), 18);
    m_greenLegend = legendText(this, QStringLiteral("Lbl_right"), QStringLiteral("已答"), 38);
    swatch(this, QStringLiteral("Shape_Error"), QStringLiteral("#e23b3b"), 84);
    m_redLegend = legendText(this, QStringLiteral("Lbl_Error"), QStringLiteral("在答"), 104);
    swatch(this, QStringLiteral("Shape_Face"), QStringLiteral("#f4f6f9"), 150);
    m_unansweredLegend = legendText(this, QStringLiteral("label3"), QStringLiteral("未答"), 170);
    // One rule per colour: a button is restyled only when its colour changes.
    setStyleSheet(QStringLiteral(
        "QPushButton{border:1px solid #8a9bb0; border-radius:3px; color:black; font-size:11px; padding:0;}"
        "QPushButton[colour=\"face\"]{background:#f4f6f9;}"
        "QPushButton[colour=\"face\"]:hover{background:#e3edf8;}"
        "QPushButton[colour=\"green\"]{background:#2fae4e; border-color:#23843b;}"
        "QPushButton[colour=\"red\"]{background:#e23b3b; border-color:#a92626;}"));
}

QString AnswerSheet::colourName(Colour c) {
    switch (c) {
        case Colour::Green:
            return QStringLiteral("green");
        case Colour::Red:
            return QStringLiteral("red");
        case Colour::Face:
            break;
    }
    // Face, and any value outside the enum, fall through to "face".
    return QStringLiteral("face");
}

void AnswerSheet::build(const exam::SheetLayout& layout, const QHash<int, QString>& captions) {
    // The old headings and buttons are deleted, so m_buttons has to be emptied as well or it would
    // keep pointers to deleted buttons.
    qDeleteAll(m_built);
    m_built.clear();
    m_buttons.clear();
    // Starting at 100 keeps the minimum height at 124 or more, even for an empty layout.
    int bottom = 100;
    for (const exam::SheetLabel& l : layout.labels) {
        auto* label = new QLabel(l.text, this);
        // m_built holds only headings at this point, so its size numbers them 0, 1, 2 in layout
        // order.
        label->setObjectName(QStringLiteral("lbl_section_%1").arg(m_built.size()));
        label->setGeometry(l.geometry.translated(0, kContentTop));
        label->setStyleSheet(QStringLiteral("color:#1d3f66; font-size:14px; font-weight:bold;"));
        label->show();
        m_built << label;
        bottom = std::max(bottom, l.geometry.bottom() + kContentTop);
    }
    for (const exam::SheetButton& b : layout.buttons) {
        // A position without a caption gets empty text. A repeated position replaces the earlier
        // entry in m_buttons, while both buttons stay in m_built and are deleted on the next
        // build.
        auto* button = new QPushButton(captions.value(b.position), this);
        button->setObjectName(exam::sheetButtonName(b.position));
        button->setProperty("tag", b.position);
        button->setProperty("colour", colourName(Colour::Face));
        button->setGeometry(b.geometry.translated(0, kContentTop));
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        const int position = b.position;
        // position is captured by value, so each button reports its own position.
        connect(button, &QPushButton::clicked, this, [this, position] { emit buttonClicked(position); });
        button->show();
        m_built << button;
        m_buttons.insert(b.position, button);
        bottom = std::max(bottom, b.geometry.bottom() + kContentTop);
    }
    setMinimumHeight(bottom + 24);
}

AnswerSheet::Colour AnswerSheet::colour(int position) const {
    const QPushButton* b = m_buttons.value(position);
    if (!b) return Colour::Face;
    const QString c = b->property("colour").toString();
    return c == u"green" ? Colour::Green : c == u"red" ? Colour::Red : Colour::Face;
}

void AnswerSheet::setColour(int position, Colour colour) {
    // A position without a button (a paper that does not match the section configuration) is skipped.
    QPushButton* b = m_buttons.value(position);
    if (!b) return;
    const QString name = colourName(colour);
    // An unchanged colour returns early and skips a restyle. The unpolish and polish are needed
    // because a stylesheet does not re-evaluate property selectors by itself when a property
    // changes.
    if (b->property("colour").toString() == name) return;
    b->setProperty("colour", name);
    b->style()->unpolish(b);
    b->style()->polish(b);
    b->update();
}

void AnswerSheet::setLegend(const QString& green, const QString& red) {
    m_greenLegend->setText(green);
    m_redLegend->setText(red);
}

void AnswerSheet::paintEvent(QPaintEvent*) {
    // The legend card at the top keeps its size; the plain part below stretches with the sheet.
    constexpr int kCard = 110;
    QPainter p(this);
    const QSize src = m_background.size();
    // Example: a 600 px high image on an 800 px high sheet keeps its top 110 rows at their height
    // and stretches the other 490 rows over 690 px; both slices take the sheet's width.
    p.drawPixmap(QRect(0, 0, width(), kCard), m_background, QRect(0, 0, src.width(), kCard));
    p.drawPixmap(QRect(0, kCard, width(), height() - kCard), m_background,
                 QRect(0, kCard, src.width(), src.height() - kCard));
}

}  // namespace examora::ui
