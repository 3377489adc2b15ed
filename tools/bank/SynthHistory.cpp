/*
 * Writes made-up practice answers into an existing bank so that a realistic history can be read
 * back from it. judgedQuestions reads each chapter of kind 1, 2, 3, 4 or 8, with its questions and
 * their correct and offered letters. synthesizeHistory then walks those chapters in sittings and
 * records each answer through AnswerStore inside one transaction. Every draw comes from one
 * generator derived from the seed, so the answers depend only on the seed, the count and the
 * bank's contents, and their times also on nowMs.
 */
#include "SynthHistory.h"

#include "store/AnswerStore.h"
#include "store/Database.h"

#include <QString>

#include <map>
#include <random>
#include <vector>

namespace examora::banktool {

namespace {

struct Question {
    std::int64_t id = 0;
    int number = 0;
    QString right;    // the correct letters
    QString letters;  // every letter offered
};

struct Chapter {
    std::int64_t treeId = 0;
    int kind = 0;
    std::vector<Question> questions;
    // Position for sequential practice; it wraps to 0 after the last question.
    size_t next = 0;  // where the candidate stopped
};

// The judged questions of every chapter, in chapter order and by number: choice questions of kinds 1 to 4 with
// their options, and the matching sub-questions of kind 8 with the letters their stem offers.
std::vector<Chapter> judgedQuestions(Database& db) {
    std::vector<Chapter> chapters;
    // Maps a tree id to its chapter's index. It is filled before any question rows are read, so
    // each row can find its chapter.
    std::map<std::int64_t, size_t> byTree;
    Statement nodes =
        db.prepare(QStringLiteral("select TREE_ID, LEVEL_TYPE from ICOM_QUESTION_TREE_TABLE where LEVEL_TYPE in (1, 2, "
                                  "3, 4, 8) order by TREE_ID"));
    while (nodes.next()) {
        byTree[nodes.int64(0)] = chapters.size();
        chapters.push_back({nodes.int64(0), static_cast<int>(nodes.int64(1)), {}, 0});
    }
    struct Source {
        int kind;
        QString items, options;
    };
    const Source sources[] = {
        {1, QStringLiteral("ICOM_RADIO_LEVEL_TABLE i"), QStringLiteral("ICOM_RADIO_QUESTION_TABLE")},
        {2, QStringLiteral("ICOM_CHECK_LEVEL_TABLE i"), QStringLiteral("ICOM_CHECK_QUESTION_TABLE")},
        {3, QStringLiteral("ICOM_ALL_LEVEL_TABLE i"), QStringLiteral("ICOM_ALL_QUESTION_TABLE")},
        {4, QStringLiteral("ICOM_EXERCISE_LEVEL_TABLE i"), QStringLiteral("ICOM_EXERCISE_QUESTION_TABLE")},
    };
    for (const Source& s : sources) {
        // Gives one row per question. Options are sorted by LEVEL_ID and QUESTION_CODE in the
        // subquery, so group_concat yields the offered letters in that order, and the case
        // expression keeps only codes with IF_RIGHT = 1 as the correct letters.
        Statement st = db.prepare(
            QStringLiteral("select i.TREE_ID, i.LEVEL_ID, i.LEVEL_CODE, group_concat(o.QUESTION_CODE, ''), "
                           "group_concat(case when o.IF_RIGHT = 1 then o.QUESTION_CODE end, '') from %1 join (select * "
                           "from %2 order by LEVEL_ID, QUESTION_CODE) o on o.LEVEL_ID = i.LEVEL_ID group by i.LEVEL_ID "
                           "order by i.TREE_ID, i.LEVEL_CODE")
                .arg(s.items, s.options));
        while (st.next()) {
            const auto it = byTree.find(st.int64(0));
            // A row is kept only when its chapter exists, the chapter has the kind this table
            // serves, and at least one option is marked right. With no right option the concat is
            // NULL, which reads as empty.
            if (it == byTree.end() || chapters[it->second].kind != s.kind || st.text(4).isEmpty()) continue;
            chapters[it->second].questions.push_back(
                {st.int64(1), static_cast<int>(st.int64(2)), st.text(4), st.text(3)});
        }
    }
    // The self-join pairs each sub-question with its stem through UPPER_LEVEL_ID, and the stem's
    // Answer_Count, 0 when NULL, sets how many letters are offered.
    Statement matching = db.prepare(
        QStringLiteral("select s.TREE_ID, s.LEVEL_ID, s.LEVEL_CODE, s.ANSWER, coalesce(m.Answer_Count, 0) from "
                       "ICOM_B_RADIO_LEVEL_TABLE s join ICOM_B_RADIO_LEVEL_TABLE m on m.LEVEL_ID = s.UPPER_LEVEL_ID "
                       "order by s.TREE_ID, s.LEVEL_CODE"));
    while (matching.next()) {
        const auto it = byTree.find(matching.int64(0));
        if (it == byTree.end() || chapters[it->second].kind != 8) continue;
        QString letters;
        // One letter per answer from A, at most 15, so a count of 5 gives ABCDE. Fewer than two
        // letters, or an empty ANSWER, drops the question.
        for (int k = 0; k < std::min<std::int64_t>(matching.int64(4), 15); ++k) letters += QChar(u'A' + k);
        if (letters.size() < 2 || matching.text(3).isEmpty()) continue;
        chapters[it->second].questions.push_back(
            {matching.int64(1), static_cast<int>(matching.int64(2)), matching.text(3), letters});
    }
    // Chapters left without questions are removed, so every remaining chapter has at least one.
    // The random and modulo indexing in synthesizeHistory relies on that.
    std::erase_if(chapters, [](const Chapter& c) { return c.questions.empty(); });
    return chapters;
}

// A wrong answer: another single letter, or for several right letters a different non-empty choice of them.
QString wrongAnswer(std::mt19937_64& gen, const Question& q) {
    const auto below = [&gen](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
    // With several right letters, each offered letter is kept with chance one half. An empty draw,
    // or one equal to the right answer, falls back to the right answer minus its last letter, so
    // ABD gives AB.
    if (q.right.size() > 1) {
        QString chosen;
        for (QChar c : q.letters)
            if (below(2)) chosen += c;
        if (!chosen.isEmpty() && chosen != q.right) return chosen;
        return q.right.left(q.right.size() - 1);
    }
    QString others = q.letters;
    // remove drops every occurrence of the right letter. If only the right letter is offered, the
    // wrong answer is empty.
    others.remove(q.right);
    return others.isEmpty() ? QString() : QString(others[below(static_cast<int>(others.size()))]);
}

}  // namespace

std::int64_t synthesizeHistory(Database& db, std::int64_t answers, std::uint64_t seed, std::int64_t nowMs) {
    if (answers <= 0) return 0;
    std::vector<Chapter> chapters = judgedQuestions(db);
    if (chapters.empty()) return 0;
    std::mt19937_64 gen(seed ^ 0x9e3779b97f4a7c15ULL);
    const auto below = [&gen](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
    const auto chance = [&gen](double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(gen) < p; };

    // 120 days in milliseconds. Answer n falls at start + n × step plus up to 999 ms, so the times
    // rise evenly toward nowMs; 1200 answers land 2.4 hours apart.
    constexpr std::int64_t kSpanMs = 120LL * 24 * 3600 * 1000;
    const std::int64_t start = nowMs - kSpanMs;
    const double step = static_cast<double>(kSpanMs) / static_cast<double>(answers);
    AnswerStore store(db);
    Transaction tx(db);
    std::int64_t written = 0;
    size_t current = 0;
    // operator[] inserts false for a question never answered, so review sittings skip it.
    std::map<std::pair<int, std::int64_t>, bool> wrong;  // (kind, id) -> latest answer wrong
    while (written < answers) {
        // A sitting: mostly the next stretch of the chapter in hand, sometimes another chapter, now and then the
        // chapter's mistakes again.
        if (chance(0.2)) current = static_cast<size_t>(below(static_cast<int>(chapters.size())));
        Chapter& c = chapters[current];
        const bool review = chance(0.15);
        const int stretch = 10 + below(50);
        for (int i = 0; i < stretch && written < answers; ++i) {
            const Question* q = nullptr;
            if (review) {
                const Question& candidate =
                    c.questions[static_cast<size_t>(below(static_cast<int>(c.questions.size())))];
                // A review draw that hits a question not currently wrong still uses up one of the
                // stretch's turns, so a review sitting may write nothing at all.
                if (!wrong[{c.kind, candidate.id}]) continue;
                q = &candidate;
            } else {
                q = &c.questions[c.next];
                c.next = (c.next + 1) % c.questions.size();
            }
            // About 68% of new work is right, and 60% of re-answered mistakes.
            const bool right = chance(review ? 0.6 : 0.68);
            PracticeAnswer a;
            a.itemId = q->id;
            a.itemKind = c.kind;
            a.chapterId = c.treeId;
            a.number = q->number;
            a.answer = right ? q->right : wrongAnswer(gen, *q);
            a.right = right || a.answer == q->right;
            a.answeredAtMs = start + static_cast<std::int64_t>(step * static_cast<double>(written)) + below(1000);
            a.source = review ? AnswerSource::Mistakes : AnswerSource::Chapter;
            store.record(a);
            // Only the latest answer decides whether a question counts as wrong for later reviews.
            wrong[{c.kind, q->id}] = !a.right;
            ++written;
        }
        // After a sitting the next chapter in order follows 30% of the time; otherwise the same
        // chapter continues.
        if (!chance(0.7)) current = (current + 1) % chapters.size();
    }
    // Nothing is committed until every answer has been recorded.
    tx.commit();
    return written;
}

}  // namespace examora::banktool
