/*
 * Moves records that were set aside for questions no longer in the bank (rows of
 * tbl_records_aside, each holding one table row as JSON) back onto a question the bank still has,
 * and lists, counts or discards them. rowsOf decodes one old question's rows into AsideRow values
 * and puts practice attempts first. Attacher then places each row on the chosen QuestionPlace,
 * caching table columns and rowid columns and remembering renumbered attempts so later
 * latest-answer rows can point at them. attach runs all of this in one transaction, in this order:
 * place the rows, rejudge answers, restart memory, delete the rows that were used, build chapter
 * paths, commit. It reports each step to an optional process-wide probe.
 */
#include "RecordsAside.h"

#include "BankCodes.h"
#include "BankSchema.h"
#include "Database.h"
#include "QuestionCorrection.h"
#include "RecordStore.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace examora {

namespace {

// A function-local static, so one callback is shared by every RecordsAside and is empty until
// setStepProbe fills it.
std::function<void(AsideStep)>& probe() {
    static std::function<void(AsideStep)> p;
    return p;
}

// attach calls this after each stage, so a registered callback can follow how far an attachment
// has got; with no callback it does nothing.
void reach(AsideStep s) {
    if (probe()) probe()(s);
}

// Extended result codes keep this primary code in their low byte, which is why insert masks with
// 0xff before comparing.
constexpr int kSqliteConstraint = 19;  // the engine's primary code of a refused row

// Table and column names are compared without regard to letter case, as the engine treats them.
bool sameName(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// A table whose name differs only in letter case counts as present. A missing table makes the
// lookup yield no value.
bool tableExists(Database& db, const QString& name) {
    return db
        .scalar(QStringLiteral("select 1 from sqlite_master where type = 'table' and name = ? collate nocase"), name)
        .isValid();
}

// Makes an SQL identifier by doubling each embedded double quote and wrapping the result in double
// quotes, so my"t becomes "my""t".
QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// tbl_collect rows are told apart by their FUNCTION_TYPE. Any other table is matched by name,
// ignoring case, against the list below. An unknown table or function type counts as Other.
AsideRecordKind recordKindOf(const QString& table, const QVariant& functionType) {
    if (sameName(table, "tbl_collect")) {
        switch (functionType.toInt()) {
            case Collection:
                return AsideRecordKind::Collection;
            case Note:
                return AsideRecordKind::Note;
            case ErrorBook:
                return AsideRecordKind::ErrorBook;
            case SearchHit:
                return AsideRecordKind::SearchHit;
            default:
                return AsideRecordKind::Other;
        }
    }
    static const struct {
        const char* table;
        AsideRecordKind kind;
    } kTables[] = {{"tbl_practice_answer", AsideRecordKind::PracticeAnswer},
                   {"tbl_practice_latest", AsideRecordKind::LatestAnswer},
                   {"TBL_ERROR_FEEDBACK", AsideRecordKind::Feedback},
                   {"tbl_feedback_outbox", AsideRecordKind::FeedbackOutbox},
                   {"tbl_review_log", AsideRecordKind::ReviewLog},
                   {"tbl_memory_state", AsideRecordKind::MemoryState},
                   {"tbl_question_corrections", AsideRecordKind::Correction}};
    for (const auto& t : kTables)
        if (sameName(table, t.table)) return t.kind;
    return AsideRecordKind::Other;
}

// A grouping key for the old question: nulls apart from every number.
QString keyText(const QVariant& kind, const QVariant& id) {
    // An invalid (null) value becomes "-", which no number prints as. So kind 1 with id 42 gives
    // "1|42", and kind 1 with a null id gives "1|-".
    const auto part = [](const QVariant& v) { return v.isValid() ? v.toString() : QStringLiteral("-"); };
    return part(kind) + QLatin1Char('|') + part(id);
}

// The JSON of a set-aside row when it is an object, else an empty one (json_each fails on text that is not JSON).
QString readableJson(const QString& expression) {
    // The expression is inserted three times. JSON arrays, scalars and invalid text all become
    // '{}', so json_each yields no rows for them instead of failing the whole query.
    return QStringLiteral("case when json_valid(%1) and json_type(%1) = 'object' then %1 else '{}' end")
        .arg(expression);
}

// One column value of a row, under the column's name as the JSON has it.
struct Field {
    QString column;
    QVariant value;
};

// One set-aside row decoded from its JSON. kind is derived from the table name and FUNCTION_TYPE;
// readable is false when the JSON gave no fields at all.
struct AsideRow {
    std::int64_t asideId = 0;
    QString table;
    AsideRecordKind kind = AsideRecordKind::Other;
    QVector<Field> fields;
    bool readable = true;

    // The first field whose name matches, ignoring case; an invalid QVariant when the JSON has no
    // such key.
    QVariant value(const char* column) const {
        for (const Field& f : fields)
            if (sameName(f.column, column)) return f.value;
        return {};
    }
};

// attach deletes the aside row for Placed, AlreadyThere and Dropped. Only KeptAside leaves the row
// in tbl_records_aside so it can be tried again later.
enum class Placement { Placed, AlreadyThere, Dropped, KeptAside };

// Puts the rows of one old question on one question of the bank, inside the caller's transaction.
class Attacher final {
public:
    // Holds a reference to the target, so the QuestionPlace must outlive the Attacher. In attach
    // it is the local optional's value.
    Attacher(Database& db, const QuestionPlace& target) : m_db(db), m_target(target) {}

    // Chooses how one row goes back according to its kind. Attempts and latest answers set
    // m_answersJoined before placing, so attach rejudges the question even when such a row turns
    // out to be already there or is refused.
    Placement place(const AsideRow& row) {
        // A row whose JSON gave no fields has nothing to insert, so it stays aside.
        if (!row.readable) return Placement::KeptAside;
        const QStringList columns = liveColumns(row.table);
        if (columns.isEmpty()) return Placement::KeptAside;  // a table the bank no longer has
        switch (row.kind) {
            case AsideRecordKind::Collection:
            case AsideRecordKind::ErrorBook:
            case AsideRecordKind::SearchHit:
                return placeStudyRecord(row, columns);
            case AsideRecordKind::Note:
                return placeNote(row, columns);
            case AsideRecordKind::LatestAnswer:
                m_answersJoined = true;
                return placeLatest(row, columns);
            case AsideRecordKind::PracticeAnswer:
                m_answersJoined = true;
                return insert(row, columns);
            case AsideRecordKind::Feedback:
            case AsideRecordKind::FeedbackOutbox:
                // One report per question: the question's own report is neither overwritten nor doubled.
                return targetHasFeedback() ? Placement::KeptAside : insert(row, columns);
            // An entry whose REVIEW_ID the log already holds counts as there. A row without a
            // REVIEW_ID goes straight to insert.
            case AsideRecordKind::ReviewLog: {
                m_memoryRestarts = true;
                const QVariant id = row.value("REVIEW_ID");
                if (id.isValid() &&
                    m_db.scalar(QStringLiteral("select 1 from tbl_review_log where REVIEW_ID = ?"), id).isValid())
                    return Placement::AlreadyThere;
                return insert(row, columns);
            }
            case AsideRecordKind::MemoryState:
                // A cache of the log: the question's memory starts again instead.
                m_memoryRestarts = true;
                return Placement::Dropped;
            case AsideRecordKind::Correction:
            case AsideRecordKind::Other:
                return insert(row, columns);
        }
        // Reached only for a kind value outside the enumerators handled above.
        return Placement::KeptAside;
    }

    bool answersJoined() const { return m_answersJoined; }
    // Joining answers also restarts memory, even when no review-log or memory-state row was seen.
    bool memoryRestarts() const { return m_memoryRestarts || m_answersJoined; }
    const QSet<int>& recordKinds() const { return m_recordKinds; }

private:
    // Column names of the table in the main schema, cached under the lower-cased table name. A
    // missing table gives an empty list, and that empty list is cached too.
    QStringList liveColumns(const QString& table) {
        auto it = m_columns.find(table.toLower());
        if (it != m_columns.end()) return *it;
        QStringList names;
        Statement st = m_db.prepare(QStringLiteral("select name from pragma_table_info(?1, 'main')"));
        st.bind(1, table);
        while (st.next()) names << st.text(0);
        m_columns.insert(table.toLower(), names);
        return names;
    }

    // The row as it goes back: the columns the table has, on the chosen question.
    QVector<Field> rowFor(const AsideRow& row, const QStringList& columns) const {
        const bool errorBook = row.kind == AsideRecordKind::ErrorBook;
        QVector<Field> out;
        for (const QString& c : columns) {
            if (sameName(c, "LEVEL_ID")) {
                out.push_back({c, QVariant::fromValue<qlonglong>(m_target.itemId)});
            } else if (sameName(c, "TREE_ID")) {
                out.push_back({c, QVariant::fromValue<qlonglong>(m_target.chapterId)});
            } else if (sameName(c, "LEVEL_CODE")) {
                out.push_back({c, m_target.code});
            } else if (sameName(c, "LEVEL_TYPE") && !errorBook) {
                // The item table's kind; an error-book record's LEVEL_TYPE is the exam section it was made in.
                out.push_back({c, m_target.itemKind});
            } else {
                for (const Field& f : row.fields)
                    if (f.column.compare(c, Qt::CaseInsensitive) == 0) out.push_back({c, f.value});
            }
        }
        return out;
    }

    // The column that is the table's rowid, if it has one (INTEGER PRIMARY KEY).
    QString rowidColumn(const QString& table) {
        auto it = m_rowidColumns.find(table.toLower());
        if (it != m_rowidColumns.end()) return *it;
        QString name;
        const bool withoutRowid =
            m_db.scalar(QStringLiteral("select wr from pragma_table_list(?1) where schema = 'main'"), table).toInt() !=
            0;
        if (!withoutRowid) {
            Statement st = m_db.prepare(QStringLiteral("select name, type, pk from pragma_table_info(?1, 'main')"));
            st.bind(1, table);
            int keys = 0;
            while (st.next()) {
                if (st.int64(2) == 0) continue;
                ++keys;
                if (st.text(1).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) name = st.text(0);
            }
            if (keys != 1) name.clear();
        }
        m_rowidColumns.insert(table.toLower(), name);
        return name;
    }

    // Inserts the row as one unit; a row the table refuses (a constraint) stays aside, any other failure ends
    // the attachment. A rowid the table has given to another row since is given anew.
    Placement insert(const AsideRow& row, const QStringList& columns,
                     const std::function<void(QVector<Field>&)>& adjust = {}) {
        // adjust runs before the rowid check, so the ANSWER_ID rewritten by insertLatest is
        // already in the fields when they are inserted.
        QVector<Field> fields = rowFor(row, columns);
        if (adjust) adjust(fields);
        const QString rowid = rowidColumn(row.table);
        QVariant oldRowid;
        // When the row's old rowid is still free it is kept, so the record returns under its old
        // id. When another row holds it, the field is removed and the engine assigns a new one,
        // while oldRowid is kept for the mapping below.
        if (!rowid.isEmpty()) {
            for (qsizetype i = 0; i < fields.size(); ++i) {
                if (fields[i].column.compare(rowid, Qt::CaseInsensitive) != 0) continue;
                oldRowid = fields[i].value;
                if (oldRowid.isValid() &&
                    m_db.scalar(
                            QStringLiteral("select 1 from main.%1 where %2 = ?").arg(quoted(row.table), quoted(rowid)),
                            oldRowid)
                        .isValid())
                    fields.remove(i);
                break;
            }
        }
        // Nothing of the row matches the live table, so there is nothing to insert.
        if (fields.isEmpty()) return Placement::KeptAside;
        QStringList names, marks;
        for (const Field& f : fields) {
            names << quoted(f.column);
            marks << QStringLiteral("?");
        }
        try {
            // The savepoint confines a refused insert to this one row, so the caller's transaction
            // carries on with the next row.
            Savepoint unit(m_db);
            Statement st = m_db.prepare(
                QStringLiteral("insert into main.%1 (%2) values (%3)")
                    .arg(quoted(row.table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
            for (qsizetype i = 0; i < fields.size(); ++i) st.bind(static_cast<int>(i + 1), fields[i].value);
            st.exec();
            unit.release();
        } catch (const DbError& e) {
            // For example, a unique-key refusal (extended code 2067) masks to 19 and keeps the row
            // aside. Any other error is rethrown.
            if ((e.sqliteCode() & 0xff) != kSqliteConstraint) throw;
            return Placement::KeptAside;
        }
        // Records old id to new id for every placed attempt, even when the two are equal. Attempts
        // are sorted ahead of latest answers, so the map is complete before insertLatest reads it.
        if (row.kind == AsideRecordKind::PracticeAnswer && oldRowid.isValid())
            m_answerIds.insert(oldRowid.toLongLong(), m_db.lastInsertRowId());
        return Placement::Placed;
    }

    // A study record the question has already (in a chapter of its kind) is not doubled.
    std::optional<std::int64_t> existingRecord(int functionType) {
        // The lowest rowid among the target's records of this function type that lie in chapters
        // whose LEVEL_TYPE is the target's kind.
        const QVariant rowid = m_db.scalar(
            QStringLiteral("select rowid from tbl_collect where FUNCTION_TYPE = ?1 and LEVEL_ID = ?2 and TREE_ID in "
                           "(select TREE_ID from ICOM_QUESTION_TREE_TABLE where LEVEL_TYPE = ?3) order by rowid"),
            functionType, static_cast<std::int64_t>(m_target.itemId), m_target.itemKind);
        if (!rowid.isValid()) return std::nullopt;
        return rowid.toLongLong();
    }

    // Placed kinds are collected so attach can build each kind's chapter path once, after all rows
    // are done.
    Placement placeStudyRecord(const AsideRow& row, const QStringList& columns) {
        const int functionType = row.value("FUNCTION_TYPE").toInt();
        if (existingRecord(functionType)) return Placement::AlreadyThere;
        const Placement p = insert(row, columns);
        if (p == Placement::Placed) m_recordKinds.insert(functionType);
        return p;
    }

    // Both texts are kept: the question's own note first, the set-aside one after it.
    Placement placeNote(const AsideRow& row, const QStringList& columns) {
        // With no note of its own, the question simply takes the set-aside note as a new record.
        const std::optional<std::int64_t> own = existingRecord(Note);
        if (!own) {
            const Placement p = insert(row, columns);
            if (p == Placement::Placed) m_recordKinds.insert(Note);
            return p;
        }
        const QString column = [&] {
            for (const QString& c : columns)
                if (sameName(c, "notes")) return c;
            return QString();
        }();
        // Without a notes column there is no text to merge into, and the question's own note
        // stands.
        if (column.isEmpty()) return Placement::AlreadyThere;
        const QString mine =
            m_db.scalar(QStringLiteral("select %1 from tbl_collect where rowid = ?").arg(quoted(column)),
                        static_cast<std::int64_t>(*own))
                .toString();
        const QString theirs = row.value("notes").toString();
        // An empty text, or one the own note already contains (for example, the same note attached
        // twice), adds nothing.
        if (theirs.trimmed().isEmpty() || mine.contains(theirs)) return Placement::AlreadyThere;
        // For example, own "A" and set-aside "B" give "A\n\nB". A blank own note is replaced by
        // "B" alone.
        const QString joined = mine.trimmed().isEmpty() ? theirs : mine + QStringLiteral("\n\n") + theirs;
        m_db.prepare(QStringLiteral("update tbl_collect set %1 = ? where rowid = ?").arg(quoted(column)))
            .bindAll(joined, static_cast<std::int64_t>(*own))
            .exec();
        m_recordKinds.insert(Note);
        return Placement::Placed;
    }

    // The question's latest answer is the newer of the two; the set-aside one keeps its attempt's new number.
    Placement placeLatest(const AsideRow& row, const QStringList& columns) {
        // The question holds at most one latest row per LEVEL_TYPE and LEVEL_ID. If the own row is
        // as new or newer (own 1000 against set-aside 900), it stays. Otherwise (set-aside 1200)
        // the own row is replaced, but the new row keeps the own IN_PROGRESS.
        Statement st = m_db.prepare(QStringLiteral(
            "select ANSWERED_AT, IN_PROGRESS from tbl_practice_latest where LEVEL_TYPE = ? and LEVEL_ID = ?"));
        st.bindAll(m_target.itemKind, static_cast<std::int64_t>(m_target.itemId));
        QVariant inProgress = 0;
        if (st.next()) {
            if (st.int64(0) >= row.value("ANSWERED_AT").toLongLong()) return Placement::AlreadyThere;
            inProgress = st.value(1);
            // Finishes the read before the same table is written.
            st.reset();
            Savepoint unit(m_db);
            m_db.prepare(QStringLiteral("delete from tbl_practice_latest where LEVEL_TYPE = ? and LEVEL_ID = ?"))
                .bindAll(m_target.itemKind, static_cast<std::int64_t>(m_target.itemId))
                .exec();
            const Placement p = insertLatest(row, columns, inProgress);
            if (p != Placement::Placed) return p;  // the savepoint puts the question's own back
            unit.release();
            return p;
        }
        st.reset();
        // An answer of another chapter's run is no part of the progress this chapter offers to resume.
        return insertLatest(row, columns, inProgress);
    }

    // Besides setting IN_PROGRESS, an ANSWER_ID naming a renumbered attempt is pointed at that
    // attempt's new number. Other ids are left unchanged.
    Placement insertLatest(const AsideRow& row, const QStringList& columns, const QVariant& inProgress) {
        return insert(row, columns, [&](QVector<Field>& fields) {
            for (Field& f : fields) {
                if (sameName(f.column, "IN_PROGRESS")) f.value = inProgress;
                if (sameName(f.column, "ANSWER_ID") && m_answerIds.contains(f.value.toLongLong()))
                    f.value = QVariant::fromValue<qlonglong>(m_answerIds.value(f.value.toLongLong()));
            }
        });
    }

    // Looked up once per Attacher and then cached. Either table that exists and holds a report for
    // the target's LEVEL_ID and LEVEL_TYPE makes it true.
    bool targetHasFeedback() {
        if (!m_feedbackChecked) {
            m_feedbackChecked = true;
            for (const char* table : {"TBL_ERROR_FEEDBACK", "tbl_feedback_outbox"}) {
                if (!tableExists(m_db, QString::fromLatin1(table))) continue;
                if (m_db.scalar(QStringLiteral("select 1 from %1 where LEVEL_ID = ? and LEVEL_TYPE = ?")
                                    .arg(QString::fromLatin1(table)),
                                static_cast<std::int64_t>(m_target.itemId), m_target.itemKind)
                        .isValid())
                    m_targetHasFeedback = true;
            }
        }
        return m_targetHasFeedback;
    }

    Database& m_db;
    const QuestionPlace& m_target;
    QHash<QString, QStringList> m_columns;
    QHash<QString, QString> m_rowidColumns;
    // Filled by insert for placed attempts; read by insertLatest.
    QHash<qint64, qint64> m_answerIds;  // attempts given a new number: old ANSWER_ID to new
    QSet<int> m_recordKinds;            // FUNCTION_TYPEs of the study records placed
    bool m_answersJoined = false;
    bool m_memoryRestarts = false;
    bool m_feedbackChecked = false;
    bool m_targetHasFeedback = false;
};

// Rows of one old question in ASIDE_ID order. "is" compares nulls as equal, matching how keyText
// groups a null kind or id.
QVector<AsideRow> rowsOf(Database& db, const AsideKey& key) {
    QVector<AsideRow> rows;
    {
        Statement st = db.prepare(
            QStringLiteral("select ASIDE_ID, TABLE_NAME, ROW_DATA from tbl_records_aside where ITEM_KIND is ?1 and "
                           "OLD_LEVEL_ID is ?2 order by ASIDE_ID"));
        st.bind(1, key.itemKind).bind(2, key.oldItemId);
        while (st.next()) {
            AsideRow r;
            r.asideId = st.int64(0);
            r.table = st.text(1);
            r.fields.push_back({QStringLiteral("\x01json"), st.value(2)});
            rows.push_back(r);
        }
    }
    // Each value as the engine reads it from the JSON: an integer stays a 64-bit integer.
    Statement fields =
        db.prepare(QStringLiteral("select key, value from json_each(%1)").arg(readableJson(QStringLiteral("?1"))));
    for (AsideRow& r : rows) {
        // Takes the placeholder field out, so fields ends up holding only the JSON's own keys.
        const QVariant json = r.fields.takeFirst().value;
        fields.reset();
        fields.bind(1, json);
        while (fields.next()) r.fields.push_back({fields.text(0), fields.value(1)});
        // An empty object and text that is not a JSON object both leave no fields, and both count
        // as unreadable.
        r.readable = !r.fields.isEmpty();
        r.kind = recordKindOf(r.table, r.value("FUNCTION_TYPE"));
    }
    // Attempts before the latest answers that name them.
    std::stable_sort(rows.begin(), rows.end(), [](const AsideRow& a, const AsideRow& b) {
        // Orders only attempts before everything else; stable_sort keeps ASIDE_ID order within
        // each group.
        return a.kind == AsideRecordKind::PracticeAnswer && b.kind != AsideRecordKind::PracticeAnswer;
    });
    return rows;
}

}  // namespace

// Compares the printed text of the values, so a null kind or id equals only another null, and an
// integer 5 equals the text "5".
bool AsideKey::operator==(const AsideKey& other) const {
    return keyText(itemKind, oldItemId) == keyText(other.itemKind, other.oldItemId);
}

// Builds one label per kind present, in a fixed order, joined by the list separator. Absent kinds
// count 0. Non-blank notes are shown as plain text cut to noteChars each. Attempt and review
// counts take the place of the latest-answer and memory-state labels.
QString AsideQuestion::holdings(int noteChars) const {
    QStringList parts;
    const auto count = [this](AsideRecordKind k) { return counts.value(k); };
    if (count(AsideRecordKind::Collection)) parts << QStringLiteral("收藏");
    if (count(AsideRecordKind::Note)) {
        QStringList shown;
        for (const QString& n : notes)
            if (!n.trimmed().isEmpty()) shown << questionPlainText(n, noteChars);
        parts << (shown.isEmpty() ? QStringLiteral("笔记")
                                  : QStringLiteral("笔记“%1”").arg(shown.join(QStringLiteral("；"))));
    }
    if (count(AsideRecordKind::ErrorBook)) parts << QStringLiteral("错题");
    if (count(AsideRecordKind::SearchHit)) parts << QStringLiteral("查询结果");
    if (const int n = count(AsideRecordKind::PracticeAnswer))
        parts << QStringLiteral("做题记录 %1 次").arg(n);
    else if (count(AsideRecordKind::LatestAnswer))
        parts << QStringLiteral("最近一次作答");
    if (count(AsideRecordKind::Feedback) || count(AsideRecordKind::FeedbackOutbox))
        parts << (count(AsideRecordKind::FeedbackOutbox) ? QStringLiteral("反馈（未发送）") : QStringLiteral("反馈"));
    if (const int n = count(AsideRecordKind::ReviewLog))
        parts << QStringLiteral("复习记录 %1 次").arg(n);
    else if (count(AsideRecordKind::MemoryState))
        parts << QStringLiteral("复习进度");
    if (count(AsideRecordKind::Correction)) parts << QStringLiteral("更正记录");
    if (const int n = count(AsideRecordKind::Other)) parts << QStringLiteral("其他记录 %1 条").arg(n);
    return parts.join(QStringLiteral("、"));
}

// Groups every set-aside row by keyText in first-seen order. Each question keeps the first
// non-empty question text and the latest set-aside time, and counts its rows per kind. Questions
// are then ordered newest first, and stable sorting keeps first-seen order among equal times.
QVector<AsideQuestion> RecordsAside::questions() {
    QVector<AsideQuestion> out;
    if (!tableExists(m_db, QStringLiteral("tbl_records_aside"))) return out;
    QHash<QString, qsizetype> index;
    // A row whose JSON cannot be read is still listed (and kept): it reads as an empty object here.
    Statement st = m_db.prepare(
        QStringLiteral("select a.ITEM_KIND, a.OLD_LEVEL_ID, a.QUESTION_TEXT, a.SET_ASIDE_AT, a.TABLE_NAME, "
                       "(select j.value from json_each(a.data) j where lower(j.key) = 'function_type'), "
                       "(select j.value from json_each(a.data) j where lower(j.key) = 'notes') "
                       "from (select *, %1 as data from tbl_records_aside) a order by a.ASIDE_ID")
            .arg(readableJson(QStringLiteral("ROW_DATA"))));
    while (st.next()) {
        const QVariant kind = st.value(0), id = st.value(1);
        const QString k = keyText(kind, id);
        auto it = index.find(k);
        if (it == index.end()) {
            AsideQuestion q;
            q.key = {kind, id};
            it = index.insert(k, out.size());
            out.push_back(q);
        }
        // Taken by index into out, since a push_back of a new question can move the elements.
        AsideQuestion& q = out[*it];
        if (q.questionHtml.isEmpty()) q.questionHtml = st.text(2);
        q.setAsideAt = std::max(q.setAsideAt, st.int64(3));
        ++q.rows;
        // The function type and notes come from the JSON keys, matched ignoring case by the
        // lower() in the query.
        const AsideRecordKind recordKind = recordKindOf(st.text(4), st.value(5));
        q.counts[recordKind] += 1;
        if (recordKind == AsideRecordKind::Note) q.notes << st.text(6);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const AsideQuestion& a, const AsideQuestion& b) { return a.setAsideAt > b.setAsideAt; });
    return out;
}

qint64 RecordsAside::questionCount() {
    if (!tableExists(m_db, QStringLiteral("tbl_records_aside"))) return 0;
    // DISTINCT puts all null kinds or ids together, as questions() does.
    return m_db
        .scalar(QStringLiteral("select count(*) from (select distinct ITEM_KIND, OLD_LEVEL_ID from tbl_records_aside)"))
        .toLongLong();
}

// The bank row of the question with its chapter. The left join leaves the chapter title empty when
// the chapter row is missing. An unknown kind, a missing table or a missing question gives
// nullopt.
std::optional<QuestionPlace> RecordsAside::placeOf(int itemKind, std::int64_t itemId) {
    const QString table = itemTableOf(itemKind);
    if (table.isEmpty() || !tableExists(m_db, table)) return std::nullopt;
    Statement st = m_db.prepare(QStringLiteral("select i.TREE_ID, i.LEVEL_CODE, i.LEVEL_VALUE, t.TREE_TITLE from %1 i "
                                               "left join ICOM_QUESTION_TREE_TABLE t on t.TREE_ID = i.TREE_ID where "
                                               "i.LEVEL_ID = ?")
                                    .arg(table));
    st.bind(1, static_cast<std::int64_t>(itemId));
    if (!st.next()) return std::nullopt;
    return QuestionPlace{itemKind, itemId, st.int64(0), st.value(1), st.text(2), st.text(3)};
}

// Searches kinds in the given order until limit results are found. Each query asks only for the
// room left: with limit 20, a first kind giving 15 leaves 5 for the second, and any later kinds
// are skipped. The term is matched as a substring of the question text or, where the table exists,
// of any option.
QVector<QuestionPlace> RecordsAside::findByText(const QString& term, const QVector<int>& itemKinds, int limit) {
    QVector<QuestionPlace> out;
    for (int kind : itemKinds) {
        const QString table = itemTableOf(kind);
        if (table.isEmpty() || !tableExists(m_db, table) || out.size() >= limit) continue;
        const QString options = optionTableOf(kind);
        const QString inOptions =
            options.isEmpty() || !tableExists(m_db, options)
                ? QString()
                : QStringLiteral(
                      " or exists (select 1 from %1 o where o.LEVEL_ID = i.LEVEL_ID and o.QUESTION_VALUE "
                      "like ?1)")
                      .arg(options);
        Statement st = m_db.prepare(
            QStringLiteral(
                "select i.LEVEL_ID, i.TREE_ID, i.LEVEL_CODE, i.LEVEL_VALUE, t.TREE_TITLE from %1 i left join "
                "ICOM_QUESTION_TREE_TABLE t on t.TREE_ID = i.TREE_ID where i.LEVEL_VALUE like ?1%2 order by "
                "i.TREE_ID, i.LEVEL_CODE, i.LEVEL_ID limit ?2")
                .arg(table, inOptions));
        // The term is bound without escaping, so a % or _ in it acts as a LIKE wildcard.
        st.bind(1, QLatin1Char('%') + term + QLatin1Char('%')).bind(2, limit - static_cast<int>(out.size()));
        while (st.next()) out.push_back({kind, st.int64(0), st.int64(1), st.value(2), st.text(3), st.text(4)});
    }
    return out;
}

// The target is looked up before the transaction starts, so a vanished question fails without
// writing anything. Every later stage runs inside the one transaction and is lost if an error
// leaves attach before commit.
AsideAttachment RecordsAside::attach(const AsideKey& from, int itemKind, std::int64_t itemId) {
    const std::optional<QuestionPlace> target = placeOf(itemKind, itemId);
    if (!target) throw DbError::worded(QStringLiteral("所选题目已不在题库中，请重新查找。"));
    AsideAttachment result;
    Transaction tx(m_db);
    reach(AsideStep::Begun);
    Attacher attacher(m_db, *target);
    QVector<std::int64_t> done;
    for (const AsideRow& row : rowsOf(m_db, from)) {
        switch (attacher.place(row)) {
            case Placement::Placed:
                ++result.placed;
                done << row.asideId;
                break;
            case Placement::AlreadyThere:
                ++result.alreadyThere;
                done << row.asideId;
                break;
            case Placement::Dropped:
                ++result.memoryDropped;
                done << row.asideId;
                break;
            case Placement::KeptAside:
                ++result.keptAside;
                break;
        }
        reach(AsideStep::RowPlaced);
    }
    // Only after every row is in, so the rejudging sees the joined attempts and latest answers
    // together.
    if (attacher.answersJoined())
        result.verdictsChanged = rejudgePracticeAnswers(m_db, static_cast<ItemKind>(itemKind), itemId);
    reach(AsideStep::Judged);
    if (attacher.memoryRestarts())
        restartQuestionMemory(m_db, static_cast<ItemKind>(itemKind), itemId, QDateTime::currentMSecsSinceEpoch());
    reach(AsideStep::MemoryRestarted);
    // Only rows that were placed, already there or dropped are deleted. Kept rows stay for another
    // attempt.
    Statement remove = m_db.prepare(QStringLiteral("delete from tbl_records_aside where ASIDE_ID = ?"));
    for (std::int64_t id : done) {
        remove.reset();
        remove.bind(1, id).exec();
    }
    reach(AsideStep::AsideRemoved);
    RecordStore store(m_db);
    // QSet order is unspecified, so the kinds are sorted to make the path writes happen in a fixed
    // order.
    QList<int> kinds = attacher.recordKinds().values();
    std::sort(kinds.begin(), kinds.end());
    // Gives each placed kind of study record the chapter path of the target's chapter.
    for (int kind : kinds) store.ensureChapterPath(static_cast<RecordKind>(kind), target->chapterId);
    reach(AsideStep::PathsMade);
    tx.commit();
    reach(AsideStep::Committed);
    return result;
}

// Removes every row of the old question, nulls matching nulls, and returns how many rows went. It
// returns 0 when the table does not exist.
int RecordsAside::discard(const AsideKey& from) {
    if (!tableExists(m_db, QStringLiteral("tbl_records_aside"))) return 0;
    Transaction tx(m_db);
    m_db.prepare(QStringLiteral("delete from tbl_records_aside where ITEM_KIND is ?1 and OLD_LEVEL_ID is ?2"))
        .bind(1, from.itemKind)
        .bind(2, from.oldItemId)
        .exec();
    const int removed = m_db.changes();
    tx.commit();
    return removed;
}

// Replaces the process-wide callback; passing an empty function switches reporting off.
void RecordsAside::setStepProbe(std::function<void(AsideStep)> p) { probe() = std::move(p); }

// Tags are stripped before entities are decoded, so "&lt;b&gt;" survives as the visible text "<b>"
// rather than being removed. Each step is skipped when its marker character is absent.
QString questionPlainText(const QString& html, int maxChars) {
    static const QRegularExpression picture(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString s = html;
    if (s.contains(QLatin1Char('<'))) {
        s.replace(picture, QStringLiteral(" [图] "));
        s.replace(tag, QStringLiteral(" "));
    }
    if (s.contains(QLatin1Char('&'))) {
        QString decoded;
        qsizetype last = 0;
        for (auto it = numeric.globalMatch(s); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            bool ok = false;
            // Decimal or hex entity. A value that is zero, above 0x10FFFF or too large to parse
            // keeps its original text.
            const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
            decoded += s.mid(last, m.capturedStart() - last);
            decoded += ok && code > 0 && code <= 0x10FFFF
                           ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1)
                           : m.captured(0);
            last = m.capturedEnd();
        }
        s = decoded + s.mid(last);
        s.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
        s.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
        s.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
        s.replace(QLatin1String("&quot;"), QLatin1String("\""), Qt::CaseInsensitive);
        // &amp; is decoded last, so "&amp;lt;" ends as "&lt;" and is not decoded twice into "<".
        s.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive);
    }
    s.replace(blanks, QStringLiteral(" "));
    s = s.trimmed();
    // The result counts the ellipsis, so maxChars 10 on a 15-character text gives 9 characters
    // plus "…". A maxChars of 0 or less means no limit.
    if (maxChars > 0 && s.size() > maxChars) s = s.left(maxChars - 1) + QStringLiteral("…");
    return s;
}

// A display label per ItemKind; any value outside the enumerators gets the generic label.
QString itemKindName(int itemKind) {
    switch (static_cast<ItemKind>(itemKind)) {
        case ItemKind::Single:
            return QStringLiteral("单选题");
        case ItemKind::Multiple:
            return QStringLiteral("多选题");
        case ItemKind::SharedStem:
            return QStringLiteral("共用题干题");
        case ItemKind::Exercise:
            return QStringLiteral("综合练习题");
        case ItemKind::Subjective:
            return QStringLiteral("主观题");
        case ItemKind::CaseStem:
            return QStringLiteral("案例分析题");
        case ItemKind::Matching:
            return QStringLiteral("配伍题");
    }
    return QStringLiteral("题目");
}

}  // namespace examora
