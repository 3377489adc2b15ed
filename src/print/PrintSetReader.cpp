/*
 * Reads question sets out of the bank's database into PrintSet form: a whole chapter, a chosen
 * subset of one or more chapters, the records of one kind (collection, notes, error book, search),
 * or the scored mock exam paper. ChapterReader loads every row of a chapter's item table, indexes
 * sub-questions by their stem's id, then walks the rows in section and code order, emitting one
 * group per plain question or per stem with its wanted sub-questions. Choice options come from the
 * chapter's option table through a prepared statement kept per table. readScoredPaper does the
 * same over the exam tables, taking section titles from the question type config and points per
 * question from the score table.
 */
#include "PrintSetReader.h"

#include "pages/QuestionBlocks.h"
#include "store/AnswerState.h"
#include "store/BankCodes.h"
#include "store/BankLookups.h"
#include "store/Database.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <memory>

#include <cmath>
#include <stdexcept>

namespace examora::print {

namespace {

// One row of a chapter's item table: an upper of -1 marks a stem, any other upper a sub-question
// of the row with that id, no upper a plain question.
struct Row {
    std::int64_t id = 0;
    QString code, value, explain, config, answer;
    int form = -1;  // level_type of the row, -1 when the table has none
    std::optional<std::int64_t> upper;
    bool isStem() const { return upper && *upper == -1; }
    bool isSub() const { return upper && *upper != -1; }
};

// The item table and its option table; options is empty for subjective and matching chapters, so
// question() reads no options for them.
struct Tables {
    QString items, options;
};

// An unknown kind gives nullopt, and append then adds nothing for that chapter.
std::optional<Tables> tablesOf(int itemKind) {
    switch (static_cast<ItemKind>(itemKind)) {
        case ItemKind::Single:
            return Tables{QStringLiteral("ICOM_RADIO_LEVEL_TABLE"), QStringLiteral("ICOM_RADIO_QUESTION_TABLE")};
        case ItemKind::Multiple:
            return Tables{QStringLiteral("ICOM_CHECK_LEVEL_TABLE"), QStringLiteral("ICOM_CHECK_QUESTION_TABLE")};
        case ItemKind::SharedStem:
            return Tables{QStringLiteral("ICOM_ALL_LEVEL_TABLE"), QStringLiteral("ICOM_ALL_QUESTION_TABLE")};
        case ItemKind::Exercise:
            return Tables{QStringLiteral("ICOM_EXERCISE_LEVEL_TABLE"), QStringLiteral("ICOM_EXERCISE_QUESTION_TABLE")};
        case ItemKind::Subjective:
            return Tables{QStringLiteral("ICOM_MAIN_LEVEL_TABLE"), QString()};
        case ItemKind::Matching:
            return Tables{QStringLiteral("ICOM_B_RADIO_LEVEL_TABLE"), QString()};
        default:
            return std::nullopt;
    }
}

// Empty when the text is blank or pages::showsExplanation rejects it; otherwise the HTML is kept
// as it is.
QString explanationShown(const QString& explain) {
    return explain.trimmed().isEmpty() || !pages::showsExplanation(explain) ? QString() : explain;
}

// The level_type text as a number, -1 when it is not one: " 5 " gives 5, "" gives -1.
int formNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : -1;
}

// The form of a chapter's questions: by the chapter's kind, on an exercise chapter by the row (or its stem).
QuestionForm formOf(int itemKind, int rowForm) {
    // Only on an exercise chapter does the row's own level_type decide, so one such chapter can
    // mix forms; append passes a stem's form to all of its sub-questions.
    const int form = static_cast<ItemKind>(itemKind) == ItemKind::Exercise ? rowForm : itemKind;
    switch (static_cast<ItemKind>(form)) {
        case ItemKind::Subjective:
            return QuestionForm::Subjective;
        case ItemKind::Matching:
            return QuestionForm::Matching;
        default:
            return QuestionForm::Choice;
    }
}

// A null only means every row is wanted and a null notes means no notes; both are borrowed
// pointers that must outlive the reader.
class ChapterReader {
public:
    ChapterReader(Database& db, const QSet<std::int64_t>* only, const QHash<std::int64_t, QString>* notes)
        : m_db(db), m_only(only), m_notes(notes) {}

    // Appends the chapter's groups; a section title wherever the section changes within the set.
    void append(std::int64_t treeId, int itemKind, const QString& chapterTitle, QVector<PrintGroup>& out) {
        const std::optional<Tables> tables = tablesOf(itemKind);
        if (!tables) return;
        // The table name comes only from tablesOf. Ordering by config_id first keeps each
        // section's rows together, so its title is printed once per run.
        Statement st = m_db.prepare(QStringLiteral("select * from ") % tables->items %
                                    QStringLiteral(" where TREE_ID=? order by config_id,LEVEL_CODE"));
        st.bind(1, treeId);
        // columnIndex is negative for a missing column, and each optional column then reads as
        // empty (or -1 for the form); LEVEL_ID is read unconditionally.
        const int cId = st.columnIndex(u"LEVEL_ID"), cCode = st.columnIndex(u"LEVEL_CODE"),
                  cValue = st.columnIndex(u"LEVEL_VALUE"), cExplain = st.columnIndex(u"EXPLAIN_VALUE"),
                  cConfig = st.columnIndex(u"config_id"), cUpper = st.columnIndex(u"UPPER_LEVEL_ID"),
                  cForm = st.columnIndex(u"level_type"), cAnswer = st.columnIndex(u"ANSWER");
        QVector<Row> rows;
        QHash<std::int64_t, QVector<int>> subsOf;
        QSet<std::int64_t> stemIds;
        while (st.next()) {
            Row r;
            r.id = st.int64(cId);
            r.code = cCode < 0 ? QString() : st.text(cCode);
            r.value = cValue < 0 ? QString() : st.text(cValue);
            r.explain = cExplain < 0 ? QString() : st.text(cExplain);
            r.config = cConfig < 0 ? QString() : st.text(cConfig);
            r.answer = cAnswer < 0 ? QString() : st.text(cAnswer).trimmed();
            r.form = cForm < 0 ? -1 : formNumber(st.text(cForm));
            if (cUpper >= 0 && !st.isNull(cUpper)) r.upper = st.int64(cUpper);
            if (r.isStem()) stemIds.insert(r.id);
            // The index recorded is the position this row is about to take in rows, so
            // sub-questions keep the table's order under their stem.
            if (r.isSub()) subsOf[*r.upper].push_back(static_cast<int>(rows.size()));
            rows.push_back(std::move(r));
        }

        // Shared by open across all groups of this append call.
        QString lastConfig;
        bool chapterShown = false;
        // The first group opened carries the chapter title. With configs "7","7","9" the first
        // group gets section 7's title, the second none, the third section 9's.
        auto open = [&](const Row& first) {
            PrintGroup g;
            if (!chapterShown) {
                g.chapter = chapterTitle;
                chapterShown = true;
                lastConfig = QString();
            }
            if (first.config != lastConfig) {
                bool ok = false;
                const std::int64_t config = first.config.toLongLong(&ok);
                // A non-numeric config gives no section title but still becomes lastConfig, so its
                // following rows get none either.
                if (ok) g.sectionTitle = readSectionTitle(m_db, config);
                lastConfig = first.config;
            }
            return g;
        };

        for (const Row& r : rows) {
            // A sub-question whose upper is not a stem of this chapter falls through and is
            // printed as a plain question.
            if (r.isSub() && stemIds.contains(*r.upper)) continue;  // printed with its stem
            if (r.isStem()) {
                // A stem id in the subset selects all of its sub-questions; otherwise only those
                // listed one by one.
                const bool wholeGroup = wanted(r.id);
                QVector<PrintQuestion> questions;
                const QuestionForm form = formOf(itemKind, r.form);
                for (int i : subsOf.value(r.id)) {
                    if (!wholeGroup && !wanted(rows[i].id)) continue;
                    questions.push_back(question(rows[i], form, tables->options));
                }
                // No group and no call to open, so the chapter title passes on to the next group
                // that is printed.
                if (questions.isEmpty()) continue;
                PrintGroup g = open(r);
                g.stem = r.value;
                g.questions = std::move(questions);
                out.push_back(std::move(g));
            } else {
                if (!wanted(r.id)) continue;
                PrintGroup g = open(r);
                g.questions.push_back(question(r, formOf(itemKind, r.form), tables->options));
                out.push_back(std::move(g));
            }
        }
    }

private:
    bool wanted(std::int64_t id) const { return !m_only || m_only->contains(id); }

    // Matching takes its answer from the row's ANSWER column. Choice concatenates the letters
    // whose IF_RIGHT is 1 in QUESTION_CODE order: options A to D with B and D right give "BD".
    // Subjective gets neither options nor answer.
    PrintQuestion question(const Row& r, QuestionForm form, const QString& optionTable) {
        PrintQuestion q;
        q.number = r.code;
        q.text = r.value;
        q.form = form;
        q.explain = explanationShown(r.explain);
        if (m_notes) q.note = m_notes->value(r.id);
        if (form == QuestionForm::Matching) {
            q.answer = r.answer;
        } else if (form == QuestionForm::Choice && !optionTable.isEmpty()) {
            Statement& st = options(optionTable);
            // The statement is cached and shared by every question of that table, so it must be
            // reset before each rebind.
            st.reset();
            st.bind(1, r.id);
            while (st.next()) {
                const QString letter = st.text(0);
                q.options.push_back({letter, st.text(1)});
                if (!st.isNull(2) && st.int64(2) == 1) q.answer += letter;
            }
        }
        return q;
    }

    // Prepared once per option table. The shared_ptr keeps each Statement at a fixed address, so
    // the returned reference stays valid when the map later grows.
    Statement& options(const QString& table) {
        auto it = m_options.find(table);
        if (it == m_options.end())
            it = m_options.insert(table, std::make_shared<Statement>(m_db.prepare(
                                             QStringLiteral("select QUESTION_CODE, QUESTION_VALUE, IF_RIGHT from ") %
                                             table % QStringLiteral(" where LEVEL_ID=? order by QUESTION_CODE"))));
        return **it;
    }

    Database& m_db;
    const QSet<std::int64_t>* m_only;
    const QHash<std::int64_t, QString>* m_notes;
    QMap<QString, std::shared_ptr<Statement>> m_options;
};

struct Chapter {
    QString title;
    int itemKind = 0;
};

// A missing chapter throws, and each read function lets the exception reach its caller.
Chapter readChapter(Database& db, std::int64_t treeId) {
    Statement st =
        db.prepare(QStringLiteral("select TREE_TITLE, LEVEL_TYPE from ICOM_QUESTION_TREE_TABLE where TREE_ID=?"));
    st.bind(1, treeId);
    if (!st.next()) throw std::runtime_error("no chapter " + std::to_string(treeId) + " in the bank");
    return {st.text(0), itemKindOf(st.value(1))};
}

QString recordSetName(int recordKind) {
    switch (recordKind) {
        case RecordKind::Collection:
            return QStringLiteral("收藏");
        case RecordKind::Note:
            return QStringLiteral("笔记");
        case RecordKind::ErrorBook:
            return QStringLiteral("错题本");
        default:
            return QStringLiteral("搜索结果");
    }
}

// Two decimals, then a trailing run of zeros with its dot removed: 12.50 gives "12.5", 10.00 gives
// "10", 0.00 gives "0".
QString pointsText(double points) {
    return QString::number(points, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

}  // namespace

PrintSet readChapterSet(Database& db, std::int64_t treeId) {
    const Chapter chapter = readChapter(db, treeId);
    PrintSet set;
    set.name = chapter.title;
    // An empty chapter title means no chapter line; the set's name already is the chapter's title.
    ChapterReader(db, nullptr, nullptr).append(treeId, chapter.itemKind, QString(), set.groups);
    return set;
}

PrintSet readChapterSubset(Database& db, std::int64_t treeId, const QSet<std::int64_t>& itemIds, const QString& name) {
    const Chapter chapter = readChapter(db, treeId);
    PrintSet set;
    // With a name: "name · chapter title".
    set.name = name.isEmpty() ? chapter.title : name + QStringLiteral(" · ") + chapter.title;
    ChapterReader(db, &itemIds, nullptr).append(treeId, chapter.itemKind, QString(), set.groups);
    return set;
}

PrintSet readChapterSubsets(Database& db, const QVector<ChapterIds>& chapters, const QString& name) {
    // A single chapter is named with its title and printed without a chapter line; with several,
    // each chapter's groups open with its title.
    if (chapters.size() == 1) return readChapterSubset(db, chapters.first().treeId, chapters.first().itemIds, name);
    PrintSet set;
    set.name = name;
    for (const ChapterIds& c : chapters) {
        const Chapter chapter = readChapter(db, c.treeId);
        ChapterReader(db, &c.itemIds, nullptr).append(c.treeId, chapter.itemKind, chapter.title, set.groups);
    }
    return set;
}

PrintSet readRecordSet(Database& db, int recordKind, std::optional<std::int64_t> nodeId) {
    PrintSet set;
    set.name = recordSetName(recordKind);
    // Chapters in the tree's order: root, then second level, then the chapter.
    Statement chapters = db.prepare(
        QStringLiteral("select c.TREE_ID, c.TREE_TITLE, c.LEVEL_TYPE from ICOM_QUESTION_TREE_TABLE c "
                       "left join ICOM_QUESTION_TREE_TABLE p on p.TREE_ID=c.ICO_TREE_ID "
                       "left join ICOM_QUESTION_TREE_TABLE g on g.TREE_ID=p.ICO_TREE_ID "
                       "where c.TREE_ID in (select TREE_ID from tbl_collect where FUNCTION_TYPE=?) "
                       "and (? is null or c.TREE_ID=? or p.TREE_ID=? or g.TREE_ID=?) "
                       "order by g.ORDERNUMBER, g.TREE_ID, p.ORDERNUMBER, p.TREE_ID, c.ORDERNUMBER, c.TREE_ID"));
    // Parameters 2 to 5 all take the node: null matches every chapter that has records, otherwise
    // the chapter itself, its parent or its grandparent must be the node.
    chapters.bind(1, recordKind);
    for (int i = 2; i <= 5; ++i) {
        if (nodeId)
            chapters.bind(i, *nodeId);
        else
            chapters.bindNull(i);
    }
    Statement records =
        db.prepare(QStringLiteral("select LEVEL_ID, notes from tbl_collect where FUNCTION_TYPE=? and TREE_ID=?"));
    while (chapters.next()) {
        const std::int64_t treeId = chapters.int64(0);
        QSet<std::int64_t> ids;
        QHash<std::int64_t, QString> notes;
        // One statement serves every chapter, so it is reset and rebound for each.
        records.reset();
        records.bindAll(recordKind, treeId);
        while (records.next()) {
            const std::int64_t id = records.int64(0);
            ids.insert(id);
            // Notes are kept only for the note kind and only when the text is not empty.
            if (recordKind == RecordKind::Note && !records.text(1).isEmpty()) notes.insert(id, records.text(1));
        }
        // The record ids may name stems, which then select their whole group.
        ChapterReader(db, &ids, &notes).append(treeId, itemKindOf(chapters.value(2)), chapters.text(1), set.groups);
    }
    if (nodeId) {
        Statement node = db.prepare(QStringLiteral("select TREE_TITLE from ICOM_QUESTION_TREE_TABLE where TREE_ID=?"));
        node.bind(1, *nodeId);
        // The name takes the node's title only when the node exists in the tree.
        if (node.next()) set.name = recordSetName(recordKind) + QStringLiteral(" · ") + node.text(0);
    }
    return set;
}

PrintSet readScoredPaper(Database& db) {
    PrintSet set;
    set.name = QStringLiteral("模拟考试试卷");

    // Sections: the exam kind of a row names its section; the section's points per question come from the scores.
    struct Section {
        QString title;
        double points = 0;
    };
    // Keyed by Real_Type_id. Points per question are SCORE_TOTAL / PROBLEM_TOTAL rounded to two
    // decimals (20 / 15 gives 1.33); a missing score row or a count of 0 or less leaves 0.
    QHash<int, Section> sections;
    {
        Statement st = db.prepare(QStringLiteral(
            "select c.Real_Type_id, c.SUBJECT_TYPE_TITLE, s.SCORE_TOTAL, s.PROBLEM_TOTAL from problem_type_config c "
            "left join TBL_KNOWLEDGE_SCORE s on s.SUBJECT_TYPE_ID=c.SUBJECT_TYPE_ID"));
        while (st.next()) {
            Section s;
            s.title = st.text(1);
            if (!st.isNull(2) && st.real(3) > 0) s.points = std::round(st.real(2) / st.real(3) * 100) / 100;
            sections.insert(static_cast<int>(st.int64(0)), s);
        }
        // Summed over every score row; with no rows the set has no summary line.
        double total = 0, score = 0;
        Statement scores = db.prepare(QStringLiteral("select SCORE_TOTAL, SCORE from TBL_KNOWLEDGE_SCORE"));
        bool any = false;
        while (scores.next()) {
            any = true;
            total += scores.real(0);
            score += scores.real(1);
        }
        if (any) set.summary = QStringLiteral("得分 %1 / %2").arg(pointsText(score), pointsText(total));
    }

    struct ExamRow {
        std::int64_t id = 0;
        int kind = 0;
        std::optional<std::int64_t> upper;
        QString number, value, explain, userAnswer;
        AnswerState result = AnswerState::Open;
    };
    QVector<ExamRow> rows;
    QHash<std::int64_t, QVector<int>> subsOf;
    Statement st = db.prepare(QStringLiteral(
        "select LEVEL_ID, LEVEL_TYPE, UPPER_LEVEL_ID, serino, LSID, LEVEL_VALUE, EXPLAIN_VALUE, USER_ANSWER, IF_TRUE "
        "from ICOM_Person_Machine order by rowid"));
    while (st.next()) {
        ExamRow r;
        r.id = st.int64(0);
        r.kind = static_cast<int>(st.int64(1));
        if (!st.isNull(2)) r.upper = st.int64(2);
        // serino when present, else LSID.
        r.number = st.text(3).isEmpty() ? st.text(4) : st.text(3);
        r.value = st.text(5);
        r.explain = explanationShown(st.text(6));
        r.userAnswer = st.text(7).trimmed();
        r.result = answerStateFromStored(st.int64(8));
        // Every row with an upper is indexed under it; which uppers are stems is decided later by
        // kind.
        if (r.upper) subsOf[*r.upper].push_back(static_cast<int>(rows.size()));
        rows.push_back(std::move(r));
    }
    Statement options = db.prepare(QStringLiteral(
        "select QUESTION_CODE, QUESTION_VALUE, IF_RIGHT from ICOM_Person_Machine_Answer where LEVEL_ID=? "
        "order by QUESTION_CODE"));
    // Points come from the section of the row's kind, 0 for a kind with no section. The shared
    // options statement is reset for each question.
    auto question = [&](const ExamRow& r) {
        PrintQuestion q;
        q.number = r.number;
        q.text = r.value;
        q.explain = r.explain;
        q.scored = true;
        q.userAnswer = r.userAnswer;
        q.right = r.result == AnswerState::Right;
        q.points = sections.value(r.kind).points;
        options.reset();
        options.bind(1, r.id);
        while (options.next()) {
            q.options.push_back({options.text(0), options.text(1)});
            if (!options.isNull(2) && options.int64(2) == 1) q.answer += options.text(0);
        }
        return q;
    };
    QString lastSection;
    // A section title is set only when it differs from the previous group's; a kind without a
    // section has an empty title.
    auto open = [&](int kind) {
        PrintGroup g;
        const QString title = sections.value(kind).title;
        if (title != lastSection) g.sectionTitle = title;
        lastSection = title;
        return g;
    };
    QSet<std::int64_t> stems;
    for (const ExamRow& r : rows)
        if (r.kind == 3 || r.kind == 7) stems.insert(r.id);
    for (const ExamRow& r : rows) {
        if (r.upper && stems.contains(*r.upper)) continue;
        if (stems.contains(r.id)) {
            const QVector<int> subs = subsOf.value(r.id);
            if (subs.isEmpty()) continue;
            // The stem's section follows its first sub-question's kind, since points and section
            // belong to the questions.
            PrintGroup g = open(rows[subs.first()].kind);
            g.stem = r.value;
            // A paper prints every sub-question; there is no subset here.
            for (int i : subs) g.questions.push_back(question(rows[i]));
            set.groups.push_back(std::move(g));
        } else {
            PrintGroup g = open(r.kind);
            g.questions.push_back(question(r));
            set.groups.push_back(std::move(g));
        }
    }
    return set;
}

// The ID of the first row of kemu, or empty when the table has no rows.
QString readProductTitle(Database& db) {
    Statement st = db.prepare(QStringLiteral("select ID from kemu"));
    return st.next() ? st.text(0) : QString();
}

}  // namespace examora::print
