/*
 * Converts between a workbook in the question-bank template and a BankModel of chapters, items and
 * settings. importWorkbook runs an Importer that reads the settings sheets first, then the 章节
 * sheet, then each question row, and last groups the rows into chapter items. It collects every
 * problem with its sheet, row and column instead of stopping. Rows are held as Row records tied to
 * chapter indexes, and a row marked bad by any check is left out of the model. exportWorkbook
 * writes the model back in the same columns, choosing 题型 texts and matching-option layouts that
 * the importer reads as the same kinds and configurations, and refuses a workbook beyond
 * SheetLimits.
 */
#include "SheetTemplate.h"

#include "SheetError.h"

#include "pages/SafeHtml.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>

namespace examora::sheets {

namespace {

// Options A to L occupy twelve consecutive fields from FOption; the A–L letter checks and the 1 to
// 12 range of 备选答案数 below match this count.
constexpr int kOptionColumns = 12;  // A–L: a case-analysis question offers up to 12 options

// Sheet names the template writes. The importer finds settings sheets by these names after
// trimming, and findQuestionSheet skips the five non-question ones when no sheet is named 题目.
const QString kQuestionSheet = QStringLiteral("题目");
const QString kChapterSheet = QStringLiteral("章节");
const QString kSettingsSheet = QStringLiteral("设置");
const QString kTypeSheet = QStringLiteral("题型设置");
const QString kExamSheet = QStringLiteral("模拟考试");
const QString kOutlineSheet = QStringLiteral("大纲");
// The chapter path given to a question row whose chapter cell is empty or holds only separators.
const QString kDefaultChapter = QStringLiteral("未分章节");

// Field numbers are both the indexes into HeaderMap::column and the columns of an exported
// question row, so their order must stay that of templateHeaders.
enum Field {
    FId,
    FChapter,
    FKind,
    FGroup,
    FStemId,
    FStem,
    FStemExplain,
    FText,
    FOption,  // FOption + i for option A + i
    // FAnswer follows the last option field: with 12 options FOption is 8 and FAnswer is 20, which
    // makes FieldCount 25.
    FAnswer = FOption + kOptionColumns,
    FExplain,
    FPoints,
    FDifficulty,
    FLetters,  // a matching group's number of answer letters, where its shared stem does not list them as "A. …"
    FieldCount
};

// Callers keep i below kOptionColumns, giving A to L.
QString optionLetter(int i) { return QString(QChar(u'A' + i)); }

// Headings in Field order, one per field, so templateHeaders()[f] heads the column that
// exportWorkbook fills for field f.
QStringList templateHeaders() {
    QStringList h{QStringLiteral("编号"),     QStringLiteral("章节"),         QStringLiteral("题型"),
                  QStringLiteral("组号"),     QStringLiteral("共用题干编号"), QStringLiteral("共用题干"),
                  QStringLiteral("共用解析"), QStringLiteral("题干")};
    for (int i = 0; i < kOptionColumns; ++i) h << QStringLiteral("选项") + optionLetter(i);
    h << QStringLiteral("正确答案") << QStringLiteral("解析") << QStringLiteral("分值") << QStringLiteral("难度")
      << QStringLiteral("备选答案数");
    return h;
}

// Full-width letters, digits and signs as their half-width forms; ideographic space as a space.
QString halfWidth(const QString& s) {
    QString out = s;
    for (QChar& ch : out) {
        const char16_t u = ch.unicode();
        // The block U+FF01 to U+FF5E mirrors ASCII 0x21 to 0x7E at a fixed offset of 0xFEE0, so
        // full-width 'Ａ' (U+FF21) becomes 'A' and '（' becomes '('.
        if (u >= 0xFF01 && u <= 0xFF5E)
            ch = QChar(static_cast<char16_t>(u - 0xFEE0));
        else if (u == 0x3000)
            ch = QLatin1Char(' ');
    }
    return out;
}

// A heading as it is compared: half-width, upper case, no blanks, no asterisk, no note in parentheses.
QString headerKey(const QString& s) {
    static const QRegularExpression blanks(QStringLiteral("\\s|\\*"));
    QString k = halfWidth(s).toUpper();
    k.remove(blanks);
    // Example: '题干（必填）*' becomes '题干(必填)' after half-width and blank removal, then is cut at the
    // parenthesis to '题干'. A key that starts with '(' is kept whole, since only a parenthesis
    // after position 0 cuts.
    const qsizetype paren = k.indexOf(QLatin1Char('('));
    if (paren > 0) k.truncate(paren);
    return k;
}

// Maps a heading to its Field, or to -1 when no alias matches. Aliases pass through headerKey
// once, when the table is built, so a heading matches whatever width, case, blanks or
// parenthesised note it carries.
int fieldOf(const QString& header) {
    static const QHash<QString, int> fields = [] {
        QHash<QString, int> f;
        auto add = [&f](int field, std::initializer_list<const char*> names) {
            for (const char* n : names) f.insert(headerKey(QString::fromUtf8(n)), field);
        };
        add(FId, {"编号", "题目编号", "试题编号", "ID"});
        add(FChapter, {"章节", "章节路径", "所属章节", "章节名称"});
        add(FKind, {"题型", "题目类型", "试题类型", "类型"});
        add(FGroup, {"组号", "题组", "分组", "题组号"});
        add(FStemId, {"共用题干编号", "题干编号"});
        add(FStem, {"共用题干", "公共题干", "共用题干内容"});
        add(FStemExplain, {"共用解析", "题组解析"});
        add(FText, {"题干", "题目", "试题", "题目内容", "问题"});
        add(FAnswer, {"正确答案", "答案", "标准答案", "参考答案"});
        add(FExplain, {"解析", "答案解析", "试题解析"});
        add(FPoints, {"分值", "分数"});
        add(FDifficulty, {"难度"});
        add(FLetters, {"备选答案数"});
        // Each option takes three spellings, e.g. '选项C', 'C选项' and a bare 'C'. These keys are
        // inserted as written, which equals their headerKey form because they are already
        // half-width, upper case and blank-free.
        for (int i = 0; i < kOptionColumns; ++i) {
            const QString l = optionLetter(i);
            f.insert(QStringLiteral("选项") + l, FOption + i);
            f.insert(l + QStringLiteral("选项"), FOption + i);
            f.insert(l, FOption + i);
        }
        return f;
    }();
    return fields.value(headerKey(header), -1);
}

// Which kind of question a 题型 text names, by the words a Chinese exam uses for it.
std::optional<RowKind> classifyKind(const QString& text) {
    // Matching is by substring on a half-width, upper-case, space-free text, so the order of the
    // tests decides mixed texts. 'A3/A4型题（共用题干单选题）' contains 单选 but is caught as SharedStem first,
    // and '案例分析题（不定项选择题）' is Case before any choice test.
    const QString t = halfWidth(text).toUpper().remove(QLatin1Char(' '));
    if (t.isEmpty()) return std::nullopt;
    auto has = [&t](const char* w) { return t.contains(QString::fromUtf8(w)); };
    if (has("案例") || has("不定项")) return RowKind::Case;
    if (has("A3") || has("A4") || has("共用题干") || has("共用题干")) return RowKind::SharedStem;
    // A bare 'B' or 'X' counts only as the whole text, so longer words that merely contain those
    // letters do not match here.
    if (has("B1") || has("B型") || has("配伍") || t == QLatin1String("B")) return RowKind::Matching;
    if (has("X型") || has("多选") || has("多项") || t == QLatin1String("X")) return RowKind::Multiple;
    if (has("主观") || has("简答") || has("问答") || has("论述")) return RowKind::Subjective;
    // Example: 'A2型题（病例摘要型最佳选择题）' passes every earlier test and is Single by 'A2'.
    if (has("A1") || has("A2") || has("单选") || has("单项") || has("最佳选择") || has("A型") ||
        t == QLatin1String("A"))
        return RowKind::Single;
    return std::nullopt;
}

// Display names used in problem texts, and as the 题型 cell when a configuration's own title names
// another kind.
QString kindName(RowKind k) {
    switch (k) {
        case RowKind::Single:
            return QStringLiteral("单选题");
        case RowKind::Multiple:
            return QStringLiteral("多选题");
        case RowKind::SharedStem:
            return QStringLiteral("共用题干题");
        case RowKind::Matching:
            return QStringLiteral("配伍题");
        case RowKind::Case:
            return QStringLiteral("案例分析题");
        case RowKind::Subjective:
            return QStringLiteral("主观题");
    }
    return {};
}

// Kinds whose rows must carry a 组号 and are gathered under a stem item.
bool groupedKind(RowKind k) { return k == RowKind::SharedStem || k == RowKind::Matching || k == RowKind::Case; }

// Chapter kind numbers and their names. 5 and 7 are not listed, so chapterKindText writes them as
// bare numbers and kindFitsChapter rejects every row for them.
const std::map<int, QString>& chapterKindNames() {
    static const std::map<int, QString> names{{1, QStringLiteral("单选题")},     {2, QStringLiteral("多选题")},
                                              {3, QStringLiteral("共用题干题")}, {4, QStringLiteral("综合练习")},
                                              {6, QStringLiteral("主观题")},     {8, QStringLiteral("配伍题")}};
    return names;
}

// An absent kind gives an empty cell, a listed one its name, and any other number its decimal
// text.
QString chapterKindText(const std::optional<int>& kind) {
    if (!kind) return {};
    const auto it = chapterKindNames().find(*kind);
    return it != chapterKindNames().end() ? it->second : QString::number(*kind);
}

// A chapter kind written as its name or its number; false when the text names none. Empty text: no kind.
bool parseChapterKind(const QString& text, std::optional<int>& kind) {
    // Cleared first, so both a false return and an empty text leave kind without a value. Tried in
    // order: any integer as given (even one with no name), an exact name under headerKey, any text
    // containing 练习 as 4, then the question-kind words of classifyKind.
    kind.reset();
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok) {
        kind = n;
        return true;
    }
    for (const auto& [k, name] : chapterKindNames())
        if (headerKey(name) == headerKey(t)) {
            kind = k;
            return true;
        }
    if (t.contains(QStringLiteral("练习"))) {
        kind = 4;
        return true;
    }
    // Example: '共用题干' is not a listed name, so classifyKind gives SharedStem and the chapter kind
    // becomes 3. A Case text also becomes 3, because kind-3 chapters hold both.
    const auto k = classifyKind(t);
    if (!k) return false;
    switch (*k) {
        case RowKind::Single:
            kind = 1;
            break;
        case RowKind::Multiple:
            kind = 2;
            break;
        case RowKind::SharedStem:
        case RowKind::Case:
            kind = 3;
            break;
        case RowKind::Subjective:
            kind = 6;
            break;
        case RowKind::Matching:
            kind = 8;
            break;
    }
    return true;
}

// Kind 4 takes every row kind. Kind 0 (no kind), 5, 7 and any unlisted number take none.
bool kindFitsChapter(int chapterKind, RowKind k) {
    switch (chapterKind) {
        case 1:
            return k == RowKind::Single;
        case 2:
            return k == RowKind::Multiple;
        case 3:
            return k == RowKind::SharedStem || k == RowKind::Case;
        case 4:
            return true;
        case 6:
            return k == RowKind::Subjective;
        case 8:
            return k == RowKind::Matching;
        default:
            return false;
    }
}

// With one kind present, SharedStem and Case both fall to 3 through default. With two kinds, only
// exactly SharedStem with Case gives 3, and any other mix becomes the mixed kind 4. Empty gives 0,
// which buildChapters avoids by checking first.
int inferChapterKind(const QSet<RowKind>& kinds) {
    if (kinds.isEmpty()) return 0;
    if (kinds.size() == 1) {
        switch (*kinds.begin()) {
            case RowKind::Single:
                return 1;
            case RowKind::Multiple:
                return 2;
            case RowKind::Subjective:
                return 6;
            case RowKind::Matching:
                return 8;
            default:
                return 3;
        }
    }
    if (kinds == QSet<RowKind>{RowKind::SharedStem, RowKind::Case}) return 3;
    return 4;
}

// A stem's form in its chapter's kind (level_type).
std::optional<int> stemForm(int chapterKind, RowKind k) {
    // In a kind-3 chapter the form tells case stems (1) from shared stems (0). In kind 4 it uses
    // the numbers rowKindOf decodes, so exportWorkbook can recover the row kind from the form
    // alone. Other chapter kinds need no form.
    if (chapterKind == 3) return k == RowKind::Case ? 1 : 0;
    if (chapterKind == 4) {
        switch (k) {
            case RowKind::SharedStem:
                return 3;
            case RowKind::Subjective:
                return 6;
            case RowKind::Case:
                return 7;
            case RowKind::Matching:
                return 8;
            default:
                break;
        }
    }
    return std::nullopt;
}

// The structural kind of an item of a chapter, from the chapter's kind and the form of the stem or question.
std::optional<RowKind> rowKindOf(int chapterKind, const Item& item) {
    // For kind 4 the form must be one written by stemForm or by buildChapter (1 for a single
    // question, 2 for a multiple one). Any other form, or an unlisted chapter kind, gives no kind,
    // and exportWorkbook skips the item.
    switch (chapterKind) {
        case 1:
            return RowKind::Single;
        case 2:
            return RowKind::Multiple;
        case 3:
            return item.form.value_or(0) == 1 ? RowKind::Case : RowKind::SharedStem;
        case 6:
            return RowKind::Subjective;
        case 8:
            return RowKind::Matching;
        case 4:
            switch (item.form.value_or(0)) {
                case 1:
                    return RowKind::Single;
                case 2:
                    return RowKind::Multiple;
                case 3:
                    return RowKind::SharedStem;
                case 6:
                    return RowKind::Subjective;
                case 7:
                    return RowKind::Case;
                case 8:
                    return RowKind::Matching;
                default:
                    return std::nullopt;
            }
        default:
            return std::nullopt;
    }
}

// Chapter paths are titles joined by " > "; "/", "＞" and "\" separate them too.
QString normalisePath(const QString& path) {
    // Separators absorb the blanks around them, so ' 内科 / 心血管＞高血压 ' becomes '内科 > 心血管 > 高血压'.
    // Parts left empty, as in 'a >> b', are dropped.
    static const QRegularExpression sep(QStringLiteral("\\s*[>/\\\\＞]\\s*"));
    QStringList parts = path.trimmed().split(sep, Qt::SkipEmptyParts);
    for (QString& p : parts) p = p.trimmed();
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" > "));
}

// The shared options of a matching stem as its text shows them: "A. …<br>B. …".
QString matchingStemText(const QVector<Option>& options) {
    // Example: options A '肝' and B '肾' give 'A. 肝<br>B. 肾'.
    QStringList parts;
    for (const Option& o : options) parts << o.letter + QStringLiteral(". ") + o.text;
    return parts.join(QStringLiteral("<br>"));
}

// The options of a matching stem's text when they are written as matchingStemText writes them.
std::optional<QVector<Option>> optionsOfMatchingStem(const QString& text) {
    QVector<Option> options;
    // Each part must start with the next letter from A followed by '. '. A part beyond L, or out
    // of sequence, rejects the whole text.
    const QStringList parts = text.split(QStringLiteral("<br>"));
    for (int i = 0; i < parts.size(); ++i) {
        const QString prefix = optionLetter(i) + QStringLiteral(". ");
        if (i >= kOptionColumns || !parts[i].startsWith(prefix)) return std::nullopt;
        options.push_back({optionLetter(i), parts[i].mid(prefix.size()), false});
    }
    // Rebuilding the text and comparing it rejects any text that only looks alike, so what is
    // returned is exactly what matchingStemText turns back into the same text. An empty text
    // splits into one empty part and fails the prefix test.
    if (options.isEmpty() || matchingStemText(options) != text) return std::nullopt;
    return options;
}

// How many answer letters a matching stem written in free text offers: its highest "X." at a line start.
int lettersInStemText(const QString& text) {
    // A letter counts only at the start of the text, after '<br>' or after a newline. It may be
    // indented, may be in either case, and must be followed by '.', '．', '、', ':' or '：'. Example:
    // 'A.肝<br>b、肾<br>D：脾' gives 4, the highest letter, even with C absent.
    static const QRegularExpression letter(QStringLiteral("(?:^|<br>|\\n)\\s*([A-La-l])\\s*[.．、:：]"));
    int letters = 0;
    for (auto it = letter.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        letters = std::max(letters, m.captured(1).toUpper().at(0).unicode() - 'A' + 1);
    }
    return letters;
}

// Returns a whole number of at least 1. An empty cell gives no value and is not bad, while '0',
// '-3', '2.5' or '三' set *bad; '3.0' and full-width '３' give 3. The upper bound keeps the value
// below 2^53, where a double holds every integer exactly and the int64 cast is defined.
std::optional<std::int64_t> parsePositive(const QString& text, bool* bad) {
    *bad = false;
    const QString t = halfWidth(text).trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || d < 1 || d > 9.0e15 || d != static_cast<double>(static_cast<std::int64_t>(d))) {
        *bad = true;
        return std::nullopt;
    }
    return static_cast<std::int64_t>(d);
}

// Where the question sheet's headings are. column[f] is the 0-based column of field f, or -1 for a
// field without a heading; row stays -1 when no heading row was found.
struct HeaderMap {
    int row = -1;  // 0-based row of the headings
    QVector<int> column = QVector<int>(FieldCount, -1);
};

// Only the first ten rows are searched. The first of them with a heading for 题干 (FText) is taken
// as the heading row, and every other field is optional. Within that row the leftmost heading of a
// field wins.
HeaderMap findHeaders(const SheetTable& sheet) {
    HeaderMap map;
    for (int r = 0; r < std::min<int>(sheet.rows.size(), 10); ++r) {
        HeaderMap m;
        m.row = r;
        for (const SheetRow::Cell& cell : sheet.rows[r].cells()) {
            const int f = fieldOf(cell.text);
            if (f >= 0 && m.column[f] < 0) m.column[f] = cell.column;
        }
        if (m.column[FText] >= 0) return m;
    }
    // No heading row means row -1 with every column -1, which findQuestionSheet treats as not a
    // question sheet.
    return map;
}

// A sheet of settings with named columns: its heading row is the first.
class NamedColumns {
public:
    // Headings are matched through headerKey; when two headings match one name, the rightmost sets
    // the column. A name without a heading gets -1, and cell() then reads empty for it.
    NamedColumns(const SheetTable& sheet, const QStringList& names) : m_sheet(sheet) {
        const SheetRow heads = sheet.rows.isEmpty() ? SheetRow() : sheet.rows.first();
        for (const QString& n : names) {
            int col = -1;
            for (const SheetRow::Cell& cell : heads.cells())
                if (headerKey(cell.text) == headerKey(n)) col = cell.column;
            m_columns << col;
        }
    }
    int column(int i) const { return m_columns[i]; }
    QString cell(int row, int i) const { return m_columns[i] < 0 ? QString() : m_sheet.cell(row, m_columns[i]); }

private:
    // A reference: a NamedColumns must not outlive the SheetTable it was built from.
    const SheetTable& m_sheet;
    QVector<int> m_columns;
};

// One question row as parsed by readRows and readRow, before it is placed into a chapter. bad
// marks any row with a problem, so buildChapter and the badRows count leave it out.
struct Row {
    int row = 0;  // 1-based
    // Index into model.tree from chapterOf, or -1 when the path names no chapter of the 章节 sheet.
    int chapter = -1;
    RowKind kind = RowKind::Single;
    // Configuration number picked by configOf from the 题型 text.
    std::int64_t config = 0;
    // 组号 in half-width and trimmed; empty for a standalone question.
    QString group;
    std::optional<std::int64_t> id, stemId;
    QString stem, stemExplain, text, explain;
    QVector<Option> options;
    QString answer;   // letters
    int letters = 0;  // 备选答案数
    bool bad = false;
};

// Holds the state of one import. Settings and chapter lookups are built first and used while rows
// are read, then the rows are grouped per chapter. It refers to the workbook and run() moves its
// result out, so each Importer is run once.
class Importer {
public:
    Importer(const Workbook& book, const SheetImportOptions& options) : m_book(book), m_options(options) {}

    SheetImport run() {
        const SheetTable* questions = questionSheet();
        // Without a question sheet nothing else is read. The problem is placed at row 1 of the
        // first sheet with no column, and the model keeps its default-constructed values.
        if (!questions) {
            problem(m_book.isEmpty() ? QString() : m_book.first().name, 1, -1,
                    QStringLiteral("没有找到题目表：应有一行标题，其中含“题干”一列"));
            m_result.badRows = 0;
            return std::move(m_result);
        }
        // The order matters: readSettings builds the configuration lookups that configOf needs,
        // and readChapterSheet fills m_chapterOfPath and m_explicitTree for chapterOf, both before
        // readRows uses them.
        readSettings();
        readChapterSheet();
        readRows(*questions);
        buildChapters();
        // Counted after buildChapters, because its grouping checks can still mark rows bad.
        m_result.badRows =
            static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.bad; }));
        // Problems are ordered by sheet name, then row, then column. A problem with no column (-1)
        // comes before that row's column problems.
        std::sort(m_result.problems.begin(), m_result.problems.end(), [](const SheetProblem& a, const SheetProblem& b) {
            return std::tie(a.sheet, a.row, a.column) < std::tie(b.sheet, b.row, b.column);
        });
        return std::move(m_result);
    }

private:
    void problem(const QString& sheet, int row, int column, const QString& reason) {
        m_result.problems.push_back({sheet, row, column, reason});
    }

    // field is a Field index, turned into a sheet column through the heading map; -1, or a field
    // without a heading, reports no column.
    void rowProblem(Row& r, int field, const QString& reason) {
        r.bad = true;
        problem(m_sheet, r.row, field >= 0 ? m_headers.column[field] : -1, reason);
    }

    // Sheet names are trimmed before comparing, so '章节 ' with a trailing blank is still found; the
    // first matching sheet wins.
    const SheetTable* sheetNamed(const QString& name) const {
        for (const SheetTable& s : m_book)
            if (s.name.trimmed() == name) return &s;
        return nullptr;
    }

    const SheetTable* questionSheet() {
        const int i = findQuestionSheet(m_book).sheet;
        return i < 0 ? nullptr : &m_book[i];
    }

    // row is 0-based and reported as row + 1. An empty cell gives no value and no problem unless
    // it is required. Otherwise any text that is not a whole number, such as '2.5' or 'abc', is
    // reported and gives no value, while '4.0' gives 4.
    std::optional<std::int64_t> integerCell(const SheetTable& sheet, int row, int column, const QString& text,
                                            bool required) {
        bool ok = false;
        const QString t = halfWidth(text).trimmed();
        const double d = t.toDouble(&ok);
        if (t.isEmpty() && !required) return std::nullopt;
        if (!ok || d != static_cast<double>(static_cast<std::int64_t>(d))) {
            problem(sheet.name, row + 1, column,
                    t.isEmpty() ? QStringLiteral("不能为空") : QStringLiteral("应为整数：“%1”").arg(t));
            return std::nullopt;
        }
        return static_cast<std::int64_t>(d);
    }

    std::optional<double> numberCell(const SheetTable& sheet, int row, int column, const QString& text) {
        bool ok = false;
        const double d = halfWidth(text).trimmed().toDouble(&ok);
        if (!ok) {
            problem(sheet.name, row + 1, column, QStringLiteral("应为数字：“%1”").arg(text.trimmed()));
            return std::nullopt;
        }
        return d;
    }

    void readSettings() {
        // Values start from the caller's settings, or from defaultSettings when there are none. 设置
        // then overrides single keys, while 题型设置, 模拟考试 and 大纲, when present, each replace their
        // whole list.
        const BankModel defaults = m_options.settings ? *m_options.settings : defaultSettings();
        BankModel& m = m_result.model;
        m.productTitle = defaults.productTitle.isEmpty() ? m_options.defaultTitle : defaults.productTitle;
        m.updateFolder = defaults.updateFolder;
        m.subjectTypes = defaults.subjectTypes;
        m.configs = defaults.configs;
        m.examSections = defaults.examSections;
        m.outline = defaults.outline;
        if (const SheetTable* s = sheetNamed(kSettingsSheet)) {
            // 设置 holds key and value in columns A and B from the first row on, with no heading
            // row. An empty 产品名称 or 升级目录 keeps the earlier value. An empty or invalid 最大编号 sets
            // lastId to 0, and an invalid one is also reported.
            for (int r = 0; r < s->rows.size(); ++r) {
                const QString key = headerKey(s->cell(r, 0));
                const QString value = s->cell(r, 1).trimmed();
                if (key == headerKey(QStringLiteral("产品名称")) && !value.isEmpty())
                    m.productTitle = value;
                else if (key == headerKey(QStringLiteral("升级目录")) && !value.isEmpty())
                    m.updateFolder = value;
                else if (key == headerKey(QStringLiteral("最大编号")))
                    m.lastId = integerCell(*s, r, 1, value, false).value_or(0);
            }
        }
        if (const SheetTable* s = sheetNamed(kTypeSheet)) {
            const NamedColumns cols(*s,
                                    {QStringLiteral("配置号"), QStringLiteral("题型编号"), QStringLiteral("题型名称")});
            // Cleared as soon as the sheet exists, so a 题型设置 with only headings leaves no types
            // and no configurations.
            m.subjectTypes.clear();
            m.configs.clear();
            QSet<std::int64_t> types;
            // Rows start below the heading row. A type number is listed once, with the title of
            // its first row. A missing or non-whole type number is reported and its row skipped.
            // The configuration is optional, so a row with an empty 配置号 only declares a type.
            for (int r = 1; r < s->rows.size(); ++r) {
                if (s->rows[r].isBlank()) continue;
                const auto type = integerCell(*s, r, cols.column(1), cols.cell(r, 1), true);
                const auto config = integerCell(*s, r, cols.column(0), cols.cell(r, 0), false);
                if (!type) continue;
                if (!types.contains(*type)) {
                    types.insert(*type);
                    m.subjectTypes.push_back({*type, cols.cell(r, 2).trimmed()});
                }
                if (config) m.configs.push_back({*config, *type});
            }
        }
        if (const SheetTable* s = sheetNamed(kExamSheet)) {
            const NamedColumns cols(*s,
                                    {QStringLiteral("配置号"), QStringLiteral("题型编号"), QStringLiteral("大题名称"),
                                     QStringLiteral("题量"), QStringLiteral("计分类型")});
            m.examSections.clear();
            for (int r = 1; r < s->rows.size(); ++r) {
                if (s->rows[r].isBlank()) continue;
                ExamSection e;
                // All four numbers are required. Each failing cell is reported before the row is
                // skipped.
                const auto a = integerCell(*s, r, cols.column(0), cols.cell(r, 0), true);
                const auto b = integerCell(*s, r, cols.column(1), cols.cell(r, 1), true);
                const auto c = integerCell(*s, r, cols.column(3), cols.cell(r, 3), true);
                const auto d = integerCell(*s, r, cols.column(4), cols.cell(r, 4), true);
                if (!a || !b || !c || !d) continue;
                m.examSections.push_back({*a, *b, cols.cell(r, 2).trimmed(), *c, *d});
            }
        }
        if (const SheetTable* s = sheetNamed(kOutlineSheet)) {
            const NamedColumns cols(*s, {QStringLiteral("编号"), QStringLiteral("上级编号"), QStringLiteral("科目"),
                                         QStringLiteral("标题"), QStringLiteral("正文")});
            m.outline.clear();
            for (int r = 1; r < s->rows.size(); ++r) {
                if (s->rows[r].isBlank()) continue;
                // Outline numbers may be fractional, because numberCell accepts any number. The
                // body passes through safeQuestionHtml, like question text.
                const auto id = numberCell(*s, r, cols.column(0), cols.cell(r, 0));
                const auto parent = numberCell(*s, r, cols.column(1), cols.cell(r, 1));
                const auto subject = numberCell(*s, r, cols.column(2), cols.cell(r, 2));
                if (!id || !parent || !subject) continue;
                m.outline.push_back(
                    {*id, *parent, *subject, cols.cell(r, 3).trimmed(), pages::safeQuestionHtml(cols.cell(r, 4))});
            }
        }
        // The configuration a 题型 text names: a section heading written out, else the first heading of that kind.
        for (const auto& [config, type] : m.configs) {
            // When several types share an id, the last one's title is used.
            QString title;
            for (const auto& [id, t] : m.subjectTypes)
                if (id == type) title = t;
            // Titles are keyed by headerKey, so notes in parentheses are cut. With the defaults,
            // configuration 8's title 'A2型题（病例摘要型最佳选择题）' is keyed 'A2型题'. The first configuration
            // of a title keeps the key.
            if (!m_configByTitle.contains(headerKey(title))) m_configByTitle.insert(headerKey(title), config);
            // Configurations of each kind are listed in m.configs order. With the defaults, Single
            // has configuration 1 ('A1型题') then 8 ('A2型题'), and the first is the fallback for a
            // plain 单选题 cell.
            if (const auto k = classifyKind(title)) m_configsOfKind[*k].push_back({config, headerKey(title)});
        }
        if (m.productTitle.isEmpty()) m.productTitle = m_options.defaultTitle;
    }

    void readChapterSheet() {
        const SheetTable* s = sheetNamed(kChapterSheet);
        if (!s) return;
        // Once a 章节 sheet exists the tree comes from it alone, even if it lists no chapters:
        // chapterOf makes no nodes, and buildChapters keeps the kinds given here.
        m_explicitTree = true;
        const NamedColumns cols(*s, {QStringLiteral("章节编号"), QStringLiteral("上级编号"), QStringLiteral("章节题型"),
                                     QStringLiteral("排序"), QStringLiteral("科目"), QStringLiteral("章节名称")});
        QHash<std::int64_t, QString> pathOf;
        for (int r = 1; r < s->rows.size(); ++r) {
            if (s->rows[r].isBlank()) continue;
            // Every failing cell is reported before the row is skipped, so one row can add several
            // problems.
            const auto id = integerCell(*s, r, cols.column(0), cols.cell(r, 0), true);
            const auto parent = integerCell(*s, r, cols.column(1), cols.cell(r, 1), true);
            const auto order = integerCell(*s, r, cols.column(3), cols.cell(r, 3), true);
            const auto subject = integerCell(*s, r, cols.column(4), cols.cell(r, 4), true);
            std::optional<int> kind;
            const bool kindOk = parseChapterKind(cols.cell(r, 2), kind);
            if (!kindOk)
                problem(s->name, r + 1, cols.column(2), QStringLiteral("无法识别的章节题型“%1”").arg(cols.cell(r, 2)));
            const QString title = cols.cell(r, 5).trimmed();
            if (title.isEmpty()) problem(s->name, r + 1, cols.column(5), QStringLiteral("章节名称为空"));
            if (!id || !parent || !order || !subject || !kindOk || title.isEmpty()) continue;
            // The first row with a chapter number wins; later rows with that number are reported
            // and skipped.
            if (pathOf.contains(*id)) {
                problem(s->name, r + 1, cols.column(0), QStringLiteral("章节编号 %1 重复").arg(*id));
                continue;
            }
            TreeNode node;
            node.treeId = *id;
            node.parentId = *parent;
            node.kind = kind;
            node.orderNumber = *order;
            node.subjectId = *subject;
            node.title = title;
            node.line = r + 1;
            // A path is the parent's path plus the title, so a parent must appear on an earlier
            // row. An unknown or later parent gives an empty prefix, and ' > 内科' normalises to the
            // root path '内科'. The 章节路径 column that exportWorkbook writes is not read; paths come
            // from parent numbers.
            const QString path = normalisePath((pathOf.value(*parent) + QStringLiteral(" > ") + title));
            pathOf.insert(*id, path);
            // Two chapters with the same path map it to the later one.
            m_chapterOfPath.insert(path, static_cast<int>(m_result.model.tree.size()));
            m_result.model.tree.push_back(node);
        }
    }

    // The chapter a row's path names; without a chapter sheet, its nodes are made on first use.
    int chapterOf(const QString& cell) {
        QString path = normalisePath(cell);
        if (path.isEmpty()) path = kDefaultChapter;
        if (const auto it = m_chapterOfPath.constFind(path); it != m_chapterOfPath.constEnd()) return *it;
        if (m_explicitTree) return -1;
        // Each prefix of the path is looked up or made in turn, so 'A > B' reuses an existing 'A'
        // and adds only 'B'.
        const QStringList parts = path.split(QStringLiteral(" > "));
        int parent = -1;
        QString prefix;
        for (const QString& part : parts) {
            prefix = prefix.isEmpty() ? part : prefix + QStringLiteral(" > ") + part;
            if (const auto it = m_chapterOfPath.constFind(prefix); it != m_chapterOfPath.constEnd()) {
                parent = *it;
                continue;
            }
            auto& tree = m_result.model.tree;
            TreeNode node;
            // New nodes are numbered by count from 1 and ordered after their existing siblings. A
            // root opens a subject numbered after the existing roots, and a child takes its
            // parent's subject. Example: '内科 > 心血管' on an empty tree makes 内科 (id 1, parent -1,
            // order 1, subject 1) and 心血管 (id 2, parent 1, order 1, subject 1). A later '外科' gets
            // id 3, order 2 and subject 2.
            node.treeId = static_cast<std::int64_t>(tree.size()) + 1;
            node.parentId = parent < 0 ? -1 : tree[parent].treeId;
            node.title = part;
            std::int64_t siblings = 0, roots = 0;
            for (const TreeNode& n : tree) {
                if (n.parentId == node.parentId) ++siblings;
                if (n.parentId == -1) ++roots;
            }
            node.orderNumber = siblings + 1;
            node.subjectId = parent < 0 ? roots + 1 : tree[parent].subjectId;
            parent = static_cast<int>(tree.size());
            m_chapterOfPath.insert(prefix, parent);
            tree.push_back(node);
        }
        // The index of the deepest node, which is the row's chapter.
        return parent;
    }

    // Reads a question-sheet cell by field. A field without a heading reads empty, so a missing
    // column behaves as a column of empty cells.
    QString cell(const SheetTable& sheet, int row, int field) const {
        const int c = m_headers.column[field];
        return c < 0 ? QString() : sheet.cell(row, c);
    }

    void readRows(const SheetTable& sheet) {
        m_sheet = sheet.name;
        m_headers = findHeaders(sheet);
        QHash<std::int64_t, int> idRows;
        // Rows start below the heading row. Blank rows are neither read nor counted in
        // questionRows.
        for (int r = m_headers.row + 1; r < sheet.rows.size(); ++r) {
            if (sheet.rows[r].isBlank()) continue;
            Row row;
            row.row = r + 1;
            readRow(sheet, r, row);
            bool badId = false;
            // Each parsePositive call resets badId, so every check sees only its own cell.
            row.id = parsePositive(cell(sheet, r, FId), &badId);
            if (badId) rowProblem(row, FId, QStringLiteral("编号应为正整数：“%1”").arg(cell(sheet, r, FId).trimmed()));
            if (row.id) {
                // idRows holds 1-based rows, so a value above 0 means the id was already seen. The
                // later row is reported and the first keeps the id.
                if (const int other = idRows.value(*row.id); other > 0)
                    rowProblem(row, FId, QStringLiteral("编号 %1 与第 %2 行重复").arg(*row.id).arg(other));
                else
                    idRows.insert(*row.id, row.row);
            }
            const auto letters = parsePositive(cell(sheet, r, FLetters), &badId);
            // 备选答案数 must be 1 to 12 when given. An empty cell leaves letters at 0, so the count
            // then comes from the options or the stem text.
            if (badId || letters.value_or(0) > kOptionColumns)
                rowProblem(row, FLetters,
                           QStringLiteral("备选答案数应为 1 到 12：“%1”").arg(cell(sheet, r, FLetters).trimmed()));
            else
                row.letters = static_cast<int>(letters.value_or(0));
            row.stemId = parsePositive(cell(sheet, r, FStemId), &badId);
            if (badId)
                rowProblem(row, FStemId,
                           QStringLiteral("共用题干编号应为正整数：“%1”").arg(cell(sheet, r, FStemId).trimmed()));
            m_rows.push_back(row);
            ++m_result.questionRows;
        }
        // A stem's id may not be any question's id.
        for (Row& row : m_rows)
            if (row.stemId && idRows.contains(*row.stemId))
                rowProblem(row, FStemId,
                           QStringLiteral("共用题干编号 %1 已是第 %2 行题目的编号")
                               .arg(*row.stemId)
                               .arg(idRows.value(*row.stemId)));
    }

    void readRow(const SheetTable& sheet, int r, Row& row) {
        // Every text from the sheet is content: whatever it holds beyond formatting shows as text.
        row.text = pages::safeQuestionHtml(cell(sheet, r, FText));
        row.stem = pages::safeQuestionHtml(cell(sheet, r, FStem));
        row.stemExplain = pages::safeQuestionHtml(cell(sheet, r, FStemExplain));
        row.explain = pages::safeQuestionHtml(cell(sheet, r, FExplain));
        row.group = halfWidth(cell(sheet, r, FGroup)).trimmed();
        // When there is no 章节 sheet, chapterOf may add chapters to the tree here.
        row.chapter = chapterOf(cell(sheet, r, FChapter));
        if (row.chapter < 0)
            rowProblem(row, FChapter,
                       QStringLiteral("章节“%1”不在“章节”工作表中").arg(cell(sheet, r, FChapter).trimmed()));
        if (row.text.trimmed().isEmpty()) rowProblem(row, FText, QStringLiteral("题干为空"));

        // Options run up to the rightmost non-empty option cell. An empty cell before it is
        // reported and left out, and every option keeps the letter of its own column.
        int lastOption = -1;
        for (int i = 0; i < kOptionColumns; ++i)
            if (!cell(sheet, r, FOption + i).trimmed().isEmpty()) lastOption = i;
        for (int i = 0; i <= lastOption; ++i) {
            const QString text = pages::safeQuestionHtml(cell(sheet, r, FOption + i));
            if (text.trimmed().isEmpty()) {
                rowProblem(row, FOption + i, QStringLiteral("选项%1为空，而其后的选项有内容").arg(optionLetter(i)));
                continue;
            }
            row.options.push_back({optionLetter(i), text, false});
        }

        const QString answerCell = cell(sheet, r, FAnswer);
        const QString kindCell = cell(sheet, r, FKind).trimmed();
        // Example: 'a，c' becomes 'AC' after half-width, upper case and removing blanks, commas,
        // semicolons, '、', '/' and '|'. An empty answer also matches onlyLetters; choice kinds
        // report it below.
        QString letters = halfWidth(answerCell).toUpper();
        static const QRegularExpression separators(QStringLiteral("[\\s,;、，；/|]"));
        letters.remove(separators);
        static const QRegularExpression onlyLetters(QStringLiteral("^[A-L]*$"));
        const bool letterAnswer = onlyLetters.match(letters).hasMatch();

        std::optional<RowKind> kind = classifyKind(kindCell);
        // Applies when the 题型 column is empty or absent: no options means subjective, two or more
        // answer letters mean multiple, and anything else is single. Options A–D with answer 'A C'
        // infer Multiple. A non-empty text that names no kind is not inferred; it is reported
        // below.
        if (!kind && kindCell.isEmpty()) {
            // The common layout without a 题型 column: the answer tells.
            kind = row.options.isEmpty() ? RowKind::Subjective
                                         : (letterAnswer && letters.size() > 1 ? RowKind::Multiple : RowKind::Single);
        }
        if (!kind) {
            rowProblem(row, FKind, QStringLiteral("无法识别的题型“%1”").arg(kindCell));
            // Returns early because, without a kind, none of the kind-dependent checks below
            // apply.
            return;
        }
        row.kind = *kind;
        // A missing configuration is reported but the checks go on, so the same row can list more
        // problems.
        if (const auto config = configOf(kindCell, *kind))
            row.config = *config;
        else
            rowProblem(row, FKind, QStringLiteral("题库的题型设置中没有%1").arg(kindName(*kind)));

        if (groupedKind(*kind) && row.group.isEmpty())
            rowProblem(row, FGroup, QStringLiteral("%1应填写组号").arg(kindName(*kind)));
        if ((*kind == RowKind::Single || *kind == RowKind::Multiple) && !row.group.isEmpty())
            rowProblem(row, FGroup, QStringLiteral("%1不属于题组，组号应为空").arg(kindName(*kind)));

        // A subjective row needs no answer letters. Its answer cell is sanitised and put before
        // the explanation, so answer 'X' with explanation 'Y' gives 'X<br>Y'.
        if (*kind == RowKind::Subjective) {
            if (!row.options.isEmpty())
                rowProblem(row, FOption + static_cast<int>(row.options.size()) - 1, QStringLiteral("主观题不应有选项"));
            // A reference answer written in the answer column leads the explanation.
            if (!answerCell.trimmed().isEmpty()) {
                const QString answer = pages::safeQuestionHtml(answerCell);
                row.explain = row.explain.trimmed().isEmpty() ? answer : answer + QStringLiteral("<br>") + row.explain;
            }
            return;
        }
        if (letters.isEmpty()) {
            rowProblem(row, FAnswer, QStringLiteral("没有填写正确答案"));
            return;
        }
        if (!letterAnswer) {
            rowProblem(row, FAnswer, QStringLiteral("正确答案“%1”应为 A 到 L 的字母").arg(answerCell.trimmed()));
            return;
        }
        // Letters are deduplicated and sorted: 'CAC' gives 'AC'.
        QString unique;
        for (QChar ch : letters)
            if (!unique.contains(ch)) unique += ch;
        std::sort(unique.begin(), unique.end());
        row.answer = unique;
        // Only Multiple and Case may have several letters.
        if ((*kind == RowKind::Single || *kind == RowKind::SharedStem || *kind == RowKind::Matching) &&
            unique.size() > 1) {
            rowProblem(row, FAnswer, QStringLiteral("%1只能有一个正确答案，填写的是“%2”").arg(kindName(*kind), unique));
            return;
        }
        if (*kind == RowKind::Matching) return;  // checked against the group's shared options
        // The column reported is the first option column left empty: with only option A, that is
        // 选项B.
        if (row.options.size() < 2) {
            rowProblem(row, FOption + static_cast<int>(row.options.size()), QStringLiteral("选择题至少应有两个选项"));
            return;
        }
        for (QChar ch : unique) {
            // Each letter indexes the options by position. With options A to D, answer 'E' gives
            // 4, beyond the four options, and is reported.
            const int i = ch.unicode() - 'A';
            if (i >= row.options.size()) {
                rowProblem(row, FAnswer, QStringLiteral("正确答案 %1 没有对应的选项").arg(ch));
                return;
            }
            row.options[i].correct = true;
        }
    }

    std::optional<std::int64_t> configOf(const QString& kindCell, RowKind kind) const {
        // A 题型 text equal to a configuration title under headerKey picks that configuration, but
        // only when the text classifies as the row's kind. An empty or unclassified cell therefore
        // never matches a title by key alone.
        if (const auto it = m_configByTitle.constFind(headerKey(kindCell)); it != m_configByTitle.constEnd()) {
            if (classifyKind(kindCell) == kind) return *it;
        }
        const auto it = m_configsOfKind.find(kind);
        if (it == m_configsOfKind.end() || it->second.isEmpty()) return std::nullopt;
        // "A2" in the cell picks the heading that says A2.
        static const QRegularExpression code(QStringLiteral("[A-Z]\\d"));
        const auto m = code.match(headerKey(kindCell));
        if (m.hasMatch())
            for (const auto& [config, title] : it->second)
                if (title.contains(m.captured(0))) return config;
        // Otherwise the first configuration of the kind, in m.configs order.
        return it->second.first().first;
    }

    void buildChapters() {
        auto& tree = m_result.model.tree;
        // Rows are listed per chapter index in sheet order, which the group checks in buildChapter
        // rely on.
        QVector<QVector<Row*>> rowsOf(tree.size());
        for (Row& r : m_rows)
            if (r.chapter >= 0) rowsOf[r.chapter].push_back(&r);
        for (int c = 0; c < tree.size(); ++c) {
            TreeNode& node = tree[c];
            // Without a 章节 sheet a chapter's kind comes from its good rows. A chapter with none,
            // such as a parent made only by a path, keeps no kind.
            if (!m_explicitTree) {
                QSet<RowKind> kinds;
                for (const Row* r : rowsOf[c])
                    if (!r->bad) kinds.insert(r->kind);
                if (!kinds.isEmpty()) node.kind = inferChapterKind(kinds);
            }
            buildChapter(node, rowsOf[c]);
        }
    }

    void buildChapter(TreeNode& node, const QVector<Row*>& rows) {
        // Rows are taken in sheet order. openGroup and openFirst name the group that the last
        // accepted grouped row opened, and a standalone row closes it. A row of the same group
        // right after it joins that group's stem, which is the chapter's last item.
        const int kind = node.kind.value_or(0);
        QString openGroup;
        const Row* openFirst = nullptr;
        QVector<Option> openOptions;
        QHash<QString, int> groupsSeen;  // group → first row
        for (Row* r : rows) {
            if (r->bad) continue;
            if (!kindFitsChapter(kind, r->kind)) {
                rowProblem(*r, FKind,
                           kind == 0 || !chapterKindNames().count(kind)
                               ? QStringLiteral("章节“%1”不收题目").arg(node.title)
                               : QStringLiteral("章节“%1”是%2章节，不能收%3")
                                     .arg(node.title, chapterKindText(kind), kindName(r->kind)));
                continue;
            }
            // In a mixed chapter a standalone item gets form 1 or 2, which rowKindOf reads back as
            // Single or Multiple, so a subjective question there must sit in a group.
            if (kind == 4 && r->kind == RowKind::Subjective && r->group.isEmpty()) {
                rowProblem(*r, FGroup, QStringLiteral("综合练习章节中的主观题应填写组号"));
                continue;
            }
            if (r->group.isEmpty()) {
                openGroup.clear();
                openFirst = nullptr;
                Item q = itemOf(*r);
                // Forms 1 and 2 are what rowKindOf reads back as Single and Multiple in a kind-4
                // chapter.
                if (kind == 4) q.form = r->kind == RowKind::Multiple ? 2 : 1;
                q.options = r->options;
                node.items.push_back(q);
                continue;
            }
            // Members are checked against the group's first row: the same kind, and a stem, stem
            // id or matching options that are either blank or equal to the first row's.
            if (openFirst && r->group == openGroup) {
                Item& stem = node.items.back();
                if (r->kind != openFirst->kind) {
                    rowProblem(*r, FKind,
                               QStringLiteral("同一组题的题型应相同（本组第 %1 行是%2）")
                                   .arg(openFirst->row)
                                   .arg(kindName(openFirst->kind)));
                    continue;
                }
                // A member may leave the shared stem blank. Only a different non-blank stem,
                // against a non-blank first stem, is refused.
                if (!r->stem.trimmed().isEmpty() && r->stem != openFirst->stem &&
                    !openFirst->stem.trimmed().isEmpty()) {
                    rowProblem(*r, FStem,
                               QStringLiteral("同一组题的共用题干应相同（与本组第 %1 行不同）").arg(openFirst->row));
                    continue;
                }
                if (r->stemId && r->stemId != openFirst->stemId) {
                    rowProblem(
                        *r, FStemId,
                        QStringLiteral("同一组题的共用题干编号应相同（与本组第 %1 行不同）").arg(openFirst->row));
                    continue;
                }
                // Compared by text at each position; letters and correct flags are not compared.
                if (r->kind == RowKind::Matching && !r->options.isEmpty() && !sameOptions(r->options, openOptions)) {
                    rowProblem(
                        *r, FOption,
                        QStringLiteral("同一组配伍题的备选答案应相同（与本组第 %1 行不同）").arg(openFirst->row));
                    continue;
                }
                // A member refused by addSub is left out, but the group stays open for the
                // following rows.
                if (!addSub(stem, *r)) continue;
                continue;
            }
            // A group number already used by an earlier, now closed group is refused, so each
            // group's rows must be contiguous. groupsSeen holds 1-based rows, so 0 means unseen.
            if (const int first = groupsSeen.value(r->group); first > 0) {
                rowProblem(*r, FGroup,
                           QStringLiteral("组号 %1 的题目应连续排列（第 %2 行已开始这一组）").arg(r->group).arg(first));
                continue;
            }
            Item stem;
            stem.isStem = true;
            stem.configId = r->config;
            stem.text = r->stem;
            stem.explain = r->stemExplain;
            stem.id = r->stemId;
            stem.line = r->row;
            stem.file = m_sheet;
            // stemForm gives a form only for kinds 3 and 4.
            stem.form = stemForm(kind, r->kind);
            if (r->kind == RowKind::Matching) {
                // A matching group whose stem cell is blank takes its shared options from the
                // first row's option cells, written as 'A. …<br>B. …'.
                if (stem.text.trimmed().isEmpty()) {
                    if (r->options.isEmpty()) {
                        rowProblem(*r, FOption, QStringLiteral("配伍题应在选项列或共用题干中写出备选答案"));
                        continue;
                    }
                    stem.text = matchingStemText(r->options);
                }
                // Letter count: an explicit 备选答案数 first; then, with no option cells, the highest
                // 'X.' in the stem text; else the number of options. Example: stem
                // 'A.肝<br>B.肾<br>C.脾' with no option cells gives 3.
                stem.letters = r->letters > 0         ? r->letters
                               : r->options.isEmpty() ? lettersInStemText(stem.text)
                                                      : static_cast<int>(r->options.size());
                if (stem.letters == 0) {
                    rowProblem(*r, FStem, QStringLiteral("配伍题的共用题干中找不到以“A.”起头的备选答案"));
                    continue;
                }
            } else if (stem.text.trimmed().isEmpty() && r->kind != RowKind::Subjective) {
                rowProblem(*r, FStem, QStringLiteral("%1的共用题干为空").arg(kindName(r->kind)));
                continue;
            }
            node.items.push_back(stem);
            // The stem is kept only together with its first member. If addSub refuses that row,
            // the stem is removed and the group is neither opened nor recorded, so the next row of
            // that group starts it again.
            if (!addSub(node.items.back(), *r)) {
                node.items.pop_back();
                continue;
            }
            openGroup = r->group;
            openFirst = r;
            openOptions = r->options;
            groupsSeen.insert(r->group, r->row);
        }
    }

    // Sizes and texts must match; letters and correct flags are ignored.
    static bool sameOptions(const QVector<Option>& a, const QVector<Option>& b) {
        if (a.size() != b.size()) return false;
        for (int i = 0; i < a.size(); ++i)
            if (a[i].text != b[i].text) return false;
        return true;
    }

    // The fields a standalone question and a group member share; the caller sets options, answer
    // and form.
    Item itemOf(const Row& r) const {
        Item item;
        item.configId = r.config;
        item.text = r.text;
        item.explain = r.explain;
        item.id = r.id;
        item.line = r.row;
        item.file = m_sheet;
        return item;
    }

    bool addSub(Item& stem, Row& r) {
        Item sub = itemOf(r);
        if (r.kind == RowKind::Matching) {
            // readRow leaves a matching row good only with exactly one answer letter, so at(0)
            // exists. Example: with letters 5 (A–E), answer 'F' gives 5, which is not below 5, and
            // the problem names the range A to E.
            const int i = r.answer.at(0).unicode() - 'A';
            if (i >= stem.letters) {
                rowProblem(r, FAnswer,
                           QStringLiteral("正确答案 %1 不在本组的备选答案 A 到 %2 之内")
                               .arg(r.answer, optionLetter(stem.letters - 1)));
                return false;
            }
            sub.answer = r.answer;
        } else {
            // Non-matching members keep their own options, whose correct flags readRow set.
            sub.options = r.options;
        }
        stem.subs.push_back(sub);
        return true;
    }

    // A reference: the workbook must outlive the Importer.
    const Workbook& m_book;
    SheetImportOptions m_options;
    SheetImport m_result;
    // Name of the question sheet, used for every row problem and as each item's file.
    QString m_sheet;
    HeaderMap m_headers;
    // buildChapters holds pointers into these rows, so every row must be added before it runs.
    QVector<Row> m_rows;
    bool m_explicitTree = false;
    // Maps a normalised path to its index in model.tree; filled by readChapterSheet or by
    // chapterOf.
    QHash<QString, int> m_chapterOfPath;
    // Built in readSettings: the headerKey of a type title maps to the first configuration with
    // that title. m_configsOfKind holds, per classified kind, the (configuration, title key) pairs
    // in m.configs order.
    QHash<QString, std::int64_t> m_configByTitle;
    std::map<RowKind, QVector<QPair<std::int64_t, QString>>> m_configsOfKind;
};

// Walks parent ids up from the node and stops when no node has the parent id, or at an id met
// before, so a cycle ends the path instead of looping. Example: 高血压 under 心血管 under 内科 gives '内科 >
// 心血管 > 高血压'.
QString pathOf(const BankModel& model, const TreeNode& node) {
    QHash<std::int64_t, const TreeNode*> byId;
    for (const TreeNode& n : model.tree) byId.insert(n.treeId, &n);
    QStringList parts{node.title};
    QSet<std::int64_t> seen{node.treeId};
    for (const TreeNode* p = byId.value(node.parentId); p && !seen.contains(p->treeId); p = byId.value(p->parentId)) {
        seen.insert(p->treeId);
        parts.prepend(p->title);
    }
    return normalisePath(parts.join(QStringLiteral(" > ")));
}

}  // namespace

// row is shown as stored (1-based). Column letters appear only for a known column, e.g. column 2
// shows as C.
QString SheetProblem::text() const {
    QString where = QStringLiteral("工作表“%1” 第 %2 行").arg(sheet).arg(row);
    if (column >= 0) where += QStringLiteral(" %1 列").arg(columnName(column));
    return where + QStringLiteral("：") + reason;
}

// The settings used when the caller gives none. configs pairs a configuration number with a type
// number, e.g. configuration 8 with type 4, the A2 title.
BankModel defaultSettings() {
    BankModel m;
    m.updateFolder = QStringLiteral("zgys");
    m.subjectTypes = {
        {1, QStringLiteral("A1型题（单句型最佳选择题）")},  {2, QStringLiteral("X型题（多项选择题）")},
        {3, QStringLiteral("A3/A4型题（共用题干单选题）")}, {4, QStringLiteral("A2型题（病例摘要型最佳选择题）")},
        {5, QStringLiteral("B型题（标准配伍题）")},         {6, QStringLiteral("主观题（简答题）")},
        {7, QStringLiteral("案例分析题（不定项选择题）")}};
    m.configs = {{1, 1}, {2, 2}, {3, 3}, {4, 7}, {5, 5}, {6, 6}, {8, 4}};
    m.examSections = {{1, 1, QStringLiteral("单选题"), 20, 1},
                      {2, 2, QStringLiteral("多选题"), 10, 2},
                      {3, 3, QStringLiteral("共用题干单选题"), 24, 99},
                      {4, 7, QStringLiteral("案例分析题"), 36, 88}};
    return m;
}

// A sheet named exactly 题目 with a heading row is preferred. Otherwise the first other sheet with
// one is taken, skipping the five settings sheets by name; names are compared untrimmed here. A
// default QuestionSheet is returned when no sheet qualifies.
QuestionSheet findQuestionSheet(const Workbook& book) {
    auto found = [&book](int i) { return QuestionSheet{i, findHeaders(book[i]).row}; };
    for (int i = 0; i < book.size(); ++i)
        if (book[i].name == kQuestionSheet && findHeaders(book[i]).row >= 0) return found(i);
    for (int i = 0; i < book.size(); ++i) {
        const QString& name = book[i].name;
        if (name == kChapterSheet || name == kSettingsSheet || name == kTypeSheet || name == kExamSheet ||
            name == kOutlineSheet)
            continue;
        if (findHeaders(book[i]).row >= 0) return found(i);
    }
    return {};
}

SheetImport importWorkbook(const Workbook& book, const SheetImportOptions& options) {
    return Importer(book, options).run();
}

// Widths follow Field order: eight leading fields, twelve option columns, then 正确答案, 解析, 分值, 难度
// and 备选答案数, 25 in all. Numeric columns are Field indexes for the question sheet and plain 0-based
// columns for the other sheets.
QVector<SheetLayout> templateLayouts() {
    QVector<double> widths{8, 28, 16, 6, 10, 30, 20, 40};
    for (int i = 0; i < kOptionColumns; ++i) widths << 16;
    widths << 8 << 40 << 6 << 6 << 10;
    return {{kQuestionSheet, {FId, FGroup, FStemId, FLetters}, widths},
            {kChapterSheet, {0, 1, 3, 4}, {10, 10, 10, 6, 6, 30, 50}},
            {kSettingsSheet, {}, {12, 30}},
            {kTypeSheet, {0, 1}, {8, 8, 36}},
            {kExamSheet, {0, 1, 3, 4}, {8, 8, 20, 6, 8}},
            {kOutlineSheet, {0, 1, 2}, {8, 8, 6, 30, 60}}};
}

Workbook exportWorkbook(const BankModel& model) {
    // The question sheet starts with its heading row, so findHeaders finds it in row 1.
    SheetTable questions{kQuestionSheet, {templateHeaders()}};
    // The first type title found for each configuration.
    QHash<std::int64_t, QString> titleOfConfig;
    for (const auto& [config, type] : model.configs)
        for (const auto& [id, title] : model.subjectTypes)
            if (id == type && !titleOfConfig.contains(config)) titleOfConfig.insert(config, title);
    // A configuration's own title is written only when it classifies as the row's kind, so the
    // importer's configOf finds that configuration by title. Otherwise the generic kind name is
    // written and the importer picks a configuration by kind.
    auto kindText = [&](std::int64_t config, RowKind kind) {
        const QString title = titleOfConfig.value(config);
        return classifyKind(title) == kind ? title : kindName(kind);
    };
    // Puts each option's text in the column of its letter and collects the correct letters in
    // option order. A letter that is not a single A–L throws SourceError, which ends the export.
    auto optionCells = [](QStringList& row, const QVector<Option>& options, const Item& item) {
        QString answer;
        for (const Option& o : options) {
            const int i = o.letter.isEmpty() ? -1 : o.letter.at(0).unicode() - 'A';
            if (o.letter.size() != 1 || i < 0 || i >= kOptionColumns)
                throw SourceError(
                    QStringLiteral("LEVEL_ID %1：选项“%2”超出模板的 A 到 L 列").arg(item.id.value_or(0)).arg(o.letter));
            row[FOption + i] = o.text;
            if (o.correct) answer += o.letter;
        }
        return answer;
    };
    // Starts from the stored lastId and rises to the largest id written, so 最大编号 is never below
    // any exported id.
    std::int64_t highest = model.lastId;
    QStringList blank;
    // A row of FieldCount empty cells. Every exported row starts from it, so fields index columns
    // directly.
    for (int i = 0; i < FieldCount; ++i) blank << QString();
    for (const TreeNode& node : model.tree) {
        const QString path = pathOf(model, node);
        const int kind = node.kind.value_or(0);
        // Groups are numbered per chapter from 1. The importer tracks groups within one chapter at
        // a time, so numbers may repeat across chapters.
        int group = 0;
        for (const Item& item : node.items) {
            const std::optional<RowKind> rowKind = rowKindOf(kind, item);
            // Items whose kind cannot be derived from the chapter kind and form are not exported.
            if (!rowKind) continue;
            // Standalone questions leave 组号 and the stem columns empty.
            if (!item.isStem) {
                QStringList row = blank;
                row[FId] = QString::number(item.id.value_or(0));
                row[FChapter] = path;
                row[FKind] = kindText(item.configId, *rowKind);
                row[FText] = item.text;
                row[FAnswer] = optionCells(row, item.options, item);
                row[FExplain] = item.explain;
                questions.rows.push_back(row);
                highest = std::max(highest, item.id.value_or(0));
                continue;
            }
            ++group;
            highest = std::max(highest, item.id.value_or(0));
            std::optional<QVector<Option>> shared;
            // A matching stem whose text round-trips as options, with as many options as letters,
            // is written as option cells with the stem cell blank; the importer rebuilds the same
            // text and letter count from them. Any other stem text is written as it is, with its
            // letter count in 备选答案数.
            if (*rowKind == RowKind::Matching) {
                shared = optionsOfMatchingStem(item.text);
                if (shared && shared->size() != item.letters) shared.reset();
            }
            for (const Item& sub : item.subs) {
                QStringList row = blank;
                row[FId] = QString::number(sub.id.value_or(0));
                row[FChapter] = path;
                row[FKind] = kindText(item.configId, *rowKind);
                row[FGroup] = QString::number(group);
                row[FStemId] = QString::number(item.id.value_or(0));
                row[FStem] = shared ? QString() : item.text;
                row[FStemExplain] = item.explain;
                row[FText] = sub.text;
                if (*rowKind == RowKind::Matching) {
                    if (shared)
                        optionCells(row, *shared, sub);
                    else
                        row[FLetters] = QString::number(item.letters);
                    row[FAnswer] = sub.answer;
                } else {
                    row[FAnswer] = optionCells(row, sub.options, sub);
                }
                row[FExplain] = sub.explain;
                questions.rows.push_back(row);
                highest = std::max(highest, sub.id.value_or(0));
            }
        }
    }

    // 章节题型 is written as a name where one exists, and parseChapterKind reads that name back as the
    // same number. A chapter without a kind gets an empty cell.
    SheetTable chapters{
        kChapterSheet,
        {{QStringLiteral("章节编号"), QStringLiteral("上级编号"), QStringLiteral("章节题型"), QStringLiteral("排序"),
          QStringLiteral("科目"), QStringLiteral("章节名称"), QStringLiteral("章节路径")}}};
    for (const TreeNode& n : model.tree)
        chapters.rows.push_back({QString::number(n.treeId), QString::number(n.parentId), chapterKindText(n.kind),
                                 QString::number(n.orderNumber), QString::number(n.subjectId), n.title,
                                 pathOf(model, n)});

    // Key and value rows with no heading row, as readSettings reads them.
    SheetTable settings{kSettingsSheet,
                        {{QStringLiteral("产品名称"), model.productTitle},
                         {QStringLiteral("升级目录"), model.updateFolder},
                         {QStringLiteral("最大编号"), QString::number(highest)}}};

    SheetTable types{kTypeSheet, {{QStringLiteral("配置号"), QStringLiteral("题型编号"), QStringLiteral("题型名称")}}};
    // One row per configuration of each type. A type with no configuration still gets a row with
    // an empty 配置号, which readSettings accepts as a type alone.
    for (const auto& [id, title] : model.subjectTypes) {
        bool any = false;
        for (const auto& [config, type] : model.configs)
            if (type == id) {
                types.rows.push_back({QString::number(config), QString::number(id), title});
                any = true;
            }
        if (!any) types.rows.push_back({QString(), QString::number(id), title});
    }

    SheetTable exam{kExamSheet,
                    {{QStringLiteral("配置号"), QStringLiteral("题型编号"), QStringLiteral("大题名称"),
                      QStringLiteral("题量"), QStringLiteral("计分类型")}}};
    for (const ExamSection& s : model.examSections)
        exam.rows.push_back({QString::number(s.configId), QString::number(s.subjectTypeId), s.title,
                             QString::number(s.problemNo), QString::number(s.realTypeId)});

    SheetTable outline{kOutlineSheet,
                       {{QStringLiteral("编号"), QStringLiteral("上级编号"), QStringLiteral("科目"),
                         QStringLiteral("标题"), QStringLiteral("正文")}}};
    // Outline numbers are doubles. 'g' with 15 digits prints whole numbers below 10^15 in full,
    // instead of the default six significant digits.
    for (const OutlineNode& o : model.outline)
        outline.rows.push_back({QString::number(o.id, 'g', 15), QString::number(o.parentId, 'g', 15),
                                QString::number(o.subjectId, 'g', 15), o.title, o.text});

    Workbook book{questions, chapters, settings, types, exam, outline};
    // What is written must read back: a bank the template cannot hold is refused where it goes beyond.
    checkSheetLimits(book);
    return book;
}

}  // namespace examora::sheets
