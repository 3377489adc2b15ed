/*
 * Fills a test bank for the mock exam with fixed ids and answers. fillExamBank writes the chapter
 * tree and every question type inside one transaction, with options inserted through the shared
 * options helper. fillExamSections adds the section configuration, and writeExamPaper writes a
 * ready-made exam table directly, so tests can start from a known paper.
 */
#include "ExamFixture.h"

namespace examora::test {

namespace {

// Three nested chapters: root 1 (parent -1), 10 under it, and 100 under 10, which is the only row
// with a LEVEL_TYPE and where every question is placed.
void chapters(Database& db) {
    db.exec(QStringLiteral(
        "insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID) "
        "values (1, -1, '专业知识', null, 1, 1), (10, 1, '内科', null, 1, 1), (100, 10, '第一节', 3, 1, 1)"));
}

// One prepared insert is reused for all five options; reset clears the previous execution before
// the next bind. Option A is always right, and C is right as well when twoRight is set.
void options(Database& db, const QString& table, std::int64_t levelId, bool twoRight) {
    Statement st =
        db.prepare(QStringLiteral("insert into %1 (LEVEL_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT) values (?,?,?,?)")
                       .arg(table));
    for (const char c : QByteArrayLiteral("ABCDE")) {
        st.reset();
        const bool right = c == 'A' || (twoRight && c == 'C');
        st.bindAll(levelId, QString(QLatin1Char(c)), QStringLiteral("选项%1-%2").arg(levelId).arg(QLatin1Char(c)),
                   right ? 1 : 0)
            .exec();
    }
}

}  // namespace

// Radio and check ids run as 1000 + i and 2000 + i, with LEVEL_CODE i. Nothing is committed until
// the final commit.
void fillExamBank(Database& db, int radio, int check, const QVector<int>& sharedStemSubs,
                  const QVector<int>& caseStemSubs) {
    Transaction tx(db);
    chapters(db);
    for (int i = 1; i <= radio; ++i) {
        db.prepare(QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, "
                                  "EXPLAIN_VALUE, SUBJECT_ID) values (?, 100, ?, ?, ?, 7)"))
            .bindAll(1000 + i, i, QStringLiteral("单选%1").arg(i), QStringLiteral("解析%1").arg(i))
            .exec();
        options(db, QStringLiteral("ICOM_RADIO_QUESTION_TABLE"), 1000 + i, false);
    }
    for (int i = 1; i <= check; ++i) {
        db.prepare(QStringLiteral("insert into ICOM_CHECK_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, "
                                  "EXPLAIN_VALUE, SUBJECT_ID) values (?, 100, ?, ?, ?, 7)"))
            .bindAll(2000 + i, i, QStringLiteral("多选%1").arg(i), QStringLiteral("解析%1").arg(i))
            .exec();
        options(db, QStringLiteral("ICOM_CHECK_QUESTION_TABLE"), 2000 + i, true);
    }
    // Both stem kinds share these counters, so case stems carry on numbering after the shared
    // ones. For example, shared {2} and case {3} give stem 3001 with subs 4001–4002, then stem
    // 3002 with subs 4003–4005.
    std::int64_t stemId = 3000, subId = 4000;
    int code = 0;
    // Each stem gets LEVEL_CODE code + 1, the same as its first sub-question. Sub-question k gets
    // code + k, and code then advances by n.
    auto stems = [&](const QVector<int>& subs, int form) {
        for (const int n : subs) {
            ++stemId;
            db
                .prepare(QStringLiteral(
                    "insert into ICOM_ALL_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, "
                    "EXPLAIN_VALUE, UPPER_LEVEL_ID, SUBJECT_ID, level_type) values (?, 100, ?, ?, '', -1, 7, ?)"))
                .bindAll(stemId, code + 1, QStringLiteral("题干%1").arg(stemId), form)
                .exec();
            // Inserted in reverse, so that only the ORDER BY LEVEL_CODE gives the sub-questions their order.
            for (int k = n; k >= 1; --k) {
                const std::int64_t id = subId + k;
                db
                    .prepare(QStringLiteral(
                        "insert into ICOM_ALL_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, "
                        "EXPLAIN_VALUE, UPPER_LEVEL_ID, SUBJECT_ID, level_type) values (?, 100, ?, ?, ?, ?, 7, ?)"))
                    .bindAll(id, code + k, QStringLiteral("提问%1").arg(id), QStringLiteral("解析%1").arg(id), stemId,
                             form)
                    .exec();
                // Only case sub-questions (form 1) get the second right option.
                options(db, QStringLiteral("ICOM_ALL_QUESTION_TABLE"), id, form == 1);
            }
            subId += n;
            code += n;
        }
    };
    stems(sharedStemSubs, 0);
    stems(caseStemSubs, 1);
    tx.commit();
}

void fillExamSections(Database& db) {
    db.exec(
        QStringLiteral("insert into problem_type_config (CONFIG_ID, SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, PROBLEM_NO, "
                       "Real_Type_id) values (1, 1, '单选题', 20, 1), (2, 2, '多选题', 10, 2), "
                       "(3, 3, '共用题干单选题', 24, 99), (4, 7, '案例分析题', 36, 88)"));
}

void writeExamPaper(Database& db, const QVector<QPair<int, QString>>& parts) {
    Statement st =
        db.prepare(QStringLiteral("insert into ICOM_Person_Machine (LEVEL_ID, TREE_ID, UPPER_LEVEL_ID, LEVEL_VALUE, "
                                  "LEVEL_CODE, LEVEL_TYPE, LSID, "
                                  "serino, IF_TRUE) values (?, 100, ?, 'q', ?, ?, ?, ?, ?)"));
    // Positions keep counting across all parts, so LSID and serino run 1..N without a gap.
    // Question ids are 10000 + position.
    int position = 0;
    for (const auto& [kind, states] : parts) {
        for (const QChar s : states) {
            ++position;
            st.reset();
            // Kinds 99 and 88 hang under stem 3001, while the others get parent 0. IF_TRUE is the
            // character's digit value, so "021" stores 0, 2, 1.
            st.bindAll(10000 + position, (kind == 99 || kind == 88) ? 3001 : 0, QString::number(position), kind,
                       position, QString::number(position), s.digitValue())
                .exec();
        }
    }
}

}  // namespace examora::test
