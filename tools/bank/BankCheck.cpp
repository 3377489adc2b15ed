/*
 * Checks a question-bank SQLite database for consistency and returns every problem found as a
 * readable message, with an empty list meaning none. checkBank is the only entry point: it runs
 * SQLite's integrity check, then the helpers in a fixed order, each appending to one shared
 * QStringList, so a failing check never stops the later ones. The helpers cover numbering,
 * answers, stems, section titles, fixed settings rows, search-index staleness and the optional
 * practice and exam-history tables. Whether an optional table exists is decided column by column
 * through hasColumn, so a missing table is recognised rather than raising an error.
 */
#include "BankCheck.h"

#include "store/BankLookups.h"
#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/SearchIndex.h"

#include <map>
#include <set>
#include <vector>

namespace examora::banktool {

namespace {

bool hasColumn(Database& db, const QString& table, const QString& column) {
    Statement st = db.prepare(QStringLiteral("select 1 from pragma_table_info(?) where name = ? collate nocase"));
    st.bindAll(table, column);
    return st.next();
}

// Question numbers of every chapter must run 1..N, and the chapter's count (the highest number, stems
// included) must be N.
void checkNumbering(Database& db, QStringList& problems) {
    Statement nodes = db.prepare(
        QStringLiteral("select TREE_ID, LEVEL_TYPE, TREE_TITLE from ICOM_QUESTION_TREE_TABLE order by TREE_ID"));
    while (nodes.next()) {
        const std::int64_t tree = nodes.int64(0);
        // itemKindOf maps the node's LEVEL_TYPE to a kind and itemTableOf gives that kind's item
        // table; nodes whose kind has no table are skipped.
        const int kind = itemKindOf(nodes.value(1));
        const QString table = itemTableOf(kind);
        if (table.isEmpty()) continue;
        // Tables with UPPER_LEVEL_ID hold stems (UPPER_LEVEL_ID = -1) that are left out of the
        // numbering; rows whose UPPER_LEVEL_ID is NULL also drop out, because NULL <> -1 is not
        // true.
        const bool stems = hasColumn(db, table, QStringLiteral("UPPER_LEVEL_ID"));
        Statement codes = db.prepare(QStringLiteral("select LEVEL_CODE from %1 where TREE_ID=?%2 order by LEVEL_CODE")
                                         .arg(table, stems ? QStringLiteral(" and UPPER_LEVEL_ID <> -1") : QString()));
        codes.bind(1, tree);
        std::vector<std::int64_t> seen;
        while (codes.next()) seen.push_back(codes.int64(0));
        const QString where = QStringLiteral("章节 %1（%2）").arg(tree).arg(nodes.text(2));
        // Sorted codes must equal 1, 2, 3…; for codes 1, 2, 4 the check fails at the third
        // position and reports "第 3 题的题号是 4". The break keeps it to one report per chapter, and a
        // duplicate such as 1, 1, 2 fails at the second position.
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i] != static_cast<std::int64_t>(i + 1)) {
                problems << QStringLiteral("%1：题号应为 1 到 %2 连续不重复，第 %3 题的题号是 %4")
                                .arg(where)
                                .arg(seen.size())
                                .arg(i + 1)
                                .arg(seen[i]);
                break;
            }
        }
        // Runs even when numbering already failed, so a chapter can get both messages.
        const int count = countChapterQuestions(db, tree, kind);
        if (count != static_cast<int>(seen.size()))
            problems << QStringLiteral("%1：题量 %2 与题目数 %3 不符").arg(where).arg(count).arg(seen.size());
    }
    // Items whose chapter is missing or holds another kind.
    for (int kind : {1, 2, 3, 4, 6, 8}) {
        // Counts items whose TREE_ID has no tree node at all, or only a node of another
        // LEVEL_TYPE.
        Statement st = db.prepare(QStringLiteral("select count(*) from %1 i where not exists (select 1 from "
                                                 "ICOM_QUESTION_TREE_TABLE t where t.TREE_ID = i.TREE_ID and "
                                                 "t.LEVEL_TYPE = %2)")
                                      .arg(itemTableOf(kind))
                                      .arg(kind));
        if (st.next() && st.int64(0) > 0)
            problems << QStringLiteral("%1：%2 道题不属于题型为 %3 的章节")
                            .arg(itemTableOf(kind))
                            .arg(st.int64(0))
                            .arg(kind);
    }
}

// Every choice question has a correct option; a single-choice question has exactly one.
void checkAnswers(Database& db, QStringList& problems) {
    // Each rule selects choice rows of one item table by a raw SQL condition; "1" selects every
    // row. Stems (UPPER_LEVEL_ID = -1) are excluded for kinds 3 and 4, and kind-4 rows with other
    // level types, such as 8, are not checked here.
    struct Rule {
        int kind;
        QString filter;  // which rows of the item table are choice questions
        bool single;     // exactly one correct option
    };
    const std::vector<Rule> rules = {
        {1, QStringLiteral("1"), true},
        {2, QStringLiteral("1"), false},
        {3, QStringLiteral("i.UPPER_LEVEL_ID <> -1 and i.level_type = 0"), true},
        {3, QStringLiteral("i.UPPER_LEVEL_ID <> -1 and (i.level_type = 1 or i.level_type is null)"), false},
        {4, QStringLiteral("i.level_type in (1, 3) and i.UPPER_LEVEL_ID <> -1"), true},
        {4, QStringLiteral("i.level_type in (2, 7) and i.UPPER_LEVEL_ID <> -1"), false},
    };
    for (const Rule& r : rules) {
        // The correlated subquery counts the options of each item marked IF_RIGHT = 1.
        Statement st = db.prepare(
            QStringLiteral("select i.LEVEL_ID, i.TREE_ID, i.LEVEL_CODE, (select count(*) from %2 o where o.LEVEL_ID = "
                           "i.LEVEL_ID and o.IF_RIGHT = 1) from %1 i where %3")
                .arg(itemTableOf(r.kind), optionTableOf(r.kind), r.filter));
        while (st.next()) {
            const std::int64_t right = st.int64(3);
            // Zero correct options is always a problem, and more than one only under a
            // single-answer rule; a single-choice item with two correct options reports "单选题有 2
            // 个正确选项".
            if (right == 0 || (r.single && right > 1)) {
                problems << QStringLiteral("%1 LEVEL_ID %2（章节 %3 第 %4 题）：%5")
                                .arg(itemTableOf(r.kind))
                                .arg(st.int64(0))
                                .arg(st.int64(1))
                                .arg(st.int64(2))
                                .arg(right == 0 ? QStringLiteral("没有正确选项")
                                                : QStringLiteral("单选题有 %1 个正确选项").arg(right));
            }
        }
    }
    // Matching sub-questions name one of the letters their stem offers.
    for (int kind : {4, 8}) {
        // Joins each sub-question s to its stem m; for kind 4 only stems with level_type 8 count
        // as matching stems, while for kind 8 every stem does. A NULL Answer_Count becomes 0.
        Statement st =
            db.prepare(QStringLiteral("select s.LEVEL_ID, s.ANSWER, coalesce(m.Answer_Count, 0) from %1 s join %1 m on "
                                      "m.LEVEL_ID = s.UPPER_LEVEL_ID where m.UPPER_LEVEL_ID = -1%2")
                           .arg(itemTableOf(kind), kind == 4 ? QStringLiteral(" and m.level_type = 8") : QString()));
        while (st.next()) {
            const QString answer = st.text(1);
            // At most 15 letters are allowed, A to O. With Answer_Count 5 the valid letters are A
            // to E, and "F" fails because F equals 'A' + 5. With a count of 0 every answer fails,
            // and max(letters, 1) makes the message still name the range as A to A.
            const std::int64_t letters = std::min<std::int64_t>(st.int64(2), 15);
            if (answer.size() != 1 || answer[0] < QLatin1Char('A') || answer[0].unicode() >= u'A' + letters)
                problems << QStringLiteral("%1 LEVEL_ID %2：配伍题答案“%3”不在备选字母 A 到 %4 之内")
                                .arg(itemTableOf(kind))
                                .arg(st.int64(0))
                                .arg(answer)
                                .arg(QChar(static_cast<char16_t>(u'A' + std::max<std::int64_t>(letters, 1) - 1)));
        }
    }
}

// Sub-questions point at a stem of the same chapter.
void checkStems(Database& db, QStringList& problems) {
    // Only sub-questions are checked: UPPER_LEVEL_ID of -1, 0 or NULL marks a row that needs no
    // stem. Any other value must be the LEVEL_ID of a stem in the same chapter.
    for (int kind : {3, 4, 6, 8}) {
        Statement st = db.prepare(
            QStringLiteral("select s.LEVEL_ID from %1 s where s.UPPER_LEVEL_ID not in (-1, 0) and s.UPPER_LEVEL_ID is "
                           "not null and not exists (select 1 from %1 m where m.LEVEL_ID = s.UPPER_LEVEL_ID and "
                           "m.UPPER_LEVEL_ID = -1 and m.TREE_ID = s.TREE_ID)")
                .arg(itemTableOf(kind)));
        while (st.next())
            problems << QStringLiteral("%1 LEVEL_ID %2：小题指向的题干不存在").arg(itemTableOf(kind)).arg(st.int64(0));
    }
}

void checkSections(Database& db, QStringList& problems) {
    // A set gathers the config_ids of all six item tables, so each id shared between tables is
    // checked, and reported, once.
    std::set<std::int64_t> configs;
    for (int kind : {1, 2, 3, 4, 6, 8}) {
        Statement st = db.prepare(QStringLiteral("select distinct config_id from %1").arg(itemTableOf(kind)));
        while (st.next()) configs.insert(st.int64(0));
    }
    for (std::int64_t c : configs)
        if (readSectionTitle(db, c).trimmed().isEmpty()) problems << QStringLiteral("config_id %1 没有题型标题").arg(c);
}

void checkSettings(Database& db, QStringList& problems) {
    struct Expect {
        std::int64_t type, real;
    };
    // The first four rows of problem_type_config, ordered by CONFIG_ID, must carry these
    // (SUBJECT_TYPE_ID, Real_Type_id) pairs in this order.
    const Expect expected[] = {{1, 1}, {2, 2}, {3, 99}, {7, 88}};
    Statement st =
        db.prepare(QStringLiteral("select SUBJECT_TYPE_ID, Real_Type_id, PROBLEM_NO, SUBJECT_TYPE_TITLE from "
                                  "problem_type_config order by CONFIG_ID"));
    int row = 0;
    while (st.next()) {
        // The row < 4 guard keeps expected[] in bounds; extra rows are still checked for a title
        // and then counted against four by the final check.
        if (row < 4 && (st.int64(0) != expected[row].type || st.int64(1) != expected[row].real))
            problems << QStringLiteral("problem_type_config 第 %1 行应为题型 %2、计分类型 %3")
                            .arg(row + 1)
                            .arg(expected[row].type)
                            .arg(expected[row].real);
        // Row 1 must have PROBLEM_NO 20 and row 2 must have 10; later rows have no PROBLEM_NO
        // rule.
        if (row < 2 && st.int64(2) != (row == 0 ? 20 : 10))
            problems << QStringLiteral("problem_type_config 第 %1 行的 PROBLEM_NO 应为 %2")
                            .arg(row + 1)
                            .arg(row == 0 ? 20 : 10);
        if (st.text(3).trimmed().isEmpty())
            problems << QStringLiteral("problem_type_config 第 %1 行没有标题").arg(row + 1);
        ++row;
    }
    if (row != 4) problems << QStringLiteral("problem_type_config 应有 4 行，实有 %1 行").arg(row);

    Statement kemu = db.prepare(QStringLiteral("select ID, mz from kemu"));
    // Only the first kemu row is read; it must exist and have a non-blank ID and mz.
    if (!kemu.next())
        problems << QStringLiteral("kemu 没有设置行");
    else if (kemu.text(0).trimmed().isEmpty() || kemu.text(1).trimmed().isEmpty())
        problems << QStringLiteral("kemu 的产品名称（ID）或升级目录（mz）为空");
}

// The practice tables, when the bank has them (a publisher's bank has not): whole, and every answer about a
// question of its table with a verdict of 0 or 1; each question's latest answer is its last one in the history.
void checkPracticeTables(Database& db, QStringList& problems) {
    bool present = true;
    // A table with none of its listed columns counts as absent and is not reported; one with only
    // some of them is reported by name. Either case clears present, so the content checks below
    // run only when every practice table is complete.
    for (const TableColumns& t : practiceTableColumns()) {
        QStringList missing;
        bool any = false;
        for (const QString& column : t.columns) {
            if (hasColumn(db, t.table, column))
                any = true;
            else
                missing << column;
        }
        if (!any) {
            present = false;
            continue;
        }
        if (!missing.isEmpty()) {
            problems << QStringLiteral("%1 缺少列 %2").arg(t.table, missing.join(QStringLiteral(", ")));
            present = false;
        }
    }
    if (!present) return;
    // Turns a count query into a number; the if-initialisers below treat any nonzero count as a
    // problem.
    const auto countOf = [&](const QString& sql) { return db.scalar(sql).toLongLong(); };
    for (const QString& table : {QStringLiteral("tbl_practice_answer"), QStringLiteral("tbl_practice_latest")}) {
        // NOT IN yields NULL for a NULL value, so rows with NULL IF_RIGHT or LEVEL_TYPE are not
        // counted by these two checks.
        if (const qint64 n = countOf(QStringLiteral("select count(*) from %1 where IF_RIGHT not in (0, 1)").arg(table)))
            problems << QStringLiteral("%1：%2 条答题记录的 IF_RIGHT 不是 0 或 1").arg(table).arg(n);
        if (const qint64 n = countOf(
                QStringLiteral("select count(*) from %1 where LEVEL_TYPE not in (1, 2, 3, 4, 6, 8)").arg(table)))
            problems << QStringLiteral("%1：%2 条答题记录的题型不是章节题型").arg(table).arg(n);
        // For each kind, counts answer rows naming a LEVEL_ID that its item table lacks.
        for (int kind : {1, 2, 3, 4, 6, 8}) {
            const qint64 n = countOf(QStringLiteral("select count(*) from %1 a where a.LEVEL_TYPE = %2 and not exists "
                                                    "(select 1 from %3 i where i.LEVEL_ID = a.LEVEL_ID)")
                                         .arg(table)
                                         .arg(kind)
                                         .arg(itemTableOf(kind)));
            if (n)
                problems
                    << QStringLiteral("%1：%2 条答题记录的题目不在 %3 中").arg(table).arg(n).arg(itemTableOf(kind));
        }
    }
    if (const qint64 n =
            countOf(QStringLiteral("select count(*) from tbl_practice_answer where SOURCE not in (0, 1, 2, 3)")))
        problems << QStringLiteral("tbl_practice_answer：%1 条答题记录的来源不是 0、1、2 或 3").arg(n);
    // The latest row must point at the highest ANSWER_ID recorded for its question, and that id's
    // answer row must carry the same IF_RIGHT and USER_ANSWER. With answers 5 and 9 for one
    // question, a latest row holding 5 is counted. IS NOT also counts a latest row whose question
    // has no answers, because max() is then NULL.
    if (const qint64 n = countOf(QStringLiteral(
            "select count(*) from tbl_practice_latest l where l.ANSWER_ID is not (select max(a.ANSWER_ID) from "
            "tbl_practice_answer a where a.LEVEL_TYPE = l.LEVEL_TYPE and a.LEVEL_ID = l.LEVEL_ID) or not exists "
            "(select 1 from tbl_practice_answer a where a.ANSWER_ID = l.ANSWER_ID and a.IF_RIGHT = l.IF_RIGHT and "
            "a.USER_ANSWER = l.USER_ANSWER)")))
        problems << QStringLiteral("tbl_practice_latest：%1 道题的最近一次答题与答题记录不符").arg(n);
    // The reverse direction: every question that appears in the answer history needs a latest row.
    if (const qint64 n = countOf(QStringLiteral(
            "select count(*) from (select distinct LEVEL_TYPE, LEVEL_ID from tbl_practice_answer) a where not exists "
            "(select 1 from tbl_practice_latest l where l.LEVEL_TYPE = a.LEVEL_TYPE and l.LEVEL_ID = a.LEVEL_ID)")))
        problems << QStringLiteral("tbl_practice_latest：%1 道答过的题没有最近一次答题").arg(n);
}

// The exam history, when the bank has it: whole, and every paper with its sections, whose sums are its totals.
void checkExamHistoryTables(Database& db, QStringList& problems) {
    // Unlike the practice check, the first table with every column missing ends the whole check
    // silently, and the first partly missing table is reported and ends it as well.
    for (const TableColumns& t : examHistoryTableColumns()) {
        QStringList missing;
        for (const QString& column : t.columns)
            if (!hasColumn(db, t.table, column)) missing << column;
        if (missing.size() == t.columns.size()) return;
        if (!missing.isEmpty()) {
            problems << QStringLiteral("%1 缺少列 %2").arg(t.table, missing.join(QStringLiteral(", ")));
            return;
        }
    }
    // Counts papers that have no section at all, or whose PROBLEM_TOTAL or RIGHT_TOTAL differs
    // from the sum over their sections.
    if (const qint64 n =
            db.scalar(QStringLiteral("select count(*) from tbl_exam_paper p where not exists (select 1 from "
                                     "tbl_exam_paper_section s where s.PAPER_ID = p.PAPER_ID) or p.PROBLEM_TOTAL <> "
                                     "(select sum(s.PROBLEM_TOTAL) from tbl_exam_paper_section s where s.PAPER_ID = "
                                     "p.PAPER_ID) or p.RIGHT_TOTAL <> (select sum(s.RIGHT_TOTAL) from "
                                     "tbl_exam_paper_section s where s.PAPER_ID = p.PAPER_ID)"))
                .toLongLong())
        problems << QStringLiteral("tbl_exam_paper：%1 份试卷的合计与各部分不符").arg(n);
    // Counts section rows whose PAPER_ID matches no paper.
    if (const qint64 n = db.scalar(QStringLiteral("select count(*) from tbl_exam_paper_section s where not exists "
                                                  "(select 1 from tbl_exam_paper p where p.PAPER_ID = s.PAPER_ID)"))
                             .toLongLong())
        problems << QStringLiteral("tbl_exam_paper_section：%1 行不属于任何试卷").arg(n);
}

}  // namespace

QStringList checkBank(Database& db) {
    QStringList problems;
    const QString integrity = db.scalar(QStringLiteral("pragma integrity_check")).toString();
    if (integrity != QLatin1String("ok")) problems << QStringLiteral("文件完整性检查失败：%1").arg(integrity);
    checkNumbering(db, problems);
    checkAnswers(db, problems);
    checkStems(db, problems);
    checkSections(db, problems);
    checkSettings(db, problems);
    // Only the Stale state of the search index is reported; any other state returned by
    // searchIndexState adds nothing.
    if (searchIndexState(db) == SearchIndexState::Stale)
        problems << QStringLiteral(
            "搜索索引已过期：建索引后题目内容有改动（运行 examora-bank sql 题库文件 \"\" 即可重建）");
    // The two optional groups run last and report nothing when their tables are absent.
    checkPracticeTables(db, problems);
    checkExamHistoryTables(db, problems);
    return problems;
}

}  // namespace examora::banktool
