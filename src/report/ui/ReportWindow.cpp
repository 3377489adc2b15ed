/*
 * Builds and fills the study report window: a summary panel of five figures and two practice-set
 * buttons, and tabs for the chapter tree, the daily activity chart, and the mock paper chart with
 * its table. Each read builds a fresh StudyReport from the bank and the clock's current UTC
 * offset. refreshSummary fills the figures and button counts, and refreshDetails rebuilds the
 * tree, calls fillActivity and rebuilds the paper table and chart. A show reads the summary at
 * once and the details one event-loop turn later. refreshSoon merges several requests into one
 * read through m_refreshQueued, and a single-shot midnight timer re-arms itself after each read.
 * Every chart is built new and the view's previous chart deleted.
 */
#include "ReportWindow.h"

#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/ErrorReport.h"
#include "base/ui/WindowChrome.h"
#include "base/ui/WindowFrame.h"
#include "report/ReportLogging.h"
#include "store/DataModule.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace examora::ui {

namespace {

// Column 0 of each tree row carries the chapter's tree id under this role; openChapterRow reads it
// back.
constexpr int kTreeRole = Qt::UserRole + 1;
// The chapter's ItemKind, also on column 0; 0 marks a node that cannot be opened.
constexpr int kKindRole = Qt::UserRole + 2;
// A numeric key for every column, which ChapterItem compares instead of the cell text.
constexpr int kSortRole = Qt::UserRole + 3;
// Pale red background for every cell of a weak chapter's row.
const QColor kWeak(0xfd, 0xe2, 0xe1);

// Sorted by the number behind a column rather than its text ("57%", dates).
class ChapterItem final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Comparison used by the tree's sorting. Column 0 compares titles as text; any other column
    // compares the kSortRole doubles, so "9" sorts before "10" and "57%" before "100%".
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 0) return text(0) < other.text(0);
        return data(column, kSortRole).toDouble() < other.data(column, kSortRole).toDouble();
    }
};

// Renders a share as whole percent, e.g. 57 gives "57%"; without a value (nothing practised) it
// gives a dash.
QString percentText(std::optional<int> percent) {
    return percent ? QStringLiteral("%1%").arg(*percent) : QStringLiteral("—");
}

// A time of 0 means never, shown as a dash; any other value is rendered in local time, by default
// as a date only.
QString dateText(std::int64_t ms, const char* format = "yyyy-MM-dd") {
    return ms ? QDateTime::fromMSecsSinceEpoch(ms).toString(QString::fromLatin1(format)) : QStringLiteral("—");
}

// Whole scores print without decimals and others with two, e.g. 85 gives "85" and 85.5 gives
// "85.50".
QString pointsText(double points) { return QString::number(points, 'f', points == std::floor(points) ? 0 : 2); }

// The chart's look, and its own words while it has nothing to show.
QChart* newChart(const QString& title, bool empty) {
    // The chart has no owner until it is set on a QChartView; callers then delete the view's
    // previous chart.
    auto* chart = new QChart;
    chart->setTitle(empty ? title + QStringLiteral("（暂无数据）") : title);
    chart->setBackgroundBrush(Qt::white);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

// The value under the mouse, as a tool tip.
void showValues(QXYSeries* series, std::function<QString(const QPointF&)> text) {
    // Points are made visible so that hovering can land on them. fillActivity later hides them
    // again for long ranges.
    series->setPointsVisible(true);
    // The series is the connection's context, so the handler goes away with the series when its
    // chart is deleted.
    QObject::connect(series, &QXYSeries::hovered, series, [text = std::move(text)](const QPointF& p, bool over) {
        if (over)
            QToolTip::showText(QCursor::pos(), text(p));
        else
            QToolTip::hideText();
    });
}

// Adds a caption label with its value label below it, using two grid rows per figure row. The
// value label starts as a dash, and its object name is what refreshSummary and summaryText look up
// with findChild.
QLabel* figure(QWidget* parent, const QString& name, const QString& caption, QGridLayout* grid, int row, int col) {
    auto* title = new QLabel(caption, parent);
    title->setStyleSheet(QStringLiteral("color:#4a5a6a; font-size:13px;"));
    auto* value = new QLabel(QStringLiteral("—"), parent);
    value->setObjectName(name);
    value->setStyleSheet(QStringLiteral("color:#1d5fa5; font-size:26px; font-weight:bold;"));
    grid->addWidget(title, row * 2, col);
    grid->addWidget(value, row * 2 + 1, col);
    return value;
}

}  // namespace

// A frameless top-level window; the title bar and client area come from frameTitledWindow.
ReportWindow::ReportWindow(DataModule& data, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_data(data) {
    // This object name is what the style sheet's #TFrm_StudyReport selector matches.
    setObjectName(QStringLiteral("TFrm_StudyReport"));
    setWindowTitle(QStringLiteral("学习报告"));
    // The report keeps its 960 × 640 under the drawn title bar.
    resize(960, 640);
    setStyleSheet(QStringLiteral(
        "#TFrm_StudyReport{background:#eef4fb;}"
        "QTabWidget::pane{border:1px solid #b7c6d8; background:white;}"
        "QTabBar::tab{background:#dfe8f3; color:#23344a; padding:6px 18px; border:1px solid #b7c6d8;}"
        "QTabBar::tab:selected{background:#2f6fb3; color:white;}"
        "QHeaderView::section{background:#dfe8f3; color:#23344a; border:0; border-right:1px solid #b7c6d8; "
        "padding:4px;}"
        "QPushButton{background:#2f6fb3; color:white; border-radius:4px; padding:8px 16px; font-size:14px;}"
        "QPushButton:hover{background:#3d83cc;} QPushButton:pressed{background:#245a92;}"));
    QFont f = font();
    // The first of these families found on the system renders the Chinese text.
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei")});
    setFont(f);

    QWidget* client = frameTitledWindow(this, QStringLiteral("pnlReportTitle"), QStringLiteral("lblReportTitle"));
    client->setObjectName(QStringLiteral("pnlReportClient"));

    auto* layout = new QVBoxLayout(client);
    // The margins the report had as a window of its own.
    layout->setContentsMargins(11, 11, 11, 11);
    // The panel is created with this window as parent, and adding it to the client's layout moves
    // it into the client widget.
    m_summary = new QWidget(this);
    m_summary->setObjectName(QStringLiteral("pnlReportSummary"));
    m_summary->setStyleSheet(QStringLiteral("#pnlReportSummary{background:white; border:1px solid #b7c6d8;}"));
    // Figures occupy columns 0–4 over grid rows 0–1, and the two set buttons are stacked in column
    // 5. addSummaryButton appends further columns after these.
    auto* grid = new QGridLayout(m_summary);
    figure(m_summary, QStringLiteral("lblPractised"), QStringLiteral("已练习题目"), grid, 0, 0);
    figure(m_summary, QStringLiteral("lblShareRight"), QStringLiteral("正确率"), grid, 0, 1);
    figure(m_summary, QStringLiteral("lblDaysStudied"), QStringLiteral("学习天数"), grid, 0, 2);
    figure(m_summary, QStringLiteral("lblStreak"), QStringLiteral("连续学习天数"), grid, 0, 3);
    figure(m_summary, QStringLiteral("lblDaysLeft"), QStringLiteral("距离考试天数"), grid, 0, 4);
    m_mistakesButton = new QPushButton(QStringLiteral("练习错题"), m_summary);
    m_mistakesButton->setObjectName(QStringLiteral("btnMistakeSet"));
    m_errorBookButton = new QPushButton(QStringLiteral("模拟考试错题本"), m_summary);
    m_errorBookButton->setObjectName(QStringLiteral("btnErrorBookSet"));
    grid->addWidget(m_mistakesButton, 0, 5, 1, 1);
    grid->addWidget(m_errorBookButton, 1, 5, 1, 1);
    // The buttons open nothing themselves; they only emit which set was chosen.
    connect(m_mistakesButton, &QPushButton::clicked, this,
            [this] { emit practiceSetRequested(AnswerSource::Mistakes); });
    connect(m_errorBookButton, &QPushButton::clicked, this,
            [this] { emit practiceSetRequested(AnswerSource::ErrorBook); });
    layout->addWidget(m_summary);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabReport"));
    layout->addWidget(m_tabs, 1);

    // Created without a parent; addTab gives the tab widget ownership.
    m_chapters = new QTreeWidget;
    m_chapters->setObjectName(QStringLiteral("tvReportChapters"));
    m_chapters->setHeaderLabels({QStringLiteral("科目与章节"), QStringLiteral("题数"), QStringLiteral("已练习"),
                                 QStringLiteral("答对"), QStringLiteral("正确率"), QStringLiteral("最近练习"),
                                 QStringLiteral("提示")});
    m_chapters->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_chapters->header()->setStretchLastSection(false);
    m_chapters->setSortingEnabled(true);
    // No sort column, so after enabling sorting the tree keeps the depth-first order it was filled
    // in until a header is clicked.
    m_chapters->sortByColumn(-1, Qt::AscendingOrder);
    m_chapters->setToolTip(QStringLiteral("双击章节开始练习；正确率低于60%且已练习至少10题的章节标为薄弱"));
    connect(m_chapters, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { guarded(lcReport(), this, [&] { openChapterRow(row); }); });
    m_tabs->addTab(m_chapters, QStringLiteral("科目与章节"));

    auto* activity = new QWidget;
    auto* activityLayout = new QVBoxLayout(activity);
    m_range = new QComboBox(activity);
    m_range->setObjectName(QStringLiteral("cbActivityRange"));
    // Each entry's data is the number of days fillActivity asks for.
    m_range->addItem(QStringLiteral("最近30天"), 30);
    m_range->addItem(QStringLiteral("最近90天"), 90);
    m_range->addItem(QStringLiteral("最近365天"), 365);
    // Connected only after the items exist, so adding them does not start a read while the window
    // is still being built. A change of range rebuilds only the activity chart.
    connect(m_range, &QComboBox::currentIndexChanged, this,
            [this] { guarded(lcReport(), this, [&] { fillActivity(); }); });
    activityLayout->addWidget(m_range, 0, Qt::AlignLeft);
    m_activityChart = new QChartView(activity);
    m_activityChart->setObjectName(QStringLiteral("chartActivity"));
    m_activityChart->setRenderHint(QPainter::Antialiasing);
    activityLayout->addWidget(m_activityChart, 1);
    m_tabs->addTab(activity, QStringLiteral("每日学习"));

    auto* exams = new QWidget;
    auto* examLayout = new QVBoxLayout(exams);
    m_paperChart = new QChartView(exams);
    m_paperChart->setObjectName(QStringLiteral("chartPapers"));
    m_paperChart->setRenderHint(QPainter::Antialiasing);
    // Chart and table share the tab's height 3 : 2.
    examLayout->addWidget(m_paperChart, 3);
    m_papers = new QTableWidget(exams);
    m_papers->setObjectName(QStringLiteral("gridPapers"));
    m_papers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_papers->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_papers->verticalHeader()->hide();
    examLayout->addWidget(m_papers, 2);
    m_tabs->addTab(exams, QStringLiteral("模拟考试"));

    // "Today" moves on at midnight, also while the report stays open.
    m_clock = [] { return QDateTime::currentDateTime(); };
    m_midnight = new QTimer(this);
    m_midnight->setObjectName(QStringLiteral("tmrReportMidnight"));
    m_midnight->setSingleShot(true);
    // A coarse timer may wake up to 5% late, which at a day's length is over an hour past midnight.
    m_midnight->setTimerType(Qt::PreciseTimer);
    // refreshSoon does nothing while the window is hidden, and re-arming computes the delay to the
    // next midnight from the clock.
    connect(m_midnight, &QTimer::timeout, this, [this] {
        refreshSoon();
        armMidnight();
    });
    // Armed with the system clock; setClock re-arms it with the clock given.
    armMidnight();
}

void ReportWindow::setClock(std::function<QDateTime()> clock) {
    // A null clock restores the system clock. The timer is re-armed because its delay came from
    // the previous clock.
    m_clock = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
    armMidnight();
}

void ReportWindow::armMidnight() {
    const QDateTime now = m_clock();
    // One second past the next local midnight, so the read already falls on the new day.
    const QDateTime next = QDateTime(now.date().addDays(1), QTime(0, 0, 1));
    // The delay is kept between 1 s and 25 h, so a clock already past the target cannot make the
    // timer fire at once repeatedly, and a day longer than 24 h still fits. For example, at 22:00
    // the delay is 2 h 1 s, i.e. 7 201 000 ms.
    m_midnight->start(static_cast<int>(std::clamp<qint64>(now.msecsTo(next), 1000, 25LL * 3600 * 1000)));
}

void ReportWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The show reads everything, so a refresh already queued by refreshSoon is cancelled; its
    // callback sees the cleared flag and returns.
    m_refreshQueued = false;
    guarded(lcReport(), this, [&] { refreshSummary(); });
    // The tables and charts follow once the summary is on screen.
    QTimer::singleShot(0, this, [this] { guarded(lcReport(), this, [&] { refreshDetails(); }); });
}

void ReportWindow::present() {
    // Visibility is taken before show(). A hidden window is read by showEvent, while one already
    // visible gets no showEvent and is refreshed here.
    const bool shown = isVisible();
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    if (shown) guarded(lcReport(), this, [&] { refresh(); });
}

void ReportWindow::refreshSoon() {
    // A hidden report waits for showEvent. While a refresh is queued, further calls add nothing,
    // so a burst of records costs one read.
    if (!isVisible() || m_refreshQueued) return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // The flag may have been cleared by showEvent in the meantime, and the window may have
        // been hidden, hence both checks.
        if (!m_refreshQueued) return;
        m_refreshQueued = false;
        if (isVisible()) guarded(lcReport(), this, [&] { refresh(); });
    });
}

// A day given by setToday wins over the clock's date.
QDate ReportWindow::today() const { return m_today.isValid() ? m_today : m_clock().date(); }

report::StudyReport ReportWindow::reportOf() const {
    // The offset is taken from the clock at each read, e.g. 28800 for UTC+8, so local days follow
    // the offset in force when reading.
    return report::StudyReport(m_data.db(), m_clock().offsetFromUtc());
}

QString ReportWindow::summaryText(const QString& name) const {
    const auto* label = m_summary->findChild<QLabel*>(name);
    // An unknown name gives an empty string.
    return label ? label->text() : QString();
}

void ReportWindow::refresh() {
    refreshSummary();
    refreshDetails();
}

void ReportWindow::refreshSummary() {
    report::StudyReport report = reportOf();
    const report::ReportSummary s = report.summary(today());
    // The lookup relies on the label names created in the constructor.
    const auto set = [this](const char* name, const QString& text) {
        m_summary->findChild<QLabel*>(QString::fromLatin1(name))->setText(text);
    };
    set("lblPractised", QString::number(s.questionsPractised));
    set("lblShareRight", percentText(s.shareRightPercent()));
    set("lblDaysStudied", QString::number(s.daysStudied));
    set("lblStreak", QString::number(s.streakDays));
    set("lblDaysLeft", report::daysLeftText(m_daysLeft ? m_daysLeft() : std::nullopt));
    const report::PracticeSetCounts sets = report.practiceSets();
    // The count of each set is shown in the button text, e.g. "练习错题（12）".
    m_mistakesButton->setText(QStringLiteral("练习错题（%1）").arg(sets.mistakes));
    m_errorBookButton->setText(QStringLiteral("模拟考试错题本（%1）").arg(sets.errorBook));
    // Lets parts added with addSummaryButton update alongside the summary.
    emit summaryRefreshed();
}

void ReportWindow::refreshDetails() {
    report::StudyReport report = reportOf();
    // The chapter tree.
    m_chapters->setSortingEnabled(false);
    m_chapters->clear();
    QVector<QTreeWidgetItem*> parents;
    for (const report::ChapterStats& c : report.chapters()) {
        // parents is a stack indexed by depth. Cutting it to the node's depth leaves its parent
        // last, e.g. for depths 0, 1, 2, 1 the second depth-1 node finds the depth-0 node after
        // the cut to size 1.
        parents.resize(c.depth);
        auto* row = c.depth == 0 || parents.isEmpty() ? new ChapterItem(m_chapters) : new ChapterItem(parents.last());
        const auto share = c.shareRightPercent();
        const QStringList cells{c.title,
                                QString::number(c.questions),
                                QString::number(c.practised),
                                QString::number(c.right),
                                percentText(share),
                                dateText(c.lastPractisedMs),
                                c.weak() ? QStringLiteral("薄弱") : QString()};
        // Column 0's key is unused because titles compare as text. A missing share is -1, so
        // unpractised rows sort below 0%. A never-practised date is 0 and sorts first, and weak
        // rows sort after the others.
        const double sortKeys[] = {0,
                                   double(c.questions),
                                   double(c.practised),
                                   double(c.right),
                                   share ? double(*share) : -1.0,
                                   double(c.lastPractisedMs),
                                   c.weak() ? 1.0 : 0.0};
        for (int i = 0; i < cells.size(); ++i) {
            row->setText(i, cells[i]);
            row->setData(i, kSortRole, sortKeys[i]);
            if (i > 0) row->setTextAlignment(i, Qt::AlignCenter);
        }
        // Stored as qlonglong so openChapterRow can read it back with toLongLong.
        row->setData(0, kTreeRole, QVariant::fromValue<qlonglong>(c.treeId));
        row->setData(0, kKindRole, c.itemKind);
        // A weak row is tinted across every column and its hint text drawn in red.
        if (c.weak()) {
            for (int i = 0; i < cells.size(); ++i) row->setBackground(i, kWeak);
            row->setForeground(6, QColor(0xc0, 0x30, 0x30));
        }
        parents.push_back(row);
    }
    // The top two levels are shown expanded.
    m_chapters->expandToDepth(1);
    m_chapters->setSortingEnabled(true);
    // Column 0 stretches, so only the remaining columns are fitted to their contents.
    for (int i = 1; i < m_chapters->columnCount(); ++i) m_chapters->resizeColumnToContents(i);

    fillActivity();

    // The papers: a table and the points per paper, total and per section.
    const QVector<report::PaperResult> papers = report.papers();
    // Each section's subject type id is collected once, titled by the first paper that has it,
    // then sorted so that section columns and lines follow id order.
    QVector<int> sectionIds;
    QHash<int, QString> sectionTitles;
    for (const report::PaperResult& p : papers)
        for (const report::PaperSectionResult& s : p.sections)
            if (!sectionTitles.contains(s.subjectTypeId)) {
                sectionIds.push_back(s.subjectTypeId);
                sectionTitles.insert(s.subjectTypeId, s.title);
            }
    std::sort(sectionIds.begin(), sectionIds.end());
    QStringList headers{QStringLiteral("序号"),         QStringLiteral("交卷时间"), QStringLiteral("试卷"),
                        QStringLiteral("用时（分钟）"), QStringLiteral("题数"),     QStringLiteral("答对"),
                        QStringLiteral("得分"),         QStringLiteral("满分")};
    // One column per section, shown as problems/right/score, e.g. "3/2/5".
    for (int id : sectionIds) headers << sectionTitles.value(id) + QStringLiteral("（题数/答对/得分）");
    // clear() also drops the header labels, which are then set again for the new column count.
    m_papers->clear();
    m_papers->setColumnCount(headers.size());
    m_papers->setHorizontalHeaderLabels(headers);
    m_papers->setRowCount(static_cast<int>(papers.size()));
    auto* chart = newChart(QStringLiteral("模拟考试得分"), papers.isEmpty());
    auto* total = new QLineSeries;
    total->setName(QStringLiteral("总分"));
    QHash<int, QLineSeries*> sectionLines;
    for (int id : sectionIds) {
        auto* line = new QLineSeries;
        line->setName(sectionTitles.value(id));
        sectionLines.insert(id, line);
    }
    // Starts at 10 so the y axis has a range without papers, and grows to the largest full score.
    double top = 10;
    for (int r = 0; r < papers.size(); ++r) {
        const report::PaperResult& p = papers[r];
        QStringList cells{QString::number(r + 1),
                          dateText(p.submittedAtMs, "yyyy-MM-dd HH:mm"),
                          p.title,
                          QString::number(p.minutesUsed),
                          QString::number(p.problems),
                          QString::number(p.right),
                          pointsText(p.score),
                          pointsText(p.scoreTotal)};
        for (int id : sectionIds) {
            const auto s = std::find_if(p.sections.begin(), p.sections.end(),
                                        [id](const report::PaperSectionResult& x) { return x.subjectTypeId == id; });
            // A paper without this section shows a dash and adds no point, so a section line can
            // skip papers.
            cells << (s == p.sections.end()
                          ? QStringLiteral("—")
                          : QStringLiteral("%1/%2/%3").arg(s->problems).arg(s->right).arg(pointsText(s->score)));
            if (s != p.sections.end()) sectionLines.value(id)->append(r + 1, s->score);
        }
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            m_papers->setItem(r, c, item);
        }
        // A paper's x value is its sequence number, r + 1, matching the first column.
        total->append(r + 1, p.score);
        top = std::max(top, p.scoreTotal);
    }
    m_papers->resizeColumnsToContents();
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("试卷序号"));
    x->setLabelFormat(QStringLiteral("%d"));
    // With n > 1 papers the axis spans 1..n; with none or one it spans 0..2 so it still has a
    // width.
    x->setRange(papers.size() > 1 ? 1 : 0, std::max<qsizetype>(papers.size(), 2));
    // Between 2 and 11 ticks, e.g. 5 papers give ticks at 1 to 5.
    x->setTickCount(std::clamp<int>(static_cast<int>(papers.size()), 2, 11));
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("得分"));
    y->setRange(0, top);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // The total comes first, then the section lines in id order. Each one's tool tip reads like
    // "第3份试卷 总分：85分".
    QVector<QLineSeries*> lines{total};
    for (int id : sectionIds) lines << sectionLines.value(id);
    for (QLineSeries* line : lines) {
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
        const QString name = line->name();
        showValues(line, [name](const QPointF& p) {
            return QStringLiteral("第%1份试卷 %2：%3分").arg(qRound(p.x())).arg(name, pointsText(p.y()));
        });
    }
    QPen pen = total->pen();
    // The total is drawn three pixels wide to stand out from the section lines.
    pen.setWidth(3);
    total->setPen(pen);
    if (papers.isEmpty()) chart->legend()->hide();
    // setChart releases the previous chart without deleting it, so it is deleted here, including
    // the view's initial default chart.
    QChart* old = m_paperChart->chart();
    m_paperChart->setChart(chart);
    delete old;
    emit detailsRefreshed();
}

// The tab is added after the report's own three.
void ReportWindow::addPanel(QWidget* panel, const QString& title) { m_tabs->addTab(panel, title); }

void ReportWindow::addSummaryButton(QPushButton* button) {
    auto* grid = static_cast<QGridLayout*>(m_summary->layout());
    button->setParent(m_summary);
    // Placed in row 0 of a new last column; columnCount grows with each button, so the first added
    // lands in column 6.
    grid->addWidget(button, 0, grid->columnCount(), 1, 1);
}

void ReportWindow::fillActivity() {
    // 30, 90 or 365, from the combo entry's data.
    const int days = m_range->currentData().toInt();
    const QVector<report::DayActivity> activity = reportOf().activity(today(), days);
    // "Empty" means no day has a judged answer, even though every day of the range is present.
    const bool empty =
        std::none_of(activity.begin(), activity.end(), [](const report::DayActivity& d) { return d.answers > 0; });
    auto* chart = newChart(QStringLiteral("每日答题数、正确率与学习时间"), empty);
    auto* answers = new QLineSeries;
    answers->setName(QStringLiteral("答题数"));
    auto* share = new QScatterSeries;
    share->setName(QStringLiteral("正确率（%）"));
    share->setMarkerSize(7);
    auto* minutes = new QLineSeries;
    minutes->setName(QStringLiteral("学习时间（分钟）"));
    // Both axis maxima start at 10 so a quiet range still has a usable scale.
    int most = 10;
    double longest = 10;
    for (const report::DayActivity& d : activity) {
        // Each point sits at local noon, in the middle of its day within the axis range of first
        // day 00:00 to last day 23:59.
        const qreal x = QDateTime(d.day, QTime(12, 0)).toMSecsSinceEpoch();
        answers->append(x, d.answers);
        // Days without answers get no share point rather than a 0/0 value.
        if (d.answers > 0) share->append(x, 100.0 * d.right / d.answers);
        const double dayMinutes = d.msSpent / 60000.0;
        minutes->append(x, dayMinutes);
        most = std::max(most, d.answers);
        // Minutes are rounded up for the axis, e.g. 37.2 min extends it to 38.
        longest = std::max(longest, std::ceil(dayMinutes));
    }
    auto* xAxis = new QDateTimeAxis;
    xAxis->setFormat(QStringLiteral("MM-dd"));
    // At most 11 ticks; a 30-day range gets 11.
    xAxis->setTickCount(std::min(days, 10) + 1);
    if (!activity.isEmpty())
        xAxis->setRange(QDateTime(activity.first().day, QTime(0, 0)), QDateTime(activity.last().day, QTime(23, 59)));
    auto* count = new QValueAxis;
    count->setTitleText(QStringLiteral("答题数"));
    count->setLabelFormat(QStringLiteral("%d"));
    count->setRange(0, most);
    auto* percent = new QValueAxis;
    percent->setTitleText(QStringLiteral("正确率（%）"));
    percent->setLabelFormat(QStringLiteral("%d"));
    percent->setRange(0, 100);
    auto* time = new QValueAxis;
    time->setObjectName(QStringLiteral("axisMinutes"));
    time->setTitleText(QStringLiteral("学习时间（分钟）"));
    time->setLabelFormat(QStringLiteral("%d"));
    time->setRange(0, longest);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(count, Qt::AlignLeft);
    chart->addAxis(percent, Qt::AlignRight);
    // Share and minutes each get their own axis, both on the right.
    chart->addAxis(time, Qt::AlignRight);
    chart->addSeries(answers);
    answers->attachAxis(xAxis);
    answers->attachAxis(count);
    chart->addSeries(share);
    share->attachAxis(xAxis);
    share->attachAxis(percent);
    chart->addSeries(minutes);
    minutes->attachAxis(xAxis);
    minutes->attachAxis(time);
    QPen dashed = minutes->pen();
    dashed.setStyle(Qt::DashLine);
    minutes->setPen(dashed);
    // Turns a point's x back into its local date for the tool tips.
    const auto dayOf = [](const QPointF& p) {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(p.x())).date().toString(QStringLiteral("yyyy-MM-dd"));
    };
    showValues(answers,
               [dayOf](const QPointF& p) { return QStringLiteral("%1 答题 %2 道").arg(dayOf(p)).arg(qRound(p.y())); });
    showValues(minutes, [dayOf](const QPointF& p) {
        return QStringLiteral("%1 学习 %2 分钟").arg(dayOf(p)).arg(qRound(p.y()));
    });
    // showValues made the points visible; a 365-day range hides them again and keeps only the
    // lines.
    answers->setPointsVisible(days <= 90);
    minutes->setPointsVisible(days <= 90);
    // The share tool tip shows the day and the share rounded to a whole percent.
    QObject::connect(share, &QScatterSeries::hovered, share, [dayOf](const QPointF& p, bool over) {
        if (over)
            QToolTip::showText(QCursor::pos(), QStringLiteral("%1 正确率 %2%").arg(dayOf(p)).arg(qRound(p.y())));
        else
            QToolTip::hideText();
    });
    if (empty) chart->legend()->hide();
    QChart* old = m_activityChart->chart();
    m_activityChart->setChart(chart);
    delete old;
}

bool ReportWindow::openChapterRow(QTreeWidgetItem* row) {
    // Rows of kind 0 have no questions of their own and are not chapters, so nothing is emitted
    // for them.
    if (!row || row->data(0, kKindRole).toInt() == 0) return false;
    // The question count is parsed from the row's question-count column text.
    emit chapterRequested(row->data(0, kTreeRole).toLongLong(), row->text(0), row->data(0, kKindRole).toInt(),
                          row->text(1).toInt());
    return true;
}

}  // namespace examora::ui
