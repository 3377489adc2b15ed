/*
 * Rewrites question text in one left-to-right pass so that only a short list of formatting tags
 * survives. Each "<" is read by readTag the way a browser tokenizer would. An allowed tag that
 * startTagText can write is re-emitted with only its kept attributes, and any other "<" becomes
 * "&lt;" so the rest shows as text. A stack of opened element names lets a close tag shut every
 * element opened since, and whatever is still open is closed at the end. An ampersand keeps a
 * complete character reference and is otherwise escaped.
 */
#include "SafeHtml.h"

#include <QStringList>
#include <QVector>

#include <optional>

namespace examora::pages {

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isHtmlSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

// A tag as readTag found it. Attributes keep their order and any repeats, so startTagText can see
// a second src.
struct Tag {
    QString name;  // lower case
    bool end = false;
    QVector<QPair<QString, QString>> attributes;  // names lower case, values as written
    qsizetype next = 0;                           // the position after its ">"
};

// Reads a tag as the page engine's tokenizer would, from the "<" at `at`. Nothing when the text ends first: the
// engine would then take everything after it for the tag.
std::optional<Tag> readTag(const QString& s, qsizetype at) {
    Tag tag;
    qsizetype i = at + 1;
    if (i < s.size() && s[i] == QLatin1Char('/')) {
        tag.end = true;
        ++i;
    }
    // A "<" not followed by a letter (after an optional "/"), such as "<!--", "< b" or "<3", is
    // not a tag, so the caller escapes it.
    if (i >= s.size() || !isAsciiLetter(s[i])) return std::nullopt;
    while (i < s.size() && !isHtmlSpace(s[i]) && s[i] != QLatin1Char('/') && s[i] != QLatin1Char('>'))
        tag.name += s[i++].toLower();
    // Each pass reads one attribute. A "/" between attributes is skipped like a space, so "<br/>"
    // reads as br with no attributes.
    while (i < s.size()) {
        while (i < s.size() && (isHtmlSpace(s[i]) || s[i] == QLatin1Char('/'))) ++i;
        if (i >= s.size()) return std::nullopt;
        if (s[i] == QLatin1Char('>')) {
            tag.next = i + 1;
            return tag;
        }
        QString name;
        // An attribute name takes at least one character, "=" included, as the engine reads it.
        name += s[i++].toLower();
        while (i < s.size() && !isHtmlSpace(s[i]) && s[i] != QLatin1Char('/') && s[i] != QLatin1Char('>') &&
               s[i] != QLatin1Char('='))
            name += s[i++].toLower();
        while (i < s.size() && isHtmlSpace(s[i])) ++i;
        QString value;
        if (i < s.size() && s[i] == QLatin1Char('=')) {
            ++i;
            while (i < s.size() && isHtmlSpace(s[i])) ++i;
            if (i >= s.size()) return std::nullopt;
            // A quoted value runs to the next matching quote and may hold ">" or spaces: for '<b
            // title="a>b">' the tag ends at the last ">", not the first. Without a closing quote
            // the tag never ends.
            if (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\'')) {
                const QChar quote = s[i++];
                const qsizetype close = s.indexOf(quote, i);
                if (close < 0) return std::nullopt;
                value = s.mid(i, close - i);
                i = close + 1;
            } else {
                while (i < s.size() && !isHtmlSpace(s[i]) && s[i] != QLatin1Char('>')) value += s[i++];
            }
        }
        tag.attributes.push_back({name, value});
    }
    return std::nullopt;
}

// Void elements are written without going on the open stack, so they never get a close tag.
bool isVoid(const QString& name) { return name == QLatin1String("br") || name == QLatin1String("img"); }

bool isAllowed(const QString& name) {
    static const QStringList allowed{QStringLiteral("b"),     QStringLiteral("i"),     QStringLiteral("u"),
                                     QStringLiteral("sub"),   QStringLiteral("sup"),   QStringLiteral("br"),
                                     QStringLiteral("p"),     QStringLiteral("table"), QStringLiteral("thead"),
                                     QStringLiteral("tbody"), QStringLiteral("tr"),    QStringLiteral("th"),
                                     QStringLiteral("td"),    QStringLiteral("img")};
    return allowed.contains(name);
}

// Attributes a tag keeps, each with a value of digits only, apart from img's src.
bool keepsNumberAttribute(const QString& tag, const QString& attribute) {
    if (tag == QLatin1String("table"))
        return attribute == QLatin1String("border") || attribute == QLatin1String("cellspacing") ||
               attribute == QLatin1String("cellpadding");
    if (tag == QLatin1String("td") || tag == QLatin1String("th"))
        return attribute == QLatin1String("colspan") || attribute == QLatin1String("rowspan");
    if (tag == QLatin1String("img")) return attribute == QLatin1String("width") || attribute == QLatin1String("height");
    return false;
}

// Only one to four ASCII digits pass: "2" and "1000" do, while "10000", "-1", "50%" and "" do not.
bool isNumber(const QString& v) {
    if (v.isEmpty() || v.size() > 4) return false;
    for (QChar c : v)
        if (!isAsciiDigit(c)) return false;
    return true;
}

// The tag as it is written out, or nothing when it is not one the text may hold.
std::optional<QString> startTagText(const Tag& tag) {
    QString out = QLatin1Char('<') + tag.name;
    bool hasSource = false;
    // Attributes are written in the order given. One not listed for the tag, or a listed one whose
    // value is not a small number, is dropped, so '<td colspan=2 style=x>' becomes '<td
    // colspan="2">'.
    for (const auto& [name, value] : tag.attributes) {
        if (tag.name == QLatin1String("img") && name == QLatin1String("src")) {
            // A second src, or one that leaves the program folder, rejects the whole img rather
            // than just the attribute, so its "<" is escaped.
            if (hasSource || !isRelativePicturePath(value)) return std::nullopt;
            hasSource = true;
        } else if (!keepsNumberAttribute(tag.name, name) || !isNumber(value)) {
            continue;
        }
        // Values are re-quoted with double quotes. Neither kept kind of value can hold a quote, so
        // a value cannot end the attribute early.
        out += QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"');
    }
    if (tag.name == QLatin1String("img") && !hasSource) return std::nullopt;
    return out + QLatin1Char('>');
}

// Length of a character reference at `at` ("&amp;", "&#60;", "&#x3C;"), 0 when there is none.
qsizetype referenceLength(const QString& s, qsizetype at) {
    // Numeric references take up to seven decimal or hex digits, and named ones up to 32
    // characters starting with a letter. Either kind must end in ";", so "&amp;" gives 5 and
    // "&#x3C;" gives 6, while "&copy" and "&#;" give 0.
    qsizetype i = at + 1;
    if (i < s.size() && s[i] == QLatin1Char('#')) {
        ++i;
        const bool hex = i < s.size() && (s[i] == QLatin1Char('x') || s[i] == QLatin1Char('X'));
        if (hex) ++i;
        const qsizetype from = i;
        while (i < s.size() && i - from < 7 &&
               (isAsciiDigit(s[i]) || (hex && ((s[i] >= QLatin1Char('a') && s[i] <= QLatin1Char('f')) ||
                                               (s[i] >= QLatin1Char('A') && s[i] <= QLatin1Char('F'))))))
            ++i;
        if (i == from) return 0;
    } else {
        const qsizetype from = i;
        while (i < s.size() && i - from < 32 && (isAsciiLetter(s[i]) || (i > from && isAsciiDigit(s[i])))) ++i;
        if (i == from) return 0;
    }
    return i < s.size() && s[i] == QLatin1Char(';') ? i + 1 - at : 0;
}

}  // namespace

bool isRelativePicturePath(const QString& src) {
    if (src.isEmpty() || src.size() > 260 || src.startsWith(QLatin1Char('/'))) return false;
    for (QChar c : src) {
        if (c.unicode() < 0x20 || c == QLatin1Char(':') || c == QLatin1Char('\\') || c == QLatin1Char('"') ||
            c == QLatin1Char('\'') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&') ||
            c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('%') || isHtmlSpace(c))
            return false;
    }
    // Empty steps catch "a//b" and a trailing "/". A ".." step would climb out of the folder.
    for (const QString& step : src.split(QLatin1Char('/')))
        if (step == QLatin1String("..") || step.isEmpty()) return false;
    return true;
}

QString safeQuestionHtml(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    QStringList open;  // elements opened by the text, innermost last
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('<')) {
            const std::optional<Tag> tag = readTag(text, i);
            if (tag && isAllowed(tag->name)) {
                if (tag->end) {
                    // Closes what the text opened since, so no element outlives the text; one that matches nothing
                    // would close the page's own.
                    const qsizetype at = open.lastIndexOf(tag->name);
                    // Example: in "<b><i>x</b>", the close tag writes "</i></b>". A later "</i>"
                    // finds nothing open and is dropped.
                    if (at >= 0) {
                        while (open.size() > at) out += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
                    }
                    i = tag->next;
                    continue;
                }
                if (const std::optional<QString> written = startTagText(*tag)) {
                    out += *written;
                    if (!isVoid(tag->name)) open << tag->name;
                    i = tag->next;
                    continue;
                }
            }
            // A "<" that is not a kept tag becomes "&lt;" and scanning resumes at the next
            // character, so the tag's name and attributes show as plain text.
            out += QStringLiteral("&lt;");
            ++i;
        } else if (c == QLatin1Char('&')) {
            const qsizetype n = referenceLength(text, i);
            if (n > 0) {
                out += QStringView(text).mid(i, n);
                i += n;
            } else {
                out += QStringLiteral("&amp;");
                ++i;
            }
        } else if (c == QChar(u'\0')) {
            // NUL characters are dropped from the output.
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    while (!open.isEmpty()) out += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
    return out;
}

}  // namespace examora::pages
