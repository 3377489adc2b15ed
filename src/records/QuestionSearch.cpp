/*
 * Runs the question search. run checks the ticked groups and the trimmed term and clears earlier
 * hits of the record kind. It then calls find for each ticked group and stores that group's hits
 * in its own transaction. find answers from the full-text index alone when a phrase query exists;
 * otherwise it scans with LIKE, narrowed by index candidates when there are any. A database error
 * becomes the Failed outcome.
 */
#include "QuestionSearch.h"

#include "base/ErrorTrace.h"
#include "records/RecordsLogging.h"
#include "store/Database.h"
#include "store/RecordStore.h"
#include "store/SearchIndex.h"

#include <QLoggingCategory>

namespace examora::records {

namespace {
Q_LOGGING_CATEGORY(lcSearch, "examora.search", QtWarningMsg)
}

const QString QuestionSearch::kNoGroupMessage = QStringLiteral("请选择查询范围！");
const QString QuestionSearch::kTooShortMessage = QStringLiteral("您输入的查询条件不符合,请重新输入，必须大于2个字！");
const QString QuestionSearch::kFailedMessage = QStringLiteral("您输入的查询条件不符合,请不要输入特殊字符！");

namespace {

// The FROM clause of the plain scan: a is the group's item table, b its option table; a value
// outside the three groups gives an empty clause.
QString tablesClause(QuestionSearch::Group group) {
    switch (group) {
        case QuestionSearch::Single:
            return QStringLiteral(" from ICOM_RADIO_LEVEL_TABLE a,ICOM_RADIO_QUESTION_TABLE b");
        case QuestionSearch::Multiple:
            return QStringLiteral(" from ICOM_CHECK_LEVEL_TABLE a,ICOM_CHECK_QUESTION_TABLE b");
        case QuestionSearch::SharedStem:
            return QStringLiteral(" from ICOM_ALL_LEVEL_TABLE a,ICOM_ALL_QUESTION_TABLE b");
    }
    return {};
}

}  // namespace

// Drops every UTF-16 unit up to 0x20 (spaces and control characters) from both ends; other blanks,
// such as the full-width space, stay.
QString QuestionSearch::trimmed(const QString& typed) {
    qsizetype begin = 0, end = typed.size();
    while (begin < end && typed[begin].unicode() <= 0x20) ++begin;
    while (end > begin && typed[end - 1].unicode() <= 0x20) --end;
    return typed.mid(begin, end - begin);
}

std::vector<QuestionSearch::Hit> QuestionSearch::find(const QString& term, Group group, bool useIndex,
                                                      SharedStemHit sharedStemHit) {
    // Without keys (useIndex false, or none from SearchKeys::of), both index queries below stay
    // empty and only the plain scan runs.
    const std::shared_ptr<const SearchKeys> keys = useIndex ? SearchKeys::of(m_db) : nullptr;
    const auto [first, last] = keys ? keys->range(group) : std::pair<std::int64_t, std::int64_t>{1, 0};
    std::vector<Hit> hits;
    // A hit in a shared-stem group is recorded on its stem.
    auto add = [&](std::int64_t levelId, std::int64_t treeId, bool hasUpper, std::int64_t upper) {
        Hit h{levelId, treeId, static_cast<int>(group)};
        // Only in Stem mode and only for a row with an upper level other than -1; a stem itself
        // keeps its own id.
        if (group == SharedStem && sharedStemHit == SharedStemHit::Stem && hasUpper && upper != -1) h.levelId = upper;
        hits.push_back(h);
    };

    const QString phrase = keys ? searchPhraseQuery(term) : QString();
    if (!phrase.isEmpty()) {
        // The index alone answers: its rows containing the term are exactly the matching items.
        Statement st = m_db.prepare(
            QStringLiteral("select rowid from search_text where search_text match ?1 and rowid between ?2 and ?3"));
        // first and last limit the index rowids to this group's range; a rowid with no key is
        // skipped.
        st.bindAll(phrase, first, last);
        while (st.next()) {
            const SearchKey* k = keys->find(st.int64(0));
            if (k) add(k->levelId, k->treeId, k->hasUpper, k->upperLevelId);
        }
        return hits;
    }

    // The term is bound, not pasted: an apostrophe is searched like any other character, while '%' and '_'
    // keep their meaning as wildcards.
    QString sql = QStringLiteral("select distinct(a.level_id),a.tree_id");
    // Only the shared-stem tables carry upper_level_id, read as the third column for add.
    if (group == SharedStem) sql += QStringLiteral(",a.upper_level_id");
    sql += tablesClause(group) +
           QStringLiteral(" where a.LEVEL_ID= b.LEVEL_ID and ((a.LEVEL_VALUE like ?1) or (b.QUESTION_VALUE like ?1))");
    const QString candidates = keys ? searchCandidateQuery(term) : QString();
    if (!candidates.isEmpty()) {
        // Candidates from the index, each confirmed by the condition above.
        sql += QStringLiteral(
            " and a.LEVEL_ID in (select k.LEVEL_ID from search_keys k where k.seq in (select rowid "
            "from search_text where search_text match ?2 and rowid between ?3 and ?4))");
    }
    Statement st = m_db.prepare(sql);
    // The term is wrapped in wildcards, so abc is searched as %abc%; distinct keeps one row per
    // item when several of its options match.
    st.bind(1, QLatin1Char('%') + term + QLatin1Char('%'));
    if (!candidates.isEmpty()) st.bind(2, candidates).bind(3, first).bind(4, last);
    while (st.next())
        add(st.int64(0), st.int64(1), group == SharedStem && !st.isNull(2), group == SharedStem ? st.int64(2) : 0);
    return hits;
}

QuestionSearch::Result QuestionSearch::run(const QString& typed, bool single, bool multiple, bool sharedStem,
                                           int recordKind) {
    Result result;
    if (!single && !multiple && !sharedStem) {
        result.outcome = Outcome::NoGroup;
        result.message = kNoGroupMessage;
        return result;
    }
    RecordStore store(m_db);
    try {
        // Earlier hits are cleared before the term is checked, so a term that is too short also
        // empties the list, while no group ticked clears nothing.
        store.clearRecordKind(static_cast<RecordKind>(recordKind));
        const QString term = trimmed(typed);
        // Counts code points, not UTF-16 units: a term needs three characters after trimming, so
        // two Chinese characters are too short.
        if (term.toUcs4().size() <= 2) {
            result.outcome = Outcome::TooShort;
            result.message = kTooShortMessage;
            return result;
        }
        // find() answers only from an index that matches the content; a stale one is passed over and said so.
        if (searchIndexState(m_db) == SearchIndexState::Stale)
            qCWarning(lcSearch) << "the search index does not match the bank's questions; searching them one by one";
        const std::pair<bool, Group> groups[] = {{single, Single}, {multiple, Multiple}, {sharedStem, SharedStem}};
        for (const auto& [ticked, group] : groups) {
            if (!ticked) continue;
            const std::vector<Hit> hits = find(term, group);
            // One commit per group: the hits of a group land together, and earlier groups stay if a later fails.
            std::vector<SearchHitRow> rows;
            rows.reserve(hits.size());
            for (const Hit& h : hits) rows.push_back({h.levelId, h.itemKind, h.treeId});
            Transaction tx(m_db);
            store.addSearchHits(rows);
            tx.commit();
            result.hits.insert(result.hits.end(), hits.begin(), hits.end());
        }
    } catch (const DbError& e) {
        base::logCaught(lcRecords(), QStringLiteral("search"), e);
        result.outcome = Outcome::Failed;
        result.message = kFailedMessage;
    }
    return result;
}

}  // namespace examora::records
