/*
 * Builds a fixed-size, frameless score dialog: a title strip, a read-only seven-column grid filled
 * from TBL_KNOWLEDGE_SCORE, and a bottom strip with the review and print buttons. present() stores
 * two callbacks and shows the dialog application-modal without blocking. Each show centres the
 * dialog and reloads the grid. The review button, the close image and Escape (through reject) all
 * lead to closeToReview, which runs the review callback once and then finishes the dialog. The
 * finished handler then runs the closed callback once and clears both callbacks.
 */
#include "ScoreWindow.h"

#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/PictureButton.h"
#include "base/ui/WindowFrame.h"
#include "exam/ExamLogging.h"
#include "exam/ExamTexts.h"
#include "store/Database.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>

namespace examora::ui {

namespace {
constexpr int kTitleHeight = 34;
constexpr int kBottomHeight = 44;
// Lower bound for the title column, used both as the header's minimum section size and as the
// floor reload() applies after fitting column 1 to its contents.
constexpr int kTitleColumnWidth = 60;
}  // namespace

ScoreWindow::ScoreWindow(Database& db, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_db(db) {
    setObjectName(QStringLiteral("TFrm_Knowledge"));
    setWindowTitle(QStringLiteral("考试成绩"));
    setFixedSize(kWidth, kHeight);
    const QString images = base::appPath(base::appFolder(), QStringLiteral("images")) + QLatin1Char('/');

    auto* frame = new WindowFrame(this);
    TitleBar* title = frame->addTitleBar(QStringLiteral("pnlTitle"), kTitleHeight);
    title->setGeometry(0, 0, kWidth, kTitleHeight);
    title->setPicture(images + QStringLiteral("dlg_title.png"));
    auto* caption = title->addCaption(QStringLiteral("lblCaption"), windowTitle(), {14, 0, 300, kTitleHeight});
    caption->setStyleSheet(QStringLiteral("color:white; font-weight:bold; font-size:15px;"));
    auto* close = PictureButton::fromStem(QStringLiteral("imgClose"), images + QStringLiteral("msg_close"), title);
    close->resize(27, 22);
    title->setButtonTop(6);
    frame->addButton(WindowFrame::Button::Close, close, 6);
    // The title bar's close image takes the same path as the review button, so the review callback
    // still runs when the candidate closes the window this way.
    frame->setCloseAction([this] { closeToReview(); });

    // The seven columns follow kColumns in reload(); column 0 carries SUBJECT_TYPE_ID and is
    // hidden below.
    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels(exam::scoreHeadings());
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("RzDBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnHidden(0, true);
    // The grid fills the space between the strips with a 10 px margin: 553 - 20 = 533 wide and 284
    // - 34 - 44 - 20 = 186 high.
    m_grid->setGeometry(10, kTitleHeight + 10, kWidth - 20, kHeight - kTitleHeight - kBottomHeight - 20);
    m_grid->setStyleSheet(QStringLiteral(
        "QTableView{background:white; gridline-color:#d5dee9; border:1px solid #b7c6d8; font-size:14px;"
        " selection-background-color:#d9e9fb; selection-color:black;}"
        "QHeaderView::section{background:#e8f0fa; color:#23344a; border:none; border-right:1px solid #c9d6e6;"
        " border-bottom:1px solid #b7c6d8; padding:4px; font-size:14px; font-weight:bold;}"));
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    // The section title column is narrow by design, but a long title ("共用题干单选题") must stay readable.
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    // The minimum applies to every section, not only the interactive title column.
    header->setMinimumSectionSize(kTitleColumnWidth);
    m_grid->verticalHeader()->setDefaultSectionSize(30);
    m_grid->setFocusPolicy(Qt::NoFocus);

    auto* bottom = new QLabel(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    bottom->setGeometry(0, kHeight - kBottomHeight, kWidth, kBottomHeight);
    bottom->setScaledContents(true);
    bottom->setPixmap(QPixmap(images + QStringLiteral("dlg_bottom.png")));
    auto* review = new QPushButton(QStringLiteral("查看试卷答题情况"), this);
    review->setObjectName(QStringLiteral("SpeedButton1"));
    // Centred in the bottom strip: x = (553 - 170) / 2 = 191.
    review->setGeometry((kWidth - 170) / 2, kHeight - kBottomHeight + 6, 170, 32);
    review->setAutoDefault(false);
    review->setCursor(Qt::PointingHandCursor);
    review->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(%1dlg_btn_1.png) 4; color:#1d3f66; font-size:14px; padding:0;}"
                       "QPushButton:hover{border-image:url(%1dlg_btn_2.png) 4;}"
                       "QPushButton:pressed{border-image:url(%1dlg_btn_3.png) 4; padding-top:2px;}")
            .arg(images));
    connect(review, &QPushButton::clicked, this, &ScoreWindow::closeToReview);
    // In the free right end of the bottom strip.
    auto* print = new QPushButton(QStringLiteral("打印试卷"), this);
    print->setObjectName(QStringLiteral("btnPrintPaper"));
    // Right-aligned with a 12 px margin: x = 553 - 96 - 12 = 445.
    print->setGeometry(kWidth - 96 - 12, kHeight - kBottomHeight + 8, 96, 28);
    print->setAutoDefault(false);
    print->setCursor(Qt::PointingHandCursor);
    print->setStyleSheet(review->styleSheet());
    connect(print, &QPushButton::clicked, this, &ScoreWindow::printPaperRequested);

    setStyleSheet(QStringLiteral("#TFrm_Knowledge{background:#f3f7fc; border:1px solid #7f9bbd;}"));

    // The closed callback is moved out and both members are cleared before it is called, so a
    // present() made from inside closed() keeps its new callbacks.
    connect(this, &QDialog::finished, this, [this] {
        std::function<void()> closed = std::move(m_closed);
        m_closed = {};
        m_review = {};
        if (closed) closed();
    });
}

void ScoreWindow::present(std::function<void()> review, std::function<void()> closed) {
    m_review = std::move(review);
    m_closed = std::move(closed);
    // The dialog is modal for the whole program, but show() rather than exec() lets present()
    // return at once.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void ScoreWindow::showEvent(QShowEvent* event) {
    QRect area;
    // Centres on the given window's frame when that window still exists and is visible, otherwise
    // on the primary screen's available area; with neither, the position is left as it was.
    if (m_centreOn && m_centreOn->isVisible())
        area = m_centreOn->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
    guarded(lcExam(), this, [this] { reload(); });
    QDialog::showEvent(event);
}

void ScoreWindow::reload() {
    // Clears the old rows first so that showing the dialog again does not add duplicate rows.
    m_model->removeRows(0, m_model->rowCount());
    Statement st = m_db.prepare(QStringLiteral("select * from TBL_KNOWLEDGE_SCORE"));
    static const char16_t* const kColumns[] = {u"SUBJECT_TYPE_ID", u"SUBJECT_TYPE_TITLE", u"PROBLEM_TOTAL",
                                               u"RIGHT_TOTAL",     u"SCORE_TOTAL",        u"SCORE",
                                               u"ACCURACY"};
    while (st.next()) {
        QList<QStandardItem*> row;
        for (int c = 0; c < 7; ++c) {
            const QVariant value = st.value(QStringView(kColumns[c]));
            auto* item = new QStandardItem(exam::scoreCellText(c, value));
            // The cell text comes from scoreCellText for its column, and the raw database value is
            // kept under Qt::UserRole.
            item->setData(value, Qt::UserRole);
            item->setTextAlignment(c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            row << item;
        }
        m_model->appendRow(row);
    }
    m_grid->resizeColumnToContents(1);
    // Column 1 is fitted to its contents plus 8 px but never made narrower than 60 px: contents of
    // 120 give 128, and contents of 40 give 60.
    m_grid->setColumnWidth(1, std::max(kTitleColumnWidth, m_grid->columnWidth(1) + 8));
}

void ScoreWindow::closeToReview() {
    // The review callback is taken out before it runs, so it runs at most once even if
    // closeToReview is entered again.
    std::function<void()> review = std::move(m_review);
    m_review = {};
    if (review) review();
    // Only a dialog that is still shown is finished; done() emits finished, which runs the closed
    // callback.
    if (isVisible()) done(QDialog::Accepted);
}

}  // namespace examora::ui
