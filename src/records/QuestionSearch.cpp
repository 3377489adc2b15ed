#include "QuestionSearch.h"

#include "store/Database.h"
#include "store/RecordStore.h"
#include "store/SearchIndex.h"

namespace examora {

const QString QuestionSearch::kNoGroupMessage = QStringLiteral("请选择查询范围！");
const QString QuestionSearch::kTooShortMessage = QStringLiteral("您输入的查询条件不符合,请重新输入，必须大于2个字！");
const QString QuestionSearch::kFailedMessage = QStringLiteral("您输入的查询条件不符合,请不要输入特殊字符！");

namespace {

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

QString QuestionSearch::trimmed(const QString& typed) {
    qsizetype begin = 0, end = typed.size();
    while (begin < end && typed[begin].unicode() <= 0x20) ++begin;
    while (end > begin && typed[end - 1].unicode() <= 0x20) --end;
    return typed.mid(begin, end - begin);
}

std::vector<QuestionSearch::Hit> QuestionSearch::find(const QString& term, Group group, bool useIndex) {
    // The term is bound, not pasted: an apostrophe is searched like any other character, while '%' and '_'
    // keep their meaning as wildcards.
    QString sql = QStringLiteral("select distinct(a.level_id),a.tree_id");
    if (group == SharedStem) sql += QStringLiteral(",a.upper_level_id");
    sql += tablesClause(group) +
           QStringLiteral(" where a.LEVEL_ID= b.LEVEL_ID and ((a.LEVEL_VALUE like ?1) or (b.QUESTION_VALUE like ?1))");
    const QString match = useIndex ? searchindex::matchExpression(term) : QString();
    const bool indexed = !match.isEmpty() && searchindex::available(m_db);
    if (indexed) {
        // Candidates from the index, each confirmed by the condition above.
        sql += QStringLiteral(" and a.LEVEL_ID in (select rowid >> 3 from search_index where search_index match ?2 "
                              "and (rowid & 7) = ?3)");
    }
    Statement st = m_db.prepare(sql);
    st.bind(1, QLatin1Char('%') + term + QLatin1Char('%'));
    if (indexed) st.bind(2, match).bind(3, static_cast<int>(group));
    std::vector<Hit> hits;
    while (st.next()) {
        Hit h{st.int64(0), st.int64(1), static_cast<int>(group)};
        // A hit in a shared-stem group is recorded on its stem.
        if (group == SharedStem && !st.isNull(2) && st.int64(2) != -1) h.levelId = st.int64(2);
        hits.push_back(h);
    }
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
        store.clearRecordKind(static_cast<RecordKind>(recordKind));
        const QString term = trimmed(typed);
        if (term.toUcs4().size() <= 2) {
            result.outcome = Outcome::TooShort;
            result.message = kTooShortMessage;
            return result;
        }
        const std::pair<bool, Group> groups[] = {{single, Single}, {multiple, Multiple}, {sharedStem, SharedStem}};
        for (const auto& [ticked, group] : groups) {
            if (!ticked) continue;
            const std::vector<Hit> hits = find(term, group);
            // One commit per group: the hits of a group land together, and earlier groups stay if a later fails.
            Transaction tx(m_db);
            for (const Hit& h : hits) store.addSearchHit(h.levelId, h.itemKind, h.treeId);
            tx.commit();
            result.hits.insert(result.hits.end(), hits.begin(), hits.end());
        }
    } catch (const DbError&) {
        result.outcome = Outcome::Failed;
        result.message = kFailedMessage;
    }
    return result;
}

}  // namespace examora
