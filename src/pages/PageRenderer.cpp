/*
 * Renders the HTML bodies of practice, set and record pages from the question bank's tables. A
 * PageBuild holds the output text and caches prepared statements, item queries keyed by their SQL
 * and option queries keyed by table, so a chapter reuses one statement per query. Each page method
 * steps an item query, reads rows into Item values and composes them with appendChoice,
 * appendGroup and the block writers. Set pages pass a QuestionFilter, and a group or row left with
 * no wanted question is cut back out of the text. Record pages join the item table with
 * tbl_collect on LEVEL_ID, filtered by FUNCTION_TYPE.
 */
#include "PageRenderer.h"

#include "ActionBar.h"
#include "QuestionBlocks.h"
#include "store/BankCodes.h"
#include "store/BankLookups.h"
#include "store/Database.h"

#include <map>

namespace examora::pages {

namespace {

// Column positions of an item statement, looked up once per statement ("select *" over a join: the item
// table's columns come first and win).
struct ItemColumns {
    // A negative index marks a column the statement lacks, which readItem reads as empty text, no
    // upper level or a zero answer count. LEVEL_ID is the exception: it is read directly.
    int id = -1, code = -1, value = -1, explain = -1, config = -1, upper = -1, levelType = -1, answerCount = -1,
        answer = -1;

    explicit ItemColumns(const Statement& st)
        : id(st.columnIndex(u"LEVEL_ID")),
          code(st.columnIndex(u"LEVEL_CODE")),
          value(st.columnIndex(u"LEVEL_VALUE")),
          explain(st.columnIndex(u"EXPLAIN_VALUE")),
          config(st.columnIndex(u"config_id")),
          upper(st.columnIndex(u"UPPER_LEVEL_ID")),
          levelType(st.columnIndex(u"level_type")),
          answerCount(st.columnIndex(u"Answer_Count")),
          answer(st.columnIndex(u"ANSWER")) {}
};

// One item row, every value as text (an empty column is the empty text).
struct Item {
    // idNum is LEVEL_ID as a number, for binding and filtering; id is the same column as text, for
    // element ids.
    std::int64_t idNum = 0;
    QString id, code, value, explain, config, levelType, answer;
    bool isStem = false;    // UPPER_LEVEL_ID is -1
    bool hasUpper = false;  // UPPER_LEVEL_ID holds a value
    std::int64_t upper = 0;
    int answerCount = 0;
};

QString textAt(const Statement& st, int column) { return column < 0 ? QString() : st.text(column); }

Item readItem(const Statement& st, const ItemColumns& c) {
    Item it;
    it.idNum = st.int64(c.id);
    it.id = st.text(c.id);
    it.code = textAt(st, c.code);
    it.value = textAt(st, c.value);
    it.explain = textAt(st, c.explain);
    it.config = textAt(st, c.config);
    it.levelType = textAt(st, c.levelType);
    it.answer = textAt(st, c.answer);
    // A NULL UPPER_LEVEL_ID leaves hasUpper false, so stemText finds no stem. -1 marks a stem, and
    // any other value is the LEVEL_ID of the row's stem.
    if (c.upper >= 0 && !st.isNull(c.upper)) {
        it.hasUpper = true;
        it.upper = st.int64(c.upper);
        it.isStem = it.upper == -1;
    }
    if (c.answerCount >= 0) it.answerCount = static_cast<int>(st.int64(c.answerCount));
    return it;
}

// A row form or stem form as a number; anything that is not a number is -1.
int formOf(const QString& text) {
    bool ok = false;
    // Blanks are trimmed first: " 2 " reads 2, while "", "x" or "2a" read -1.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : -1;
}

// Shared-stem sub-questions: stem form 0 radio buttons, 1 or empty check boxes, anything else none.
OptionInput stemFormInputs(const QString& form) {
    const QString f = form.trimmed();
    // Empty is tested before formOf, which would read it as -1 and so give no inputs. " " also
    // trims to empty and gives check boxes.
    if (f.isEmpty()) return OptionInput::CheckBox;
    switch (formOf(f)) {
        case 0:
            return OptionInput::Radio;
        case 1:
            return OptionInput::CheckBox;
        default:
            return OptionInput::None;
    }
}

// Practice and Exercise both use the practice question box and differ only in the number passed to
// it. Record uses the record box, and RecordSubQuestion only a question span under its stem's box.
enum class Box { Practice, Exercise, Record, RecordSubQuestion };

// The statements of one page: prepared on first use and rebound for every row, since a chapter runs the same
// option and count statements once per question.
class PageBuild {
public:
    explicit PageBuild(Database& db) : m_db(db), m_captions(db) { body.reserve(64 * 1024); }

    // Reserves room for a whole chapter at once: growing a text of megabytes step by step costs more than
    // building it. Room that is never written costs no memory, and the body lives only until it is encoded.
    void reserveForChapter(const QString& itemTable, std::int64_t treeId) {
        // About 2048 characters a row: 300 rows reserve 300*2048+4096 = 618,496 characters. qMax
        // never shrinks room already reserved.
        const qint64 rows =
            m_db.scalar(QStringLiteral("select count(*) from ") % itemTable % QStringLiteral(" where TREE_ID=?"),
                        treeId)
                .toLongLong();
        body.reserve(qMax<qint64>(body.capacity(), rows * 2048 + 4096));
    }

    // The page text. The unused room stays: squeezing a text of megabytes copies it whole, which costs as much
    // as building it.
    QString take() { return std::move(body); }

    struct Query {
        Statement st;
        ItemColumns columns;
    };

    // A reused statement is reset, so the caller must bind and step it afresh. A loop still
    // stepping a query must not request the same SQL inside it, or its position is lost. std::map
    // nodes do not move, so the returned reference survives later insertions.
    Query& items(const QString& sql) {
        auto it = m_items.find(sql);
        if (it == m_items.end()) {
            Statement st = m_db.prepare(sql);
            ItemColumns columns(st);
            it = m_items.emplace(sql, Query{std::move(st), columns}).first;
        } else {
            it->second.st.reset();
        }
        return it->second;
    }

    // The section title of a configuration; none for an empty configuration or one without a title row.
    void appendTitle(const QString& config, bool boxed) {
        bool ok = false;
        // A configuration that is not a number, such as an empty one, gives no title.
        const std::int64_t id = config.toLongLong(&ok);
        if (!ok) return;
        const QString title = readSectionTitle(m_db, id);
        if (title.isEmpty()) return;
        body += boxed ? boxedSectionTitle(title) : plainSectionTitle(title);
    }

    void appendActionBar(const Item& item, ItemKind captionKind) {
        const ActionBarCaption c = m_captions.captions(item.idNum, static_cast<int>(captionKind));
        pages::appendActionBar(body, item.id, c.collect, c.notes);
    }

    // A choice question: box opening, options, action bar, answer block, "</div>".
    void appendChoice(const Item& item, const QString& optionTable, Box box, OptionInput input, ItemKind captionKind) {
        switch (box) {
            case Box::Practice:
                appendPracticeQuestionBox(body, item.id, item.code, item.value, 16);
                break;
            case Box::Exercise:
                appendPracticeQuestionBox(body, item.id, item.code, item.value, 18);
                break;
            case Box::Record:
                appendRecordQuestionBox(body, item.id, item.code, item.value);
                break;
            case Box::RecordSubQuestion:
                appendQuestionSpan(body, item.id, item.code, item.value);
                break;
        }
        // Practice and exercise boxes use the practice option inputs, which also take the item
        // code; record boxes use the record inputs.
        const bool practice = box == Box::Practice || box == Box::Exercise;

        // Rebound per question. Options arrive in QUESTION_CODE order, so the correct letters come
        // out in code order.
        Statement& st = options(optionTable);
        st.bind(1, item.idNum);
        QString letters;
        while (st.next()) {
            const QString letter = st.text(m_optCode);
            // With no inputs, as for an unknown stem form, options are not drawn but still count
            // towards the correct letters, so the answer block is complete.
            if (input != OptionInput::None) {
                const QString optionId = st.text(m_optId);
                const QString optionText = st.text(m_optValue);
                if (practice)
                    appendPracticeOptionInput(body, input, item.id, item.code, optionId, letter, optionText);
                else
                    appendRecordOptionInput(body, input, item.id, optionId, letter, optionText);
            }
            // IF_RIGHT must be exactly 1; NULL or any other value marks a wrong option. Options A
            // to D with B and D right give BD.
            if (!st.isNull(m_optRight) && st.int64(m_optRight) == 1) letters += letter;
        }
        appendActionBar(item, captionKind);
        appendChoiceAnswerBlock(body, item.id, letters, item.explain);
        body += questionBoxClosing();
    }

    // A stem and its members from `itemTable`: `head` writes what goes above the members (a title, the stem's
    // text), then `member` each member that the filter wants, in order. On a set page a stem with no member in the
    // set leaves nothing on the page, and the result is false; otherwise the group stays and the result is true.
    template <typename Head, typename Member>
    bool appendGroup(const QString& itemTable, const Item& stem, const QuestionFilter& filter, Head&& head,
                     Member&& member) {
        // The mark lets a dropped group be cut back to the text before it, its head included.
        const qsizetype mark = body.size();
        head();
        Query& subs = items(QStringLiteral("select * from ") % itemTable %
                            QStringLiteral(" where UPPER_LEVEL_ID=? order by config_id,LEVEL_CODE"));
        subs.st.bind(1, stem.idNum);
        bool shown = false;
        while (subs.st.next()) {
            const Item sub = readItem(subs.st, subs.columns);
            if (!filter.wants(sub.idNum)) continue;
            member(sub);
            shown = true;
        }
        if (filter.isSet() && !shown) {
            body.truncate(mark);
            return false;
        }
        return true;
    }

    QString body;

private:
    // The column indices are taken whenever a table is first prepared and used for every option
    // table.
    Statement& options(const QString& table) {
        auto it = m_options.find(table);
        if (it == m_options.end()) {
            Statement st = m_db.prepare(QStringLiteral("select * from ") % table %
                                        QStringLiteral(" where LEVEL_ID=? order by QUESTION_CODE"));
            m_optId = st.columnIndex(u"QUESTION_ID");
            m_optCode = st.columnIndex(u"QUESTION_CODE");
            m_optValue = st.columnIndex(u"QUESTION_VALUE");
            m_optRight = st.columnIndex(u"IF_RIGHT");
            it = m_options.emplace(table, std::move(st)).first;
        } else {
            it->second.reset();
        }
        return it->second;
    }

    Database& m_db;
    CaptionLookup m_captions;
    std::map<QString, Query> m_items;
    std::map<QString, Statement> m_options;  // every option table has the same columns
    int m_optId = -1, m_optCode = -1, m_optValue = -1, m_optRight = -1;
};

const QString kAllItems = QStringLiteral("ICOM_ALL_LEVEL_TABLE");
const QString kAllOptions = QStringLiteral("ICOM_ALL_QUESTION_TABLE");
const QString kMatchingItems = QStringLiteral("ICOM_B_RADIO_LEVEL_TABLE");
const QString kSubjectiveItems = QStringLiteral("ICOM_MAIN_LEVEL_TABLE");
const QString kExerciseItems = QStringLiteral("ICOM_EXERCISE_LEVEL_TABLE");
const QString kExerciseOptions = QStringLiteral("ICOM_EXERCISE_QUESTION_TABLE");

QString choiceItemTable(ItemKind kind) {
    return kind == ItemKind::Single ? QStringLiteral("ICOM_RADIO_LEVEL_TABLE")
                                    : QStringLiteral("ICOM_CHECK_LEVEL_TABLE");
}

QString choiceOptionTable(ItemKind kind) {
    return kind == ItemKind::Single ? QStringLiteral("ICOM_RADIO_QUESTION_TABLE")
                                    : QStringLiteral("ICOM_CHECK_QUESTION_TABLE");
}

bool isChoice(ItemKind kind) { return kind == ItemKind::Single || kind == ItemKind::Multiple; }

// A row form of the exercise table; anything that is not a number reads as no form.
ItemKind rowForm(const QString& levelType) { return static_cast<ItemKind>(formOf(levelType)); }

// The stem text of a shared-stem sub-question; empty when it names no stem.
QString stemText(PageBuild& b, const Item& sub, const QString& table) {
    // Finds the row whose LEVEL_ID is the sub-question's UPPER_LEVEL_ID and returns its
    // LEVEL_VALUE; a missing stem row gives empty text.
    if (!sub.hasUpper) return QString();
    PageBuild::Query& q = b.items(QStringLiteral("select * from ") % table % QStringLiteral(" where LEVEL_ID=?"));
    q.st.bind(1, sub.upper);
    return q.st.next() ? textAt(q.st, q.columns.value) : QString();
}

}  // namespace

std::optional<QString> PageRenderer::choicePage(ItemKind kind, std::int64_t treeId, const QuestionFilter& filter) {
    // A kind without radio or check tables gives nullopt rather than an empty page.
    if (!isChoice(kind)) return std::nullopt;
    PageBuild b(m_db);
    b.reserveForChapter(choiceItemTable(kind), treeId);
    PageBuild::Query& q = b.items(QStringLiteral("select * from ") % choiceItemTable(kind) %
                                  QStringLiteral(" where TREE_ID=? order by config_id,LEVEL_CODE"));
    q.st.bind(1, treeId);
    const OptionInput input = optionInputOf(kind);
    bool first = true;
    while (q.st.next()) {
        const Item item = readItem(q.st, q.columns);
        if (!filter.wants(item.idNum)) continue;
        // Written once, boxed, from the first wanted item's configuration; later configurations
        // get no title.
        if (first) b.appendTitle(item.config, true);
        first = false;
        b.appendChoice(item, choiceOptionTable(kind), Box::Practice, input, kind);
    }
    return b.take();
}

QString PageRenderer::sharedStemPage(std::int64_t treeId, const QuestionFilter& filter) {
    PageBuild b(m_db);
    b.reserveForChapter(kAllItems, treeId);
    // The unary plus keeps the planner on the chapter index: every stem of the bank shares UPPER_LEVEL_ID -1.
    PageBuild::Query& stems = b.items(QStringLiteral(
        "select * from ICOM_ALL_LEVEL_TABLE where +UPPER_LEVEL_ID = -1 and TREE_ID=? order by config_id,LEVEL_CODE"));
    stems.st.bind(1, treeId);
    bool first = true;
    while (stems.st.next()) {
        const Item stem = readItem(stems.st, stems.columns);
        // The stem's level_type decides the inputs of all its members.
        const OptionInput input = stemFormInputs(stem.levelType);
        const bool kept = b.appendGroup(
            kAllItems, stem, filter,
            [&] {
                if (first) b.appendTitle(stem.config, true);
                b.body += sharedStemParagraph(stem.value);
            },
            [&](const Item& sub) { b.appendChoice(sub, kAllOptions, Box::Practice, input, ItemKind::SharedStem); });
        // first turns false only when a group stayed, so when the first stem is dropped the title
        // passes to the next stem that shows.
        if (kept) first = false;
    }
    return b.take();
}

QString PageRenderer::matchingPage(std::int64_t treeId, const QuestionFilter& filter) {
    PageBuild b(m_db);
    b.reserveForChapter(kMatchingItems, treeId);
    PageBuild::Query& stems =
        b.items(QStringLiteral("select * from ICOM_B_RADIO_LEVEL_TABLE where +UPPER_LEVEL_ID =-1 and TREE_ID=? order "
                               "by config_id,LEVEL_CODE"));
    stems.st.bind(1, treeId);
    bool first = true;
    while (stems.st.next()) {
        const Item stem = readItem(stems.st, stems.columns);
        // One letter set per stem, from its Answer_Count, shared by every sub-question's select.
        const QString letters = matchingAnswerLetters(stem.answerCount);
        const bool kept = b.appendGroup(
            kMatchingItems, stem, filter,
            [&] {
                // Matching and subjective titles are unboxed, unlike choice and shared-stem
                // titles.
                if (first) b.appendTitle(stem.config, false);
                b.body += plainParagraph(stem.value);
            },
            [&](const Item& sub) {
                appendMatchingSubQuestion(b.body, sub.id, sub.code, sub.value, letters, true);
                b.appendActionBar(sub, ItemKind::Matching);
                appendMatchingAnswerBlock(b.body, sub.id, sub.answer, sub.explain);
            });
        if (kept) first = false;
    }
    return b.take();
}

QString PageRenderer::subjectivePage(std::int64_t treeId) {
    PageBuild b(m_db);
    b.reserveForChapter(kSubjectiveItems, treeId);
    PageBuild::Query& q =
        b.items(QStringLiteral("select * from ICOM_MAIN_LEVEL_TABLE where  TREE_ID=? order by config_id,LEVEL_CODE"));
    q.st.bind(1, treeId);
    bool first = true;
    while (q.st.next()) {
        const Item item = readItem(q.st, q.columns);
        if (first) b.appendTitle(item.config, false);
        first = false;
        appendQuestionSpan(b.body, item.id, item.code, item.value);
        b.body += answerField(40);
        b.appendActionBar(item, ItemKind::Subjective);
        appendSubjectiveAnswerBlock(b.body, item.id, item.explain);
    }
    return b.take();
}

QString PageRenderer::exercisePage(std::int64_t treeId, const QuestionFilter& filter) {
    // Every question of an exercise page is filed under the chapter's kind, whatever its own row form.
    constexpr ItemKind kKind = ItemKind::Exercise;
    PageBuild b(m_db);
    b.reserveForChapter(kExerciseItems, treeId);
    PageBuild::Query& q = b.items(
        QStringLiteral("select * from ICOM_EXERCISE_LEVEL_TABLE where TREE_ID=? order by level_type,LEVEL_CODE"));
    q.st.bind(1, treeId);
    bool first = true;
    QString titleConfig;
    while (q.st.next()) {
        const Item row = readItem(q.st, q.columns);
        // mark, wasFirst and lastTitle let a dropped row be undone whole, and the next row then
        // picks its title as if the dropped one had never been read. Take two rows of
        // configuration 5 where the first is dropped: it writes and loses the title, first returns
        // to true, and the second writes the title again.
        const qsizetype mark = b.body.size();
        const bool wasFirst = first;
        const QString lastTitle = titleConfig;
        // A title wherever the configuration changes, counting the rows that show nothing themselves.
        if (first || row.config != titleConfig) {
            b.appendTitle(row.config, true);
            titleConfig = row.config;
        }
        first = false;
        const ItemKind form = rowForm(row.levelType);
        // On a set page a row that shows no question of the set leaves no trace, not even its title.
        bool shown = false;
        switch (form) {
            case ItemKind::Single:
            case ItemKind::Multiple:
                // A standalone choice row is filtered by its own id.
                if (!filter.wants(row.idNum)) break;
                b.appendChoice(row, kExerciseOptions, Box::Exercise, optionInputOf(form), kKind);
                shown = true;
                break;
            case ItemKind::SharedStem:
            case ItemKind::CaseStem: {
                // A non-stem row of a group form draws nothing here; members are drawn only inside
                // their stem's group.
                if (!row.isStem) break;
                const OptionInput input = optionInputOf(form);
                shown = b.appendGroup(
                    kExerciseItems, row, filter, [&] { b.body += exerciseStemParagraph(row.value); },
                    [&](const Item& sub) { b.appendChoice(sub, kExerciseOptions, Box::Exercise, input, kKind); });
                break;
            }
            case ItemKind::Subjective:
                // On set pages subjective and matching rows are skipped, so shown stays false and
                // the row is removed below.
                if (!row.isStem || filter.isSet()) break;
                shown = b.appendGroup(
                    kExerciseItems, row, filter, [&] { b.body += plainParagraph(row.value); },
                    [&](const Item& sub) {
                        appendQuestionSpan(b.body, sub.id, sub.code, sub.value);
                        b.body += answerField(20);
                        b.appendActionBar(sub, kKind);
                        appendSubjectiveAnswerBlock(b.body, sub.id, sub.explain);
                    });
                break;
            case ItemKind::Matching: {
                if (!row.isStem || filter.isSet()) break;
                const QString letters = matchingAnswerLetters(row.answerCount);
                shown = b.appendGroup(
                    kExerciseItems, row, filter, [&] { b.body += plainParagraph(row.value); },
                    [&](const Item& sub) {
                        appendMatchingSubQuestion(b.body, sub.id, sub.code, sub.value, letters, false);
                        b.appendActionBar(sub, kKind);
                        appendMatchingAnswerBlock(b.body, sub.id, sub.answer, sub.explain);
                    });
                break;
            }
            default:
                break;
        }
        if (filter.isSet() && !shown) {
            b.body.truncate(mark);
            first = wasFirst;
            titleConfig = lastTitle;
        }
    }
    return b.take();
}

std::optional<QString> PageRenderer::choiceRecordPage(ItemKind kind, std::int64_t treeId, RecordKind recordKind) {
    if (!isChoice(kind)) return std::nullopt;
    PageBuild b(m_db);
    // Only items with a tbl_collect row of the requested FUNCTION_TYPE remain. There is no title
    // and no filter, and each result row is drawn.
    PageBuild::Query& q = b.items(QStringLiteral("select * from ") % choiceItemTable(kind) %
                                  QStringLiteral(" a, tbl_collect b where b.FUNCTION_TYPE=? and a.LEVEL_ID=b.LEVEL_ID "
                                                 "and a.TREE_ID=? order by config_id,LEVEL_CODE"));
    // Parameters bind in order: FUNCTION_TYPE, then TREE_ID.
    q.st.bindAll(static_cast<int>(recordKind), treeId);
    const OptionInput input = optionInputOf(kind);
    while (q.st.next()) {
        const Item item = readItem(q.st, q.columns);
        b.appendChoice(item, choiceOptionTable(kind), Box::Record, input, kind);
    }
    return b.take();
}

namespace {
// Both record pages use this query; the page that reads the rows decides whether a row is taken as
// a member or as a stem.
const QString kSharedStemRecords = QStringLiteral(
    "select * from ICOM_ALL_LEVEL_TABLE  a, tbl_collect b where  b.FUNCTION_TYPE=? and a.LEVEL_ID=b.LEVEL_ID  and "
    "a.TREE_ID=? order by config_id,LEVEL_CODE");
}

QString PageRenderer::sharedStemMemberRecordPage(std::int64_t treeId, RecordKind recordKind) {
    PageBuild b(m_db);
    PageBuild::Query& q = b.items(kSharedStemRecords);
    q.st.bindAll(static_cast<int>(recordKind), treeId);
    while (q.st.next()) {
        const Item sub = readItem(q.st, q.columns);
        // Each recorded member repeats its stem's text in its own box, so two recorded members of
        // one stem show the stem twice.
        b.body += recordStemBox(stemText(b, sub, kAllItems));
        // The inputs follow the member's own level_type, not its stem's.
        b.appendChoice(sub, kAllOptions, Box::RecordSubQuestion, stemFormInputs(sub.levelType), ItemKind::SharedStem);
    }
    return b.take();
}

QString PageRenderer::sharedStemGroupRecordPage(std::int64_t treeId, RecordKind recordKind) {
    PageBuild b(m_db);
    PageBuild::Query& q = b.items(kSharedStemRecords);
    q.st.bindAll(static_cast<int>(recordKind), treeId);
    while (q.st.next()) {
        const Item stem = readItem(q.st, q.columns);
        // A default filter and an ignored result: a recorded stem is drawn with its whole group.
        b.appendGroup(
            kAllItems, stem, QuestionFilter(), [&] { b.body += recordStemBox(stem.value); },
            [&](const Item& sub) {
                b.appendChoice(sub, kAllOptions, Box::RecordSubQuestion, stemFormInputs(sub.levelType),
                               ItemKind::SharedStem);
            });
    }
    return b.take();
}

QString PageRenderer::exerciseRecordPage(std::int64_t treeId, RecordKind recordKind) {
    constexpr ItemKind kKind = ItemKind::Exercise;
    PageBuild b(m_db);
    PageBuild::Query& q = b.items(QStringLiteral(
        "select * from ICOM_EXERCISE_LEVEL_TABLE a, tbl_collect b where b.FUNCTION_TYPE=? and a.LEVEL_ID=b.LEVEL_ID  "
        "and a.TREE_ID=? order by config_id,LEVEL_CODE"));
    q.st.bindAll(static_cast<int>(recordKind), treeId);
    while (q.st.next()) {
        const Item row = readItem(q.st, q.columns);
        const ItemKind form = rowForm(row.levelType);
        // Choice rows are drawn alone; forms other than choice and the two group forms draw
        // nothing on a record page.
        if (isChoice(form)) {
            b.appendChoice(row, kExerciseOptions, Box::Record, optionInputOf(form), kKind);
        } else if (form == ItemKind::SharedStem || form == ItemKind::CaseStem) {
            // Practice pages record the members of a group: show the member in a box under its stem's text, as
            // the shared-stem record list does; a record on a stem shows the stem with all its members.
            const OptionInput input = optionInputOf(form);
            if (!row.isStem) {
                b.body += recordStemBox(stemText(b, row, kExerciseItems));
                b.appendChoice(row, kExerciseOptions, Box::RecordSubQuestion, input, kKind);
                continue;
            }
            b.appendGroup(
                kExerciseItems, row, QuestionFilter(), [&] { b.body += recordStemBox(row.value); },
                [&](const Item& sub) { b.appendChoice(sub, kExerciseOptions, Box::RecordSubQuestion, input, kKind); });
        }
    }
    return b.take();
}

std::optional<QString> PageRenderer::practicePage(ItemKind kind, std::int64_t treeId) {
    // Each kind maps to its renderer without a filter; kinds with no renderer give nullopt.
    switch (kind) {
        case ItemKind::Single:
        case ItemKind::Multiple:
            return choicePage(kind, treeId);
        case ItemKind::SharedStem:
            return sharedStemPage(treeId);
        case ItemKind::Exercise:
            return exercisePage(treeId);
        case ItemKind::Subjective:
            return subjectivePage(treeId);
        case ItemKind::Matching:
            return matchingPage(treeId);
        default:
            return std::nullopt;
    }
}

std::optional<QString> PageRenderer::practiceSetPage(ItemKind kind, std::int64_t treeId,
                                                     const QSet<std::int64_t>& itemIds) {
    // One filter built from the chosen ids serves whichever renderer the kind selects.
    const QuestionFilter filter(itemIds);
    switch (kind) {
        case ItemKind::Single:
        case ItemKind::Multiple:
            return choicePage(kind, treeId, filter);
        case ItemKind::SharedStem:
            return sharedStemPage(treeId, filter);
        case ItemKind::Exercise:
            return exercisePage(treeId, filter);
        case ItemKind::Subjective:
            // Subjective questions are never judged, so never in a set.
            return QString();
        case ItemKind::Matching:
            return matchingPage(treeId, filter);
        default:
            return std::nullopt;
    }
}

std::optional<QString> PageRenderer::recordPage(ItemKind kind, std::int64_t treeId, RecordKind recordKind) {
    // Subjective and matching chapters have no record page and give nullopt, like unknown kinds.
    switch (kind) {
        case ItemKind::Single:
        case ItemKind::Multiple:
            return choiceRecordPage(kind, treeId, recordKind);
        case ItemKind::SharedStem:
            // Search hits are stored on stems, the other records on the members.
            return recordKind == SearchHit ? sharedStemGroupRecordPage(treeId, recordKind)
                                           : sharedStemMemberRecordPage(treeId, recordKind);
        case ItemKind::Exercise:
            return exerciseRecordPage(treeId, recordKind);
        default:
            return std::nullopt;
    }
}

}  // namespace examora::pages
