#pragma once

#include "store/BankCodes.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace examora {
class Database;
}

namespace examora::records {

// The question search: finds the items of the chosen groups whose text or option text contains a term, and
// stores every hit as a search-hit record (the previous hits are dropped first).
class QuestionSearch final {
public:
    // The searchable ItemKinds.
    enum Group {
        Single = static_cast<int>(ItemKind::Single),
        Multiple = static_cast<int>(ItemKind::Multiple),
        SharedStem = static_cast<int>(ItemKind::SharedStem),
    };

    struct Hit {
        std::int64_t levelId = 0;  // for a shared-stem sub-question, its stem
        std::int64_t treeId = 0;
        int itemKind = 0;
        bool operator==(const Hit&) const = default;
    };

    enum class Outcome { Searched, NoGroup, TooShort, Failed };

    struct Result {
        Outcome outcome = Outcome::Searched;
        std::vector<Hit> hits;
        QString message;  // what the window shows; empty when it shows nothing
    };

    static const QString kNoGroupMessage;
    static const QString kTooShortMessage;
    static const QString kFailedMessage;

    explicit QuestionSearch(Database& db) : m_db(db) {}

    // Runs a search from the window: the groups ticked, the text as typed, the view's RecordKind.
    Result run(const QString& typed, bool single, bool multiple, bool sharedStem, int recordKind = SearchHit);

    // Where a hit in a shared-stem group lands: on its stem, as the record browser shows whole groups, or on the
    // item whose text holds the term (a sub-question), as a window that picks one question needs.
    enum class SharedStemHit { Stem, Item };

    // The hits of one group, in the order the matching statement gives them (no records written).
    // `useIndex` false forces the plain scan.
    std::vector<Hit> find(const QString& term, Group group, bool useIndex = true,
                          SharedStemHit sharedStemHit = SharedStemHit::Stem);

    // The text with leading and trailing blanks and control characters removed.
    static QString trimmed(const QString& typed);

private:
    Database& m_db;
};

}  // namespace examora::records
