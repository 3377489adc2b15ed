/*
 * Pairs the questions of two print lists, one before a release and one after it, rule by rule. The
 * constructor indexes both lists by address and by (kind, id). Each rule groups the questions not
 * yet used under a key, and `pair` marks both sides as used, so every later rule skips them. The
 * caller picks the order of the rules. Prints read from a table carry no wording, so loadWordings
 * must run before matchFewCharacters, or those questions are skipped by that rule.
 */
#include "ItemMatcher.h"

#include "Database.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace examora {

namespace {

// A group larger than this is not searched across chapters for near wordings: a rule that compares every pair of a
// large group costs more than it can place.
constexpr qsizetype kLargestNearGroup = 400;

// Orders by LEVEL_CODE, then by id. Both sides of a group are sorted the same way, so before codes
// 3 and 5 against after codes 4 and 7 pair 3 with 4 and 5 with 7.
bool byNumber(const ItemPrint* a, const ItemPrint* b) { return std::tie(a->code, a->id) < std::tie(b->code, b->id); }

// Puts each item not in `out` into exactly one bucket, under keyOf(item).
template <typename Key>
QHash<Key, QVector<const ItemPrint*>> groupBy(const QVector<const ItemPrint*>& items, const QSet<const ItemPrint*>& out,
                                              Key (*keyOf)(const ItemPrint*)) {
    QHash<Key, QVector<const ItemPrint*>> groups;
    for (const ItemPrint* p : items)
        if (!out.contains(p)) groups[keyOf(p)].push_back(p);
    return groups;
}

// A group of questions one rule compares: their kind, a print, and their chapter (0 across chapters).
struct ContentKey {
    int kind = 0;
    QByteArray print;
    std::int64_t chapter = 0;
    // This operator and the qHash below together let ContentKey serve as a QHash key.
    bool operator==(const ContentKey& o) const { return kind == o.kind && chapter == o.chapter && print == o.print; }
};
size_t qHash(const ContentKey& k, size_t seed = 0) { return qHashMulti(seed, k.kind, k.print, k.chapter); }

ContentKey contentInChapter(const ItemPrint* p) { return {p->kind, p->fingerprint, p->chapter}; }
// The chapter is fixed at 0, so items of every chapter with the same kind and fingerprint fall
// into one group.
ContentKey contentAnywhere(const ItemPrint* p) { return {p->kind, p->fingerprint, 0}; }
ContentKey answerInChapter(const ItemPrint* p) { return {p->kind, p->answerPrint, p->chapter}; }
ContentKey answerAnywhere(const ItemPrint* p) { return {p->kind, p->answerPrint, 0}; }

}  // namespace

// The matcher keeps the addresses of the elements of both vectors, so the vectors must not change
// while it is in use. An empty wording is not stored, which lets loadWordings tell which questions
// still need one.
ItemMatcher::ItemMatcher(const QVector<ItemPrint>& before, const QVector<ItemPrint>& after) {
    for (const ItemPrint& p : before) {
        m_openBefore.push_back(&p);
        m_beforeById.insert({p.kind, p.id}, &p);
        if (!p.wording.isEmpty()) m_wordingBefore.insert({p.kind, p.id}, p.wording);
    }
    for (const ItemPrint& p : after) {
        m_openAfter.push_back(&p);
        m_afterById.insert({p.kind, p.id}, &p);
        if (!p.wording.isEmpty()) m_wordingAfter.insert({p.kind, p.id}, p.wording);
    }
}

// Every rule skips the members of these two sets, so a question ends up in at most one pair.
void ItemMatcher::pair(const ItemPrint* from, const ItemPrint* to) {
    m_placedBefore.insert(from);
    m_takenAfter.insert(to);
    m_pairs.push_back({from, to});
}

// Pairs only when the after question with the same kind and id has not already been taken, for
// example by pairByKey.
void ItemMatcher::matchById() {
    for (const ItemPrint* p : m_openBefore) {
        if (m_placedBefore.contains(p)) continue;
        const ItemPrint* same = m_afterById.value({p->kind, p->id});
        if (same && !m_takenAfter.contains(same)) pair(p, same);
    }
}

// Does nothing when either side is missing or already used.
void ItemMatcher::pairByKey(const ItemKey& key) {
    const ItemPrint* from = m_beforeById.value(key);
    const ItemPrint* to = m_afterById.value(key);
    if (from && to && !m_placedBefore.contains(from) && !m_takenAfter.contains(to)) pair(from, to);
}

void ItemMatcher::matchSameContent(bool sameChapter) {
    const auto keyOf = sameChapter ? &contentInChapter : &contentAnywhere;
    auto befores = groupBy<ContentKey>(m_openBefore, m_placedBefore, keyOf);
    const auto afters = groupBy<ContentKey>(m_openAfter, m_takenAfter, keyOf);
    for (auto it = befores.begin(); it != befores.end(); ++it) {
        const auto found = afters.constFind(it.key());
        if (found == afters.constEnd()) continue;
        QVector<const ItemPrint*> from = it.value();
        QVector<const ItemPrint*> to = *found;
        // Across chapters, a group of two against one is ambiguous, so only groups of one against
        // one pair.
        if (!sameChapter) {
            if (from.size() == 1 && to.size() == 1) pair(from.front(), to.front());
            continue;
        }
        std::sort(from.begin(), from.end(), byNumber);
        std::sort(to.begin(), to.end(), byNumber);
        // With unequal sizes the extra questions stay open: three before against two after pair
        // the first two by number, and the third waits for a later rule.
        for (qsizetype i = 0; i < std::min(from.size(), to.size()); ++i) pair(from[i], to[i]);
    }
}

// Gathers the keys of open questions that have no wording, then computes prints for just those
// keys from the "prior" and "main" schemas.
void ItemMatcher::loadWordings(Database& db) {
    QSet<ItemKey> before, after;
    for (const ItemPrint* p : m_openBefore)
        if (!m_placedBefore.contains(p) && !m_wordingBefore.contains({p->kind, p->id})) before.insert({p->kind, p->id});
    for (const ItemPrint* p : m_openAfter)
        if (!m_takenAfter.contains(p) && !m_wordingAfter.contains({p->kind, p->id})) after.insert({p->kind, p->id});
    // Words only matter where both sides have a question left.
    if (before.isEmpty() || (after.isEmpty() && m_wordingAfter.isEmpty())) return;
    for (const ItemPrint& p : computeItemPrints(db, QStringLiteral("prior"), &before))
        m_wordingBefore.insert({p.kind, p.id}, p.wording);
    // Skips computing the after side when every open after question already has a wording.
    if (!after.isEmpty())
        for (const ItemPrint& p : computeItemPrints(db, QStringLiteral("main"), &after))
            m_wordingAfter.insert({p.kind, p.id}, p.wording);
}

// Returns an empty string when no wording is known, and such questions are passed over by the
// few-characters rule.
QString ItemMatcher::wordingOf(const ItemPrint* p, bool before) const {
    return (before ? m_wordingBefore : m_wordingAfter).value({p->kind, p->id});
}

// Groups questions by answer print, so only questions with the same kind, options and key are
// compared by wording.
void ItemMatcher::matchFewCharacters(bool sameChapter) {
    const auto keyOf = sameChapter ? &answerInChapter : &answerAnywhere;
    const auto befores = groupBy<ContentKey>(m_openBefore, m_placedBefore, keyOf);
    const auto afters = groupBy<ContentKey>(m_openAfter, m_takenAfter, keyOf);
    QVector<Pair> found;
    for (auto it = befores.constBegin(); it != befores.constEnd(); ++it) {
        const auto other = afters.constFind(it.key());
        if (other == afters.constEnd()) continue;
        const QVector<const ItemPrint*>& from = it.value();
        const QVector<const ItemPrint*>& to = *other;
        if (!sameChapter && (from.size() > kLargestNearGroup || to.size() > kLargestNearGroup)) continue;
        // Who is near whom, both ways; a pair stands only when each is the other's one candidate.
        QHash<const ItemPrint*, int> nearCountAfter;
        QHash<const ItemPrint*, const ItemPrint*> onlyCandidate;
        for (const ItemPrint* b : from) {
            const QString wb = wordingOf(b, true);
            if (wb.isEmpty()) continue;
            int count = 0;
            const ItemPrint* candidate = nullptr;
            for (const ItemPrint* a : to) {
                const QString wa = wordingOf(a, false);
                if (wa.isEmpty() || !fewCharactersApart(wb, wa)) continue;
                ++count;
                candidate = a;
                ++nearCountAfter[a];
            }
            if (count == 1) onlyCandidate.insert(b, candidate);
        }
        for (auto c = onlyCandidate.constBegin(); c != onlyCandidate.constEnd(); ++c)
            if (nearCountAfter.value(c.value()) == 1) found.push_back({c.key(), c.value()});
    }
    for (const Pair& p : found) pair(p.first, p.second);
}

// The limit is the longer length divided by 4, clamped to 1..3. Lengths 12 and 10 give 3, lengths
// 6 and 6 give 1, and lengths 2 and 2 give 1. A length gap beyond the limit already needs more
// edits than allowed.
bool ItemMatcher::fewCharactersApart(const QString& a, const QString& b) {
    const qsizetype n = a.size(), m = b.size();
    const qsizetype limit = std::clamp<qsizetype>(std::max(n, m) / 4, 1, 3);
    if (std::abs(n - m) > limit) return false;
    // Edit distance in a band of width `limit` around the diagonal; beyond it the answer is already no.
    constexpr qsizetype kFar = 1 << 20;
    // Cells outside the band keep kFar, so they never win a minimum.
    QVector<qsizetype> row(m + 1, kFar), next(m + 1, kFar);
    // The first row is the cost of building b's first j characters from nothing, filled only
    // inside the band.
    for (qsizetype j = 0; j <= std::min(m, limit); ++j) row[j] = j;
    for (qsizetype i = 1; i <= n; ++i) {
        std::fill(next.begin(), next.end(), kFar);
        const qsizetype lo = std::max<qsizetype>(1, i - limit), hi = std::min(m, i + limit);
        if (i <= limit) next[0] = i;
        qsizetype best = next[0];
        for (qsizetype j = lo; j <= hi; ++j) {
            const qsizetype cost = a[i - 1] == b[j - 1] ? 0 : 1;
            next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + cost});
            best = std::min(best, next[j]);
        }
        // The minimum of a row never drops in later rows, so once it passes the limit the strings
        // cannot end within it.
        if (best > limit) return false;
        std::swap(row, next);
    }
    // After the last swap, `row` holds the final row. Two empty strings give 0 and count as near.
    return row[m] <= limit;
}

}  // namespace examora
