#pragma once

#include "ItemFingerprint.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVector>

namespace examora {

class Database;

// Pairs the questions of a bank with the questions of its next release, rule by rule (BankCarry says which rules
// and in which order). Each rule takes only the pairs it can tell apart, so its result does not depend on the order
// in which the questions come; a question paired by one rule is out of the later ones. `before` and `after` must
// outlive the matcher.
class ItemMatcher final {
public:
    using Pair = QPair<const ItemPrint*, const ItemPrint*>;

    ItemMatcher(const QVector<ItemPrint>& before, const QVector<ItemPrint>& after);

    // The same id in the same item table.
    void matchById();
    // The one question `key` names on each side (a question of the candidate's own, copied as it was).
    void pairByKey(const ItemKey& key);
    // The same content. In the same chapter, identical questions pair in the order of their numbers (they are
    // alike, so either way is the same); across chapters, only where one question on each side has that content.
    void matchSameContent(bool sameChapter);
    // The same kind, options and key, and words a few characters apart (fewCharactersApart), where each side has
    // exactly one such candidate for the other.
    void matchFewCharacters(bool sameChapter);
    // The words of every question still open, from the banks attached as "prior" (before) and "main" (after), for
    // the few-characters rule; prints read from a table have none.
    void loadWordings(Database& db);

    const QVector<Pair>& pairs() const { return m_pairs; }

    // Whether two questions' words (without punctuation, blanks, width or case) differ by at most a few characters:
    // one edit in four, at least one and at most three.
    static bool fewCharactersApart(const QString& a, const QString& b);

private:
    QString wordingOf(const ItemPrint* p, bool before) const;
    void pair(const ItemPrint* from, const ItemPrint* to);

    QVector<const ItemPrint*> m_openBefore;
    QSet<const ItemPrint*> m_placedBefore;
    QVector<const ItemPrint*> m_openAfter;
    QSet<const ItemPrint*> m_takenAfter;
    QHash<ItemKey, const ItemPrint*> m_afterById;
    QHash<ItemKey, const ItemPrint*> m_beforeById;
    QHash<ItemKey, QString> m_wordingBefore;
    QHash<ItemKey, QString> m_wordingAfter;
    QVector<Pair> m_pairs;
};

}  // namespace examora
