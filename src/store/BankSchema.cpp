#include "BankSchema.h"

#include "BankCodes.h"
#include "Database.h"
#include "OwnTables.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace examora {

namespace {

// Declared types keep the rules the program relies on: ids and codes have INTEGER affinity, so the text 3
// equals the number 3 and max(LEVEL_CODE) is numeric; texts are TEXT; outline keys are REAL.
constexpr const char* kSchema = R"SQL(
create table ICOM_OUTLINE_TABLE (OUTLINE_ID REAL, ICO_OUTLINE_ID REAL, SUBJECT_ID REAL, OUTLINE_TITLE VARCHAR(100));
create index idx_outline_id on ICOM_OUTLINE_TABLE (OUTLINE_ID);
create table ICOM_OUTLINE_VALUE_TABLE (OUTLINE_ID NUMERIC, OUTLINE_VALUE_STR TEXT);
create index idx_outline_value on ICOM_OUTLINE_VALUE_TABLE (OUTLINE_ID);

create table ICOM_QUESTION_TREE_TABLE (TREE_ID INTEGER PRIMARY KEY, ICO_TREE_ID INTEGER, TREE_TITLE TEXT,
  LEVEL_TYPE INTEGER, ORDERNUMBER INTEGER, SUBJECT_ID NUMERIC);
create index idx_tree_parent on ICOM_QUESTION_TREE_TABLE (ICO_TREE_ID, ORDERNUMBER);

create table ICOM_RADIO_LEVEL_TABLE (LEVEL_ID INTEGER PRIMARY KEY, TREE_ID INTEGER, LEVEL_CODE INTEGER,
  LEVEL_VALUE TEXT, EXPLAIN_VALUE TEXT, config_id INTEGER, SUBJECT_ID NUMERIC);
create table ICOM_CHECK_LEVEL_TABLE (LEVEL_ID INTEGER PRIMARY KEY, TREE_ID INTEGER, LEVEL_CODE INTEGER,
  LEVEL_VALUE TEXT, EXPLAIN_VALUE TEXT, config_id INTEGER, SUBJECT_ID NUMERIC);
create table ICOM_ALL_LEVEL_TABLE (LEVEL_ID INTEGER PRIMARY KEY, TREE_ID INTEGER, LEVEL_CODE INTEGER,
  LEVEL_VALUE TEXT, EXPLAIN_VALUE TEXT, config_id INTEGER, UPPER_LEVEL_ID INTEGER, SUBJECT_ID NUMERIC,
  level_type INTEGER);
create table ICOM_EXERCISE_LEVEL_TABLE (LEVEL_ID INTEGER PRIMARY KEY, TREE_ID INTEGER, LEVEL_CODE INTEGER,
  LEVEL_VALUE TEXT, EXPLAIN_VALUE TEXT, config_id INTEGER, UPPER_LEVEL_ID INTEGER, level_type INTEGER,
  Answer_Count INTEGER, ANSWER TEXT);
create table ICOM_MAIN_LEVEL_TABLE (LEVEL_ID INTEGER PRIMARY KEY, TREE_ID INTEGER, LEVEL_CODE INTEGER,
  LEVEL_VALUE TEXT, EXPLAIN_VALUE TEXT, config_id INTEGER, UPPER_LEVEL_ID INTEGER);
create table ICOM_B_RADIO_LEVEL_TABLE (LEVEL_ID INTEGER PRIMARY KEY, TREE_ID INTEGER, LEVEL_CODE INTEGER,
  LEVEL_VALUE TEXT, EXPLAIN_VALUE TEXT, config_id INTEGER, UPPER_LEVEL_ID INTEGER, Answer_Count INTEGER,
  ANSWER TEXT);

create index idx_radio_tree on ICOM_RADIO_LEVEL_TABLE (TREE_ID, config_id, LEVEL_CODE);
create index idx_radio_code on ICOM_RADIO_LEVEL_TABLE (TREE_ID, LEVEL_CODE);
create index idx_check_tree on ICOM_CHECK_LEVEL_TABLE (TREE_ID, config_id, LEVEL_CODE);
create index idx_check_code on ICOM_CHECK_LEVEL_TABLE (TREE_ID, LEVEL_CODE);
create index idx_all_tree on ICOM_ALL_LEVEL_TABLE (TREE_ID, config_id, LEVEL_CODE);
create index idx_all_code on ICOM_ALL_LEVEL_TABLE (TREE_ID, LEVEL_CODE);
create index idx_all_upper on ICOM_ALL_LEVEL_TABLE (UPPER_LEVEL_ID, config_id, LEVEL_CODE);
create index idx_exercise_tree on ICOM_EXERCISE_LEVEL_TABLE (TREE_ID, level_type, LEVEL_CODE);
create index idx_exercise_code on ICOM_EXERCISE_LEVEL_TABLE (TREE_ID, LEVEL_CODE);
create index idx_exercise_upper on ICOM_EXERCISE_LEVEL_TABLE (UPPER_LEVEL_ID, config_id, LEVEL_CODE);
create index idx_main_tree on ICOM_MAIN_LEVEL_TABLE (TREE_ID, config_id, LEVEL_CODE);
create index idx_main_code on ICOM_MAIN_LEVEL_TABLE (TREE_ID, LEVEL_CODE);
create index idx_main_upper on ICOM_MAIN_LEVEL_TABLE (UPPER_LEVEL_ID, config_id, LEVEL_CODE);
create index idx_bradio_tree on ICOM_B_RADIO_LEVEL_TABLE (TREE_ID, config_id, LEVEL_CODE);
create index idx_bradio_code on ICOM_B_RADIO_LEVEL_TABLE (TREE_ID, LEVEL_CODE);
create index idx_bradio_upper on ICOM_B_RADIO_LEVEL_TABLE (UPPER_LEVEL_ID, config_id, LEVEL_CODE);

create table ICOM_RADIO_QUESTION_TABLE (QUESTION_ID INTEGER PRIMARY KEY, LEVEL_ID INTEGER, QUESTION_CODE TEXT,
  QUESTION_VALUE TEXT, IF_RIGHT INTEGER);
create table ICOM_CHECK_QUESTION_TABLE (QUESTION_ID INTEGER PRIMARY KEY, LEVEL_ID INTEGER, QUESTION_CODE TEXT,
  QUESTION_VALUE TEXT, IF_RIGHT INTEGER);
create table ICOM_ALL_QUESTION_TABLE (QUESTION_ID INTEGER PRIMARY KEY, LEVEL_ID INTEGER, QUESTION_CODE TEXT,
  QUESTION_VALUE TEXT, IF_RIGHT INTEGER);
create table ICOM_EXERCISE_QUESTION_TABLE (QUESTION_ID INTEGER PRIMARY KEY, LEVEL_ID INTEGER, QUESTION_CODE TEXT,
  QUESTION_VALUE TEXT, IF_RIGHT INTEGER);
create index idx_radio_options on ICOM_RADIO_QUESTION_TABLE (LEVEL_ID, QUESTION_CODE);
create index idx_check_options on ICOM_CHECK_QUESTION_TABLE (LEVEL_ID, QUESTION_CODE);
create index idx_all_options on ICOM_ALL_QUESTION_TABLE (LEVEL_ID, QUESTION_CODE);
create index idx_exercise_options on ICOM_EXERCISE_QUESTION_TABLE (LEVEL_ID, QUESTION_CODE);

create table ICOM_SUBJECT_TYPE_CONFIG (CONFIG_ID INTEGER PRIMARY KEY, SUBJECT_TYPE_ID INTEGER);
create table ICOM_SUBJECT_TYPE_TABLE (SUBJECT_TYPE_ID INTEGER PRIMARY KEY, SUBJECT_TYPE_TITLE TEXT);

create table problem_type_config (CONFIG_ID INTEGER, SUBJECT_TYPE_ID INTEGER, SUBJECT_TYPE_TITLE TEXT,
  PROBLEM_NO INTEGER, Real_Type_id INTEGER);
create table ICOM_Person_Machine (LEVEL_ID INTEGER, SUBJECT_ID NUMERIC, TREE_ID INTEGER, UPPER_LEVEL_ID INTEGER,
  LEVEL_VALUE TEXT, EXPLAIN_VALUE TEXT, LEVEL_CODE TEXT, LEVEL_TYPE INTEGER, LSID INTEGER, serino TEXT,
  IF_TRUE INTEGER NOT NULL DEFAULT 0, USER_ANSWER TEXT, CONFIG_ID INTEGER);
create index idx_exam_level on ICOM_Person_Machine (LEVEL_ID);
create index idx_exam_type on ICOM_Person_Machine (LEVEL_TYPE, LSID);
create table ICOM_Person_Machine_Answer (LEVEL_ID INTEGER, QUESTION_ID INTEGER, QUESTION_VALUE TEXT,
  IF_RIGHT INTEGER, QUESTION_CODE TEXT);
create index idx_exam_answer on ICOM_Person_Machine_Answer (LEVEL_ID, QUESTION_CODE);
create table TBL_KNOWLEDGE_SCORE (SUBJECT_TYPE_ID REAL, SUBJECT_TYPE_TITLE VARCHAR(100), PROBLEM_TOTAL REAL,
  RIGHT_TOTAL REAL, SCORE_TOTAL REAL, SCORE REAL, ACCURACY REAL);

create table tbl_collect (LEVEL_ID INTEGER, LEVEL_TYPE INTEGER, TREE_ID INTEGER, FUNCTION_TYPE INTEGER, notes TEXT);
create index idx_collect_kind on tbl_collect (FUNCTION_TYPE, LEVEL_ID);
create index idx_collect_tree on tbl_collect (FUNCTION_TYPE, TREE_ID);
create table COLLECT_TREE (TREE_ID INTEGER, ICO_TREE_ID INTEGER, SUBJECT_ID NUMERIC, TREE_TITLE TEXT,
  LEVEL_TYPE INTEGER, FUNCTION_TYPE INTEGER);
create index idx_collect_tree_kind on COLLECT_TREE (FUNCTION_TYPE, TREE_ID);

create table tbl_temp_threetree (TREE_ID INTEGER, TREE_TITLE TEXT, LEVEL_TYPE INTEGER, problem_count INTEGER,
  chapters TEXT, ORDERNUMBER INTEGER);

create table TBL_ERROR_FEEDBACK (LEVEL_ID INTEGER, LEVEL_TYPE INTEGER, FEEDBACK_CONTENT TEXT,
  image_not_show INTEGER DEFAULT 0, not_in_outline INTEGER DEFAULT 0, not_in_subject INTEGER DEFAULT 0,
  old_problem INTEGER DEFAULT 0, error_word INTEGER DEFAULT 0, train_not_stem INTEGER DEFAULT 0,
  train_not_image INTEGER DEFAULT 0, train_not_answer INTEGER DEFAULT 0, train_error_word INTEGER DEFAULT 0,
  repeat_problem INTEGER DEFAULT 0);
create index idx_feedback_item on TBL_ERROR_FEEDBACK (LEVEL_ID, LEVEL_TYPE);

create table TBL_SETDATE (id INTEGER, KAOSDATE TEXT);
create table kemu (ID TEXT, mz TEXT);
)SQL";

// Our own tables. LEVEL_TYPE is the ItemKind of the chapter the answer was given in, which names the item table:
// ids are unique only within their table. LEVEL_CODE is the question's number on the answer sheet.
// IF_RIGHT is 1 for a right and 0 for a wrong verdict; ANSWERED_AT is milliseconds since 1970 (UTC); SOURCE says
// where the answer was given (0 chapter practice, 1 the mistakes set, 2 the exam's error book, 3 a page of the record
// browser, 4 today's review). IN_PROGRESS is 1 while the answer belongs to the chapter's progress that a reopening
// offers to resume. A row of tbl_practice_answer is one attempt: every judgment of a question until another question is
// answered in the same window, holding the last answer and verdict. STARTED_AT (ms since 1970, UTC) is when the attempt
// began (the question came into view or the previous answer was given) and MS_SPENT the time spent on it, each stretch
// without an answer counted up to a limit; both are null in rows written before attempts were kept.
constexpr const char* kPracticeSchema = R"SQL(
create table if not exists tbl_practice_answer (ANSWER_ID INTEGER PRIMARY KEY, LEVEL_ID INTEGER NOT NULL,
  LEVEL_TYPE INTEGER NOT NULL, TREE_ID INTEGER NOT NULL, LEVEL_CODE INTEGER, USER_ANSWER TEXT NOT NULL,
  IF_RIGHT INTEGER NOT NULL, ANSWERED_AT INTEGER NOT NULL, SOURCE INTEGER NOT NULL DEFAULT 0, STARTED_AT INTEGER,
  MS_SPENT INTEGER);
create index if not exists idx_practice_answer_item on tbl_practice_answer (LEVEL_TYPE, LEVEL_ID);
create index if not exists idx_practice_answer_time on tbl_practice_answer (ANSWERED_AT);
create table if not exists tbl_practice_latest (LEVEL_TYPE INTEGER NOT NULL, LEVEL_ID INTEGER NOT NULL,
  TREE_ID INTEGER NOT NULL, LEVEL_CODE INTEGER, USER_ANSWER TEXT NOT NULL, IF_RIGHT INTEGER NOT NULL,
  ANSWERED_AT INTEGER NOT NULL, IN_PROGRESS INTEGER NOT NULL DEFAULT 1, ANSWER_ID INTEGER NOT NULL,
  PRIMARY KEY (LEVEL_TYPE, LEVEL_ID)) without rowid;
create index if not exists idx_practice_latest_tree on tbl_practice_latest (TREE_ID, LEVEL_TYPE, IN_PROGRESS);
create index if not exists idx_practice_latest_wrong on tbl_practice_latest (IF_RIGHT, TREE_ID);
)SQL";

// Every submitted mock paper, kept for the study report (TBL_KNOWLEDGE_SCORE holds the last paper only).
// SUBMITTED_AT is milliseconds since 1970 (UTC); TITLE_LEVEL the title level chosen on the candidate card (0 full,
// 1 deputy senior) and TITLE its caption; the totals are the sums of the paper's sections, which have a row each.
constexpr const char* kExamHistorySchema = R"SQL(
create table if not exists tbl_exam_paper (PAPER_ID INTEGER PRIMARY KEY, SUBMITTED_AT INTEGER NOT NULL,
  TITLE_LEVEL INTEGER NOT NULL, TITLE TEXT NOT NULL, MINUTES_USED INTEGER NOT NULL, PROBLEM_TOTAL INTEGER NOT NULL,
  RIGHT_TOTAL INTEGER NOT NULL, SCORE_TOTAL REAL NOT NULL, SCORE REAL NOT NULL);
create index if not exists idx_exam_paper_time on tbl_exam_paper (SUBMITTED_AT);
create table if not exists tbl_exam_paper_section (PAPER_ID INTEGER NOT NULL, SUBJECT_TYPE_ID INTEGER NOT NULL,
  SUBJECT_TYPE_TITLE TEXT NOT NULL, PROBLEM_TOTAL INTEGER NOT NULL, RIGHT_TOTAL INTEGER NOT NULL,
  SCORE_TOTAL REAL NOT NULL, SCORE REAL NOT NULL, PRIMARY KEY (PAPER_ID, SUBJECT_TYPE_ID)) without rowid;
)SQL";

void tune(Database& db) {
    // A committed write must survive a crash of the program and of the machine: rollback journal with a full
    // sync at every commit.
    db.exec(
        QStringLiteral("pragma journal_mode=delete; pragma synchronous=full; pragma foreign_keys=off; "
                       "pragma cache_size=-65536"));
}

}  // namespace

QByteArray bankKey() { return QByteArrayLiteral("Qz7#kT2!wM9$pL4&vB6x"); }

void createBankSchema(Database& db) {
    Transaction tx(db);
    db.exec(QString::fromUtf8(kSchema));
    db.exec(QStringLiteral("pragma application_id=%1; pragma user_version=%2")
                .arg(kBankApplicationId)
                .arg(kBankSchemaVersion));
    tx.commit();
}

void openBank(Database& db, const QString& path, bool readOnly) {
    db.open(path, bankKey(), readOnly ? Database::OpenMode::ReadOnly : Database::OpenMode::ReadWrite);
    const QString shown = QDir::toNativeSeparators(path);
    const qint64 appId = db.scalar(QStringLiteral("pragma application_id")).toLongLong();
    if (appId != kBankApplicationId) {
        db.close();
        throw DbError(QStringLiteral("无法打开题库文件 %1：这不是本程序的题库。").arg(shown), SQLITE_NOTADB, 0, path);
    }
    const qint64 version = db.scalar(QStringLiteral("pragma user_version")).toLongLong();
    if (version > kBankSchemaVersion) {
        db.close();
        throw DbError::worded(
            QStringLiteral("题库文件 %1 的版本（%2）比本程序新，请先升级程序。").arg(shown).arg(version), 0, path);
    }
    if (readOnly) return;
    tune(db);
    try {
        ensureOwnTables(db);
    } catch (const DbError& e) {
        // A bank on a medium that cannot be written still opens for reading; recording answers will report it.
        qWarning().noquote() << "tables of our own not created:" << e.message();
    }
}

void createBank(Database& db, const QString& path) {
    db.open(path, bankKey(), Database::OpenMode::Create);
    tune(db);
    const qint64 tables = db.scalar(QStringLiteral("select count(*) from sqlite_master")).toLongLong();
    if (tables == 0) createBankSchema(db);
    // Banks the tool makes carry our own tables already, so that opening them writes nothing.
    ensureOwnTables(db);
}

void ensurePracticeTables(Database& db) {
    // Checked first, so that opening a bank that has them writes nothing.
    const qint64 present = db.scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and name in "
                                                    "('idx_practice_latest_wrong', 'idx_practice_answer_time')"))
                               .toLongLong();
    const auto attemptColumns = [&db] {
        return db
            .scalar(QStringLiteral("select count(*) from pragma_table_info('tbl_practice_answer') where "
                                   "upper(name) in ('STARTED_AT', 'MS_SPENT')"))
            .toLongLong();
    };
    if (present == 2 && attemptColumns() == 2) return;
    Transaction tx(db);
    db.exec(QString::fromUtf8(kPracticeSchema));
    // A history written before attempts were kept gains their two columns, empty for the rows it has.
    const QStringList columns = {QStringLiteral("STARTED_AT"), QStringLiteral("MS_SPENT")};
    for (const QString& column : columns) {
        const bool has = db.scalar(QStringLiteral("select 1 from pragma_table_info('tbl_practice_answer') where "
                                                  "upper(name) = ?"),
                                   column)
                             .isValid();
        if (!has) db.exec(QStringLiteral("alter table tbl_practice_answer add column %1 INTEGER").arg(column));
    }
    tx.commit();
}

void ensureExamHistoryTables(Database& db) {
    if (db.scalar(QStringLiteral("select 1 from sqlite_master where type='index' and name='idx_exam_paper_time'"))
            .isValid())
        return;
    Transaction tx(db);
    db.exec(QString::fromUtf8(kExamHistorySchema));
    tx.commit();
}

const QVector<TableColumns>& examHistoryTableColumns() {
    static const QVector<TableColumns> tables = {
        {QStringLiteral("tbl_exam_paper"),
         {QStringLiteral("paper_id"), QStringLiteral("submitted_at"), QStringLiteral("title_level"),
          QStringLiteral("title"), QStringLiteral("minutes_used"), QStringLiteral("problem_total"),
          QStringLiteral("right_total"), QStringLiteral("score_total"), QStringLiteral("score")}},
        {QStringLiteral("tbl_exam_paper_section"),
         {QStringLiteral("paper_id"), QStringLiteral("subject_type_id"), QStringLiteral("subject_type_title"),
          QStringLiteral("problem_total"), QStringLiteral("right_total"), QStringLiteral("score_total"),
          QStringLiteral("score")}},
    };
    return tables;
}

const QVector<TableColumns>& practiceTableColumns() {
    static const QVector<TableColumns> tables = {
        {QStringLiteral("tbl_practice_answer"),
         {QStringLiteral("answer_id"), QStringLiteral("level_id"), QStringLiteral("level_type"),
          QStringLiteral("tree_id"), QStringLiteral("level_code"), QStringLiteral("user_answer"),
          QStringLiteral("if_right"), QStringLiteral("answered_at"), QStringLiteral("source")}},
        {QStringLiteral("tbl_practice_latest"),
         {QStringLiteral("level_type"), QStringLiteral("level_id"), QStringLiteral("tree_id"),
          QStringLiteral("level_code"), QStringLiteral("user_answer"), QStringLiteral("if_right"),
          QStringLiteral("answered_at"), QStringLiteral("in_progress"), QStringLiteral("answer_id")}},
    };
    return tables;
}

QString itemTableOf(int itemKind) {
    switch (static_cast<ItemKind>(itemKind)) {
        case ItemKind::Single:
            return QStringLiteral("ICOM_RADIO_LEVEL_TABLE");
        case ItemKind::Multiple:
            return QStringLiteral("ICOM_CHECK_LEVEL_TABLE");
        case ItemKind::SharedStem:
            return QStringLiteral("ICOM_ALL_LEVEL_TABLE");
        case ItemKind::Exercise:
            return QStringLiteral("ICOM_EXERCISE_LEVEL_TABLE");
        case ItemKind::Subjective:
            return QStringLiteral("ICOM_MAIN_LEVEL_TABLE");
        case ItemKind::Matching:
            return QStringLiteral("ICOM_B_RADIO_LEVEL_TABLE");
        default:
            return QString();
    }
}

QString optionTableOf(int itemKind) {
    switch (static_cast<ItemKind>(itemKind)) {
        case ItemKind::Single:
            return QStringLiteral("ICOM_RADIO_QUESTION_TABLE");
        case ItemKind::Multiple:
            return QStringLiteral("ICOM_CHECK_QUESTION_TABLE");
        case ItemKind::SharedStem:
            return QStringLiteral("ICOM_ALL_QUESTION_TABLE");
        case ItemKind::Exercise:
            return QStringLiteral("ICOM_EXERCISE_QUESTION_TABLE");
        default:
            return QString();
    }
}

}  // namespace examora
