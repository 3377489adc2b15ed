/*
 * Derives the study report's figures from the bank's database: overall totals and the study
 * streak, the chapter tree with totals rolled up from children, per-day practice over a window of
 * days, and submitted papers with their sections. Times are stored as UTC milliseconds; m_offset,
 * in seconds, turns them into local day numbers (days since 1970), and dayOf and dayStartMs
 * convert between those numbers and dates. Each method runs its own queries and keeps no state
 * between calls beyond the database and the offset.
 */
#include "StudyReport.h"

#include "store/AnswerStore.h"
#include "store/BankLookups.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace examora::report {

namespace {

constexpr std::int64_t kDaySeconds = 86400;
constexpr std::int64_t kJulianDayOfEpoch = 2440588;  // 1970-01-01

// The chapter kinds that hold questions, with the statement counting each chapter's questions in one pass: a
// chapter's number of questions is its highest question number, stems of subjective chapters left out.
QString countPerChapter(int itemKind) {
    // A kind with no item table yields an empty statement text.
    const QString table = itemTableOf(itemKind);
    if (table.isEmpty()) return {};
    // For each chapter, the maximum LEVEL_CODE is taken as its question count: a chapter whose
    // codes run from 1 to 25 counts 25.
    return QStringLiteral("select TREE_ID, max(LEVEL_CODE) from ") % table %
           (itemKind == 6 ? QStringLiteral(" where UPPER_LEVEL_ID <> -1") : QString()) %
           QStringLiteral(" group by TREE_ID");
}

}  // namespace

// A date more than zero days away gives its number, and today itself gives "0"; only negative
// values read as past.
QString daysLeftText(std::optional<int> daysLeft) {
    if (!daysLeft) return kNoExamDateText;
    if (*daysLeft < 0) return kExamDatePastText;
    return QString::number(*daysLeft);
}

// Rounds half up without floating point: part 1 of 3 gives (200 + 3) / 6 = 33, and part 2 of 3
// gives (400 + 3) / 6 = 67. A whole of zero or less gives no percentage.
std::optional<int> percentOf(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return std::nullopt;
    return static_cast<int>((200 * part + whole) / (2 * whole));
}

QDate StudyReport::dayOf(std::int64_t ms) const {
    const std::int64_t seconds = ms / 1000 + m_offset;
    // Floors toward minus infinity, so one second before local midnight of 1970-01-01 (seconds −1)
    // gives day −(86400 / 86400) = −1, which is 1969-12-31.
    const std::int64_t day = seconds >= 0 ? seconds / kDaySeconds : -((-seconds + kDaySeconds - 1) / kDaySeconds);
    return QDate::fromJulianDay(kJulianDayOfEpoch + day);
}

std::int64_t StudyReport::dayStartMs(const QDate& day) const {
    // Inverse of dayOf: the UTC millisecond of local midnight. With an offset of 28800 (UTC+8),
    // 1970-01-02 gives (86400 − 28800) × 1000 = 57,600,000.
    return ((day.toJulianDay() - kJulianDayOfEpoch) * kDaySeconds - m_offset) * 1000;
}

ReportSummary StudyReport::summary(const QDate& today) {
    ReportSummary s;
    s.questionsPractised = m_db.scalar(QStringLiteral("select count(*) from tbl_practice_latest")).toLongLong();
    Statement totals =
        m_db.prepare(QStringLiteral("select count(*), coalesce(sum(IF_RIGHT), 0) from tbl_practice_answer"));
    // The aggregate always gives one row; coalesce makes the right count 0 when there are no
    // answers.
    if (totals.next()) {
        s.answers = totals.int64(0);
        s.rightAnswers = totals.int64(1);
    }
    // The day numbers (days since 1970, local) with study, from the time indexes alone.
    Statement days = m_db.prepare(QStringLiteral(
        "select (ANSWERED_AT / 1000 + ?1) / 86400 as d from tbl_practice_answer where ANSWERED_AT >= 0 union "
        "select (SUBMITTED_AT / 1000 + ?1) / 86400 from tbl_exam_paper where SUBMITTED_AT >= 0 order by 1 desc"));
    // ?1 appears in both halves of the union, so one bind sets the offset for both. The union
    // merges equal day numbers, so each day is counted once, newest first.
    days.bind(1, m_offset);
    const std::int64_t todayNumber = today.toJulianDay() - kJulianDayOfEpoch;
    std::int64_t expected = todayNumber;
    bool counting = true;
    while (days.next()) {
        const std::int64_t d = days.int64(0);
        ++s.daysStudied;
        // Every day is counted as studied, future days included, but only days up to today can
        // extend the streak.
        if (!counting || d > todayNumber) continue;
        // The streak may start yesterday when today has no study yet. With today 100 and days 100,
        // 99, 97, the streak is 2: 97 misses the expected 98 and stops the count. With days 99 and
        // 98 alone, the streak is also 2.
        if (d == expected || (s.streakDays == 0 && d == todayNumber - 1)) {
            ++s.streakDays;
            expected = d - 1;
        } else {
            counting = false;
        }
    }
    return s;
}

QVector<ChapterStats> StudyReport::chapters() {
    struct Node {
        ChapterStats stats;
        std::int64_t order = 0;
        QVector<int> children;
    };
    QVector<Node> nodes;
    QHash<std::int64_t, int> indexOf;
    Statement tree = m_db.prepare(
        QStringLiteral("select TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER from ICOM_QUESTION_TREE_TABLE "
                       "order by ORDERNUMBER, TREE_ID"));
    while (tree.next()) {
        Node n;
        n.stats.treeId = tree.int64(0);
        n.stats.parentId = tree.isNull(1) ? -1 : tree.int64(1);
        n.stats.title = tree.text(2);
        n.stats.itemKind = itemKindOf(tree.value(3));
        n.order = tree.int64(4);
        // If a TREE_ID repeats, the first row in ORDERNUMBER order is the one kept.
        if (indexOf.contains(n.stats.treeId)) continue;
        indexOf.insert(n.stats.treeId, static_cast<int>(nodes.size()));
        nodes.push_back(n);
    }

    // Questions per chapter: one grouped pass over each item table, kept for the chapters of that kind.
    for (int kind : {1, 2, 3, 4, 6, 8}) {
        Statement counts = m_db.prepare(countPerChapter(kind));
        while (counts.next()) {
            const auto it = indexOf.constFind(counts.int64(0));
            // Chapters not in the tree and empty maxima are skipped.
            if (it == indexOf.cend() || counts.isNull(1)) continue;
            ChapterStats& c = nodes[*it].stats;
            // A count counts only for a chapter of that table's kind, so an id met in another
            // kind's table is ignored.
            if (c.itemKind == kind) c.questions = static_cast<int>(counts.int64(1));
        }
    }
    // Per chapter, taken from the latest answer of each question: the number practised, how many
    // were right and the latest answer time.
    Statement practised = m_db.prepare(QStringLiteral(
        "select TREE_ID, count(*), sum(IF_RIGHT), max(ANSWERED_AT) from tbl_practice_latest group by TREE_ID"));
    while (practised.next()) {
        const auto it = indexOf.constFind(practised.int64(0));
        if (it == indexOf.cend()) continue;
        ChapterStats& c = nodes[*it].stats;
        c.practised = static_cast<int>(practised.int64(1));
        c.right = static_cast<int>(practised.int64(2));
        c.lastPractisedMs = practised.int64(3);
    }

    // Children in the order read; a node whose parent is absent (or itself) is a root.
    QVector<int> roots;
    for (int i = 0; i < nodes.size(); ++i) {
        const auto parent = indexOf.constFind(nodes[i].stats.parentId);
        if (parent == indexOf.cend() || *parent == i)
            roots.push_back(i);
        else
            nodes[*parent].children.push_back(i);
    }
    QVector<ChapterStats> out;
    out.reserve(nodes.size());
    QVector<bool> visited(nodes.size(), false);
    // Depth first; a node's sums are filled in once its children are done. A cycle in a damaged tree is cut.
    std::function<void(int, int)> walk = [&](int i, int depth) {
        visited[i] = true;
        // The node's position is kept because the children's walks append after it, and their
        // totals are added back into this row; out lists parents before children, in pre-order
        // with depths.
        const qsizetype at = out.size();
        ChapterStats self = nodes[i].stats;
        self.depth = depth;
        out.push_back(self);
        for (int child : nodes[i].children) {
            if (visited[child]) continue;
            const qsizetype childAt = out.size();
            walk(child, depth + 1);
            // The child's own row is the first one its walk appended, and by now it holds that
            // child's whole subtree: children with 10 and 15 questions add 25 to a parent with
            // none of its own.
            const ChapterStats& c = out[childAt];
            ChapterStats& me = out[at];
            me.questions += c.questions;
            me.practised += c.practised;
            me.right += c.right;
            me.lastPractisedMs = std::max(me.lastPractisedMs, c.lastPractisedMs);
        }
    };
    for (int r : roots) walk(r, 0);
    return out;
}

QVector<DayActivity> StudyReport::activity(const QDate& today, int days) {
    QVector<DayActivity> out;
    if (days <= 0 || !today.isValid()) return out;
    // The window ends at today: with days 7 and today the 10th, it runs from the 4th to the 10th,
    // with seven zero entries filled in first.
    const QDate first = today.addDays(1 - days);
    for (QDate d = first; d <= today; d = d.addDays(1)) out.push_back({d, 0, 0, 0});
    Statement st = m_db.prepare(
        QStringLiteral("select (ANSWERED_AT / 1000 + ?) / 86400 as d, count(*), sum(IF_RIGHT), "
                       "coalesce(sum(MS_SPENT), 0) from tbl_practice_answer where ANSWERED_AT >= ? and ANSWERED_AT < ? "
                       "group by d"));
    // The range is half-open, from local midnight of the first day up to local midnight after
    // today.
    st.bindAll(m_offset, dayStartMs(first), dayStartMs(today.addDays(1)));
    while (st.next()) {
        // Turns the local day number into a position in out, measured from the first day.
        const std::int64_t index = st.int64(0) + kJulianDayOfEpoch - first.toJulianDay();
        if (index < 0 || index >= out.size()) continue;
        out[index].answers = static_cast<int>(st.int64(1));
        out[index].right = static_cast<int>(st.int64(2));
        out[index].msSpent = st.int64(3);
    }
    return out;
}

// Papers are listed by submission time, then id. If a PAPER_ID repeats, indexOf keeps the later
// row's position, and that row receives the sections.
QVector<PaperResult> StudyReport::papers() {
    QVector<PaperResult> out;
    QHash<std::int64_t, int> indexOf;
    Statement st = m_db.prepare(QStringLiteral(
        "select PAPER_ID, SUBMITTED_AT, TITLE, MINUTES_USED, PROBLEM_TOTAL, RIGHT_TOTAL, SCORE_TOTAL, SCORE "
        "from tbl_exam_paper order by SUBMITTED_AT, PAPER_ID"));
    while (st.next()) {
        PaperResult p;
        p.paperId = st.int64(0);
        p.submittedAtMs = st.int64(1);
        p.title = st.text(2);
        p.minutesUsed = static_cast<int>(st.int64(3));
        p.problems = static_cast<int>(st.int64(4));
        p.right = static_cast<int>(st.int64(5));
        p.scoreTotal = st.real(6);
        p.score = st.real(7);
        indexOf.insert(p.paperId, static_cast<int>(out.size()));
        out.push_back(p);
    }
    Statement sections = m_db.prepare(QStringLiteral(
        "select PAPER_ID, SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, PROBLEM_TOTAL, RIGHT_TOTAL, SCORE_TOTAL, SCORE "
        "from tbl_exam_paper_section order by PAPER_ID, SUBJECT_TYPE_ID"));
    // Sections are appended in subject-type order; sections of papers not listed are skipped.
    while (sections.next()) {
        const auto it = indexOf.constFind(sections.int64(0));
        if (it == indexOf.cend()) continue;
        out[*it].sections.push_back({static_cast<int>(sections.int64(1)), sections.text(2),
                                     static_cast<int>(sections.int64(3)), static_cast<int>(sections.int64(4)),
                                     sections.real(5), sections.real(6)});
    }
    return out;
}

// Sums the per-chapter counts that AnswerStore gives for the mistake set and for the error book.
PracticeSetCounts StudyReport::practiceSets() {
    AnswerStore answers(m_db);
    PracticeSetCounts counts;
    for (const SetChapter& c : answers.mistakeChapters()) counts.mistakes += c.count;
    for (const SetChapter& c : answers.errorBookChapters()) counts.errorBook += c.count;
    return counts;
}

}  // namespace examora::report
