/*
 * Turns the line-based text source into a BankModel and writes ids back into that source. Parser
 * walks the lines: '@' lines are directives that append to the model and choose which outline node
 * or item the following body lines extend, and the other lines add text, options, explanation or
 * answer to it. readSource parses every file into one model; each file gets a fresh Parser, so
 * only the model carries over between files. assignItemIds keeps the ids already written and
 * numbers the rest above them. numberSource parses the files, numbers a copy, and edits in place
 * only the directive lines that lacked an id, plus @lastid.
 */
#include "BankSource.h"

#include "store/OwnTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace examora::banktool {

namespace {

// At most one of m_outline and m_item is set, and it says where body lines go; every directive
// clears both first. The chapter is held as an index because m_model.tree grows as nodes are
// added.
class Parser {
public:
    Parser(BankModel& model, const QString& fileName) : m_model(model), m_file(fileName) {}

    // Lines are numbered from 1 so that messages and numberSource's rewrite refer to the same
    // lines. A trailing CR is dropped so that CRLF files parse the same way. Blank lines and lines
    // with '#' in the first column are skipped everywhere, including inside item text.
    void run(const QString& text) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            m_line = i + 1;
            QString line = lines[i];
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            if (m_line == 1 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            if (line.startsWith(QLatin1Char('@')))
                directive(line);
            else
                body(line);
        }
    }

private:
    [[noreturn]] void fail(const QString& what) const {
        throw SourceError(QStringLiteral("%1:%2: %3").arg(m_file).arg(m_line).arg(what));
    }

    // The field count must match exactly, so a title containing '|' is rejected rather than split.
    QStringList fields(const QString& rest, int count) const {
        QStringList f = rest.split(QLatin1Char('|'));
        for (QString& s : f) s = s.trimmed();
        if (f.size() != count) fail(QStringLiteral("应有 %1 个以“|”分隔的字段，实有 %2 个").arg(count).arg(f.size()));
        return f;
    }

    // An empty or non-numeric string fails with the file and line.
    std::int64_t integer(const QString& s, const char* what) const {
        bool ok = false;
        const std::int64_t v = s.toLongLong(&ok);
        if (!ok) fail(QStringLiteral("%1 不是整数：“%2”").arg(QString::fromUtf8(what), s));
        return v;
    }

    double number(const QString& s, const char* what) const {
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok) fail(QStringLiteral("%1 不是数字：“%2”").arg(QString::fromUtf8(what), s));
        return v;
    }

    // key=value arguments of @q, @stem and @sub.
    QMap<QString, std::int64_t> arguments(const QString& rest) const {
        // Tokens are split on spaces and the key is the text before the first '='. An eq of 0
        // rejects "=5", and -1 rejects a bare word. A repeated key keeps its last value, since
        // QMap::insert replaces.
        QMap<QString, std::int64_t> args;
        const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& p : parts) {
            const int eq = p.indexOf(QLatin1Char('='));
            if (eq <= 0) fail(QStringLiteral("参数应写作 名称=数值：“%1”").arg(p));
            const QString key = p.left(eq);
            if (key != QLatin1String("config") && key != QLatin1String("form") && key != QLatin1String("letters") &&
                key != QLatin1String("id"))
                fail(QStringLiteral("未知参数“%1”").arg(key));
            args.insert(key, integer(p.mid(eq + 1), "参数值"));
        }
        return args;
    }

    void directive(const QString& line) {
        const int space = line.indexOf(QLatin1Char(' '));
        // The name is the text between '@' and the first space; everything after it, trimmed, is
        // passed to the directive as `rest`.
        const QString name = space < 0 ? line.mid(1) : line.mid(1, space - 1);
        const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
        // Clearing both targets here means any body line that follows a settings directive such as
        // @config fails as belonging to nothing.
        m_outline = nullptr;
        m_item = nullptr;
        if (name == QLatin1String("kemu")) {
            const QStringList f = fields(rest, 2);
            m_model.productTitle = f[0];
            m_model.updateFolder = f[1];
        } else if (name == QLatin1String("subjecttype")) {
            const QStringList f = fields(rest, 2);
            m_model.subjectTypes.push_back({integer(f[0], "SUBJECT_TYPE_ID"), f[1]});
        } else if (name == QLatin1String("config")) {
            const QStringList f = fields(rest, 2);
            m_model.configs.push_back({integer(f[0], "CONFIG_ID"), integer(f[1], "SUBJECT_TYPE_ID")});
        } else if (name == QLatin1String("examsection")) {
            const QStringList f = fields(rest, 5);
            m_model.examSections.push_back({integer(f[0], "CONFIG_ID"), integer(f[1], "SUBJECT_TYPE_ID"), f[2],
                                            integer(f[3], "PROBLEM_NO"), integer(f[4], "Real_Type_id")});
        } else if (name == QLatin1String("outline")) {
            const QStringList f = fields(rest, 4);
            // The limit counts UTF-16 code units, as QString::size does.
            if (f[3].size() > 100) fail(QStringLiteral("大纲标题超过 100 个字符"));
            m_model.outline.push_back({number(f[0], "OUTLINE_ID"), number(f[1], "上级 OUTLINE_ID"),
                                       number(f[2], "SUBJECT_ID"), f[3], QString()});
            // This pointer stays valid because the next directive clears it before anything else
            // is appended to the outline.
            m_outline = &m_model.outline.back();
        } else if (name == QLatin1String("node")) {
            const QStringList f = fields(rest, 6);
            TreeNode node;
            node.treeId = integer(f[0], "TREE_ID");
            node.parentId = integer(f[1], "上级 TREE_ID");
            if (!f[2].isEmpty()) node.kind = static_cast<int>(integer(f[2], "题型"));
            node.orderNumber = integer(f[3], "ORDERNUMBER");
            node.subjectId = integer(f[4], "SUBJECT_ID");
            node.title = f[5];
            node.line = m_line;
            m_model.tree.push_back(node);
            // Resetting the config makes the first item of every chapter state config= again.
            m_chapterIndex = m_model.tree.size() - 1;
            m_config.reset();
        } else if (name == QLatin1String("lastid")) {
            // A non-empty lastIdFile marks @lastid as already seen; because the model is shared, a
            // second @lastid in any file is refused.
            if (!m_model.lastIdFile.isEmpty()) fail(QStringLiteral("@lastid 只能写一次"));
            m_model.lastId = integer(rest, "@lastid");
            m_model.lastIdFile = m_file;
            m_model.lastIdLine = m_line;
        } else if (name == QLatin1String("q") || name == QLatin1String("stem")) {
            TreeNode* node = chapter();
            if (!node || !node->kind) fail(QStringLiteral("题目之前应有一个带题型的章节 @node"));
            Item item = newItem(rest);
            item.isStem = name == QLatin1String("stem");
            node->items.push_back(item);
            // As with m_outline, this pointer is dropped at the next directive, before the items
            // vector can grow again.
            m_item = &node->items.back();
        } else if (name == QLatin1String("sub")) {
            TreeNode* node = chapter();
            // @sub attaches only to the chapter's last item, and only when that item is a stem.
            if (!node || node->items.isEmpty() || !node->items.back().isStem)
                fail(QStringLiteral("@sub 之前应有一个 @stem"));
            Item& stem = node->items.back();
            Item sub = newItem(rest);
            // A sub-question without its own config= takes the stem's config, not the chapter's
            // running one. If a sub-question does name one, that value still becomes the running
            // config for the items after it.
            if (!rest.contains(QLatin1String("config="))) sub.configId = stem.configId;
            stem.subs.push_back(sub);
            m_item = &stem.subs.back();
        } else {
            fail(QStringLiteral("未知指令 @%1").arg(name));
        }
    }

    // Builds an item from the key=value arguments. An id, when given, must be positive. config= is
    // sticky within a chapter. form stays unset unless it is given, and letters defaults to 0.
    Item newItem(const QString& rest) {
        const auto args = arguments(rest);
        Item item;
        item.line = m_line;
        item.file = m_file;
        if (args.contains(QStringLiteral("id"))) {
            const std::int64_t id = args.value(QStringLiteral("id"));
            if (id <= 0) fail(QStringLiteral("id 应为正整数"));
            item.id = id;
        }
        if (args.contains(QStringLiteral("config"))) m_config = args.value(QStringLiteral("config"));
        if (!m_config) fail(QStringLiteral("本章第一题应写明 config="));
        item.configId = *m_config;
        if (args.contains(QStringLiteral("form"))) item.form = static_cast<int>(args.value(QStringLiteral("form")));
        item.letters = static_cast<int>(args.value(QStringLiteral("letters"), 0));
        return item;
    }

    static void append(QString& to, const QString& text) {
        if (!to.isEmpty()) to += QLatin1Char('\n');
        to += text;
    }

    void body(const QString& line) {
        if (m_outline) {
            append(m_outline->text, line);
            return;
        }
        if (!m_item) fail(QStringLiteral("这一行不属于任何题目或大纲节点"));
        // A line like "+ b  42" becomes option B with text "42", marked correct; "-" marks an
        // option wrong. Letters must strictly increase, so "A" followed by "A" fails. The option
        // test runs first, so a text line starting with "+ x" is always read as an option.
        static const QRegularExpression option(QStringLiteral("^([+-])\\s+([A-Za-z])(?:\\s+(.*))?$"));
        if (const auto m = option.match(line); m.hasMatch()) {
            const QString letter = m.captured(2).toUpper();
            if (!m_item->options.isEmpty() && m_item->options.back().letter >= letter)
                fail(QStringLiteral("选项字母应按 A、B、C… 的顺序"));
            m_item->options.push_back({letter, m.captured(3), m.captured(1) == QLatin1String("+")});
        } else if (line.startsWith(QLatin1Char('='))) {
            append(m_item->explain, line.mid(1).trimmed());
        } else if (line.startsWith(QLatin1Char('>'))) {
            // Only the last '>' line counts: the answer is replaced, not appended.
            m_item->answer = line.mid(1).trimmed().toUpper();
        } else {
            append(m_item->text, line);
        }
    }

    BankModel& m_model;
    QString m_file;
    int m_line = 0;
    qsizetype m_chapterIndex = -1;

    // Returns null until this file has its first @node, so an item at the top of a file fails even
    // if the previous file ended inside a chapter.
    TreeNode* chapter() { return m_chapterIndex < 0 ? nullptr : &m_model.tree[m_chapterIndex]; }
    Item* m_item = nullptr;
    OutlineNode* m_outline = nullptr;
    std::optional<std::int64_t> m_config;
};

}  // namespace

void parseSource(BankModel& model, const QString& text, const QString& fileName) { Parser(model, fileName).run(text); }

namespace {

// Only regular *.txt files directly in the folder are taken, sorted by name; a folder with none is
// an error rather than an empty bank.
QStringList sourceFiles(const QString& source) {
    QStringList files;
    const QFileInfo info(source);
    if (info.isDir()) {
        const QDir dir(source);
        for (const QString& f : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            files << dir.filePath(f);
        if (files.isEmpty()) throw SourceError(QStringLiteral("%1：没有 .txt 源文件").arg(source));
    } else if (info.isFile()) {
        files << source;
    } else {
        throw SourceError(QStringLiteral("%1：找不到题库源文件").arg(source));
    }
    return files;
}

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw SourceError(QStringLiteral("%1：%2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    QString text = QString::fromUtf8(bytes);
    // A replacement character in the decoded text that was not literally encoded in the bytes
    // means some bytes were not valid UTF-8.
    if (text.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD"))
        throw SourceError(QStringLiteral("%1：不是 UTF-8 文本").arg(path));
    return text;
}

// Visits each item followed by its sub-questions, in tree order; this is the order in which new
// ids are handed out.
template <typename F>
void forEachItem(BankModel& model, F&& f) {
    for (TreeNode& node : model.tree)
        for (Item& item : node.items) {
            f(item);
            for (Item& sub : item.subs) f(sub);
        }
}

}  // namespace

// The first pass collects the written ids, refusing a duplicate with both locations, and raises
// `highest` from lastId. The second pass numbers the rest upward. Example: with lastId 10, written
// ids 4 and 12, and two items lacking ids, those two get 13 and 14.
std::int64_t assignItemIds(BankModel& model) {
    QHash<std::int64_t, const Item*> taken;
    std::int64_t highest = model.lastId;
    forEachItem(model, [&](Item& item) {
        if (!item.id) return;
        if (const Item* other = taken.value(*item.id))
            throw SourceError(QStringLiteral("%1:%2: id=%3 已用于 %4:%5")
                                  .arg(item.file)
                                  .arg(item.line)
                                  .arg(*item.id)
                                  .arg(other->file)
                                  .arg(other->line));
        taken.insert(*item.id, &item);
        highest = std::max(highest, *item.id);
    });
    forEachItem(model, [&](Item& item) {
        if (!item.id) item.id = ++highest;
    });
    // Ids from kOwnIdFirst up belong to the chapters candidates import into their own bank.
    std::int64_t treeHigh = 0;
    for (const TreeNode& n : model.tree) treeHigh = std::max(treeHigh, n.treeId);
    // The check runs after numbering, so newly assigned ids are limited too.
    if (highest >= kOwnIdFirst || treeHigh >= kOwnIdFirst)
        throw SourceError(QStringLiteral("题目或章节编号达到 %1：这以上的编号留给考生自编的题目").arg(kOwnIdFirst));
    return highest;
}

bool everyItemHasId(const BankModel& model) {
    bool all = true;
    // forEachItem takes a non-const model; the const_cast is used only for this lambda, which
    // reads and does not change the model.
    forEachItem(const_cast<BankModel&>(model), [&](const Item& item) { all = all && item.id.has_value(); });
    return all;
}

void requireItemIds(const BankModel& model) {
    QStringList missing;
    int count = 0;
    forEachItem(const_cast<BankModel&>(model), [&](const Item& item) {
        if (item.id) return;
        // Every missing id is counted, but only the first twenty locations are listed.
        if (++count <= 20) missing << QStringLiteral("%1:%2").arg(item.file).arg(item.line);
    });
    if (count == 0) return;
    throw SourceError(QStringLiteral("%1 道题目没有 id=（%2%3）：先运行 examora-bank number 写入编号，再构建题库")
                          .arg(count)
                          .arg(missing.join(QStringLiteral("，")), count > 20 ? QStringLiteral("……") : QString()));
}

BankModel readSource(const QString& source) {
    BankModel model;
    for (const QString& path : sourceFiles(source)) parseSource(model, readText(path), QFileInfo(path).fileName());
    return model;
}

// The settings file is the first file whose parse changes the length of productTitle. A @kemu with
// an empty title leaves the length unchanged and so falls back to the first file.
int numberSource(const QString& source) {
    const QStringList files = sourceFiles(source);
    BankModel model;
    QHash<QString, QString> pathOf;
    QString settingsFile;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        const qsizetype before = model.productTitle.size();
        parseSource(model, readText(path), name);
        pathOf.insert(name, path);
        if (settingsFile.isEmpty() && model.productTitle.size() != before) settingsFile = name;
    }
    QHash<QString, QMap<int, std::int64_t>> toWrite;  // file → line → id
    // `model` keeps which items lacked ids, while `numbered` receives the ids. Entries are matched
    // by file name and directive line, and each directive occupies its own line, so a pair names
    // exactly one item.
    BankModel numbered = model;
    forEachItem(model, [&](Item& item) {
        if (!item.id) toWrite[item.file].insert(item.line, 0);
    });
    const std::int64_t highest = assignItemIds(numbered);
    forEachItem(numbered, [&](Item& item) {
        auto it = toWrite.find(item.file);
        if (it != toWrite.end() && it->contains(item.line)) it->insert(item.line, *item.id);
    });
    if (settingsFile.isEmpty()) settingsFile = QFileInfo(files.first()).fileName();
    const QString lastIdFile = model.lastIdFile.isEmpty() ? settingsFile : model.lastIdFile;
    int written = 0;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        const auto lines = toWrite.value(name);
        // Files with no id to add are left untouched, unless they are the one that receives
        // @lastid.
        if (lines.isEmpty() && name != lastIdFile) continue;
        QString text = readText(path);
        const bool crlf = text.contains(QLatin1String("\r\n"));
        QStringList rows = text.split(QLatin1Char('\n'));
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            // Rows come from the same '\n' split the Parser numbered from 1, so line L is row L-1.
            // Example: "@q config=3" becomes "@q config=3 id=57", and a trailing CR is kept.
            QString& row = rows[it.key() - 1];
            const bool cr = row.endsWith(QLatin1Char('\r'));
            if (cr) row.chop(1);
            row = row.trimmed() + QStringLiteral(" id=%1").arg(it.value()) + (cr ? QStringLiteral("\r") : QString());
            ++written;
        }
        if (name == lastIdFile) {
            const QString line = QStringLiteral("@lastid %1").arg(highest) + (crlf ? QStringLiteral("\r") : QString());
            // An existing @lastid line is replaced in place. Otherwise the new line goes before a
            // final empty row, so a file that ended with a newline still does.
            if (model.lastIdLine > 0)
                rows[model.lastIdLine - 1] = line;
            else
                rows.insert(rows.size() && rows.last().isEmpty() ? rows.size() - 1 : rows.size(), line);
        }
        // QSaveFile writes to a temporary file and replaces the source only on commit, so a failed
        // write leaves the old text in place.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(rows.join(QLatin1Char('\n')).toUtf8()) < 0 || !out.commit())
            throw SourceError(QStringLiteral("%1：%2").arg(path, out.errorString()));
    }
    // Counts the ids added; the @lastid line is not included.
    return written;
}

}  // namespace examora::banktool
