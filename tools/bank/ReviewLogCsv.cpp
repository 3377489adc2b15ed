/*
 * Turns a review-log CSV into review events, and turns replayed question memories back into text.
 * parseReviewLog walks the buffer one line at a time and splits each non-blank line at commas into
 * exactly three fields. Each field is checked with parseInteger and range limits, and the first
 * bad line throws SourceError naming the file and the line. readReviewLog only loads the file and
 * hands the bytes on. formatReplay writes one space-separated line per memory, in the order it is
 * given.
 */
#include "ReviewLogCsv.h"

#include "BankSource.h"

#include <QFile>

#include <charconv>
#include <cstdio>

namespace examora::banktool {

namespace {

// Dates beyond this are not representable by the reference scheduler's clock either.
constexpr std::int64_t kLatestMs = 8'640'000'000'000'000;

// Trims spaces and tabs at both ends and allows one leading '+', which from_chars would reject. It
// accepts only when from_chars uses up every remaining byte: " 42 " passes, while "4x", "" and a
// value beyond int64 fail.
bool parseInteger(std::string_view field, std::int64_t& out) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
    if (field.empty()) return false;
    if (field.front() == '+') field.remove_prefix(1);
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
    return ec == std::errc() && end == field.data() + field.size();
}

}  // namespace

std::vector<coach::ReviewEvent> parseReviewLog(const QByteArray& text, const QString& fileName) {
    std::vector<coach::ReviewEvent> events;
    std::string_view rest(text.constData(), static_cast<std::size_t>(text.size()));
    // A leading UTF-8 byte order mark would otherwise make the first question_id fail to parse.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    int lineNo = 0;
    while (!rest.empty()) {
        ++lineNo;
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        // Without a final newline the last line is the whole remainder. A trailing newline ends
        // the loop without an extra empty line, so lineNo matches what an editor shows.
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank and whitespace-only lines are skipped but still counted in lineNo.
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;

        auto fail = [&](const QString& what) {
            throw SourceError(
                QStringLiteral("%1:%2: %3 (expected question_id,unix_ms,rating)").arg(fileName).arg(lineNo).arg(what));
        };
        std::string_view fields[3];
        int n = 0;
        std::size_t start = 0;
        // n is checked before a field is stored, so a fourth field throws before anything is
        // written past fields[2]. "1,2,3," fails as more than three fields, and "1,2" fails as
        // two.
        for (;;) {
            const std::size_t comma = line.find(',', start);
            if (n == 3) fail(QStringLiteral("more than three fields"));
            fields[n++] = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        if (n != 3) fail(QStringLiteral("%1 field(s) where three are needed").arg(n));
        std::int64_t id = 0, ms = 0, rating = 0;
        if (!parseInteger(fields[0], id)) fail(QStringLiteral("question_id is not an integer"));
        if (!parseInteger(fields[1], ms)) fail(QStringLiteral("unix_ms is not an integer"));
        if (ms < 0 || ms > kLatestMs) fail(QStringLiteral("unix_ms out of range 0..%1").arg(kLatestMs));
        if (!parseInteger(fields[2], rating) || rating < 1 || rating > 4)
            fail(QStringLiteral("rating must be 1 (Again), 2 (Hard), 3 (Good) or 4 (Easy)"));
        // The rating was checked to lie in 1..4 before the cast. Events keep the file's line
        // order; nothing is sorted here.
        events.push_back({id, 0, ms, static_cast<coach::Rating>(rating)});
    }
    return events;
}

std::vector<coach::ReviewEvent> readReviewLog(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw SourceError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    return parseReviewLog(f.readAll(), path);
}

QByteArray formatReplay(const std::vector<coach::QuestionMemory>& memories) {
    QByteArray out;
    // 48 bytes a line is only a reservation; append grows the buffer past it.
    out.reserve(static_cast<qsizetype>(memories.size()) * 48);
    char line[128];
    for (const coach::QuestionMemory& m : memories) {
        const int len = std::snprintf(line, sizeof line, "%lld %.6f %.6f %lld\n", static_cast<long long>(m.itemId),
                                      m.state.stability, m.state.difficulty, static_cast<long long>(m.state.dueMs));
        // len is the length snprintf reports, so the terminating null in line is not appended.
        out.append(line, len);
    }
    return out;
}

}  // namespace examora::banktool
