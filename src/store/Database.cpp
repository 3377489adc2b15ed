/*
 * Wraps the SQLite C API so that every failing result code throws DbError, carrying the message,
 * the extended code, the system errno and the file path. Database owns the connection handle and
 * Statement owns one prepared statement. Each Statement keeps a pointer back to its Database in
 * order to raise errors, so the Database must outlive its statements. Opening sets the cipher and
 * key before any read and then reads the schema to prove the key. Transaction and Savepoint send
 * the begin/commit or savepoint/release SQL and roll back in their destructors unless they were
 * finished.
 */
#include "Database.h"
#include "StoreLogging.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace examora {

namespace {

// With a handle, the connection's own message is used, which can be more specific. Without one
// (the open failed before a handle existed), the generic text for the code is used.
QString sqliteMessage(sqlite3* db, int rc) {
    if (db) return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

}  // namespace

// ---- Statement -------------------------------------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) {
    // The moved-from statement is left empty, so its destructor finalises nothing;
    // sqlite3_finalize accepts a null pointer.
    other.m_stmt = nullptr;
    other.m_db = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held until now is finalised before the other is taken over; otherwise it
        // would never be freed.
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
        other.m_db = nullptr;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::fail(int rc) const {
    // The statement's SQL text goes to Database::fail as context, so the error shows which
    // statement failed.
    const char* sql = m_stmt ? sqlite3_sql(m_stmt) : nullptr;
    m_db->fail(rc, sql ? QString::fromUtf8(sql) : QString());
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (int rc = sqlite3_bind_int64(m_stmt, index, value); rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (int rc = sqlite3_bind_double(m_stmt, index, value); rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed on
    // return. The explicit byte length keeps embedded NULs and needs no terminator.
    if (int rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bind(int index, const QVariant& value) {
    // A null variant and an invalid variant both bind SQL NULL.
    if (value.isNull() || !value.isValid()) return bindNull(index);
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        // All integer kinds widen to 64 bits; Bool binds as 0 or 1.
        case QMetaType::Bool:
            return bind(index, static_cast<std::int64_t>(value.toLongLong()));
        case QMetaType::Double:
        case QMetaType::Float:
            return bind(index, value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            if (int rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(),
                                             static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
                rc != SQLITE_OK)
                fail(rc);
            return *this;
        }
        // Any other type, QString included, binds as its toString() text.
        default:
            return bind(index, value.toString());
    }
}

Statement& Statement::bindNull(int index) {
    if (int rc = sqlite3_bind_null(m_stmt, index); rc != SQLITE_OK) fail(rc);
    return *this;
}

bool Statement::next() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // fail is [[noreturn]], so nothing follows it. Errors such as SQLITE_BUSY after the busy
    // timeout surface here as DbError.
    fail(rc);
}

void Statement::exec() {
    // Any rows produced are stepped through and thrown away.
    while (next()) {
    }
}

void Statement::reset() {
    // Rewinds the statement for another run. Clearing the bindings makes unbound parameters NULL
    // instead of reusing the last values.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString Statement::columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }

int Statement::columnIndex(QStringView name) const {
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        const char* c = sqlite3_column_name(m_stmt, i);
        // Example: in "select * from a join b", where both tables have ID, columnIndex(u"id")
        // returns a's column, the first one found.
        if (c && QString::fromUtf8(c).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// Used by the by-name readers. A missing column throws with the statement text instead of reading
// at index -1.
int Statement::requireColumn(QStringView name) const {
    const int i = columnIndex(name);
    if (i < 0) {
        const char* sql = sqlite3_sql(m_stmt);
        throw DbError(
            QStringLiteral("查询结果中没有列 %1：%2").arg(name.toString(), QString::fromUtf8(sql ? sql : "")));
    }
    return i;
}

bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

double Statement::real(int column) const { return sqlite3_column_double(m_stmt, column); }

QString Statement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!p) return QString();
    // The length comes from sqlite3_column_bytes after sqlite3_column_text, in the order the API
    // needs. Text with an embedded NUL is therefore not cut short.
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
}

QVariant Statement::value(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            // Integers stay 64-bit as qlonglong, so large ids are not truncated.
            return QVariant::fromValue<qlonglong>(sqlite3_column_int64(m_stmt, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, column);
        case SQLITE_TEXT:
            return text(column);
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
            // A zero-length blob gives an empty QByteArray.
            return QByteArray(p, sqlite3_column_bytes(m_stmt, column));
        }
        default:
            return QVariant();
    }
}

// ---- Database --------------------------------------------------------------------------------------------

Database::~Database() { close(); }

void Database::open(const QString& path, const QByteArray& key, OpenMode mode) {
    // Any previous connection is dropped first. m_path is set before the checks so that every
    // error names this file.
    close();
    m_path = path;
    const QString shown = QDir::toNativeSeparators(path);
    // Outside Create mode a missing file gets its own worded message before SQLite is asked to
    // open it.
    if (mode != OpenMode::Create && !QFileInfo(path).isFile())
        throw DbError::worded(QStringLiteral("题库文件不存在：%1").arg(shown), SQLITE_CANTOPEN, path);

    // NOMUTEX sets SQLite's multi-thread mode: the connection must not be used by two threads at
    // once.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case OpenMode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case OpenMode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case OpenMode::Create:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
    }
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can return a handle even when it fails. That handle still has to be closed,
    // so its message and errno are read from it first.
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = sqliteMessage(db, rc);
        const int sysErrno = db ? sqlite3_system_errno(db) : 0;
        if (db) rc = sqlite3_extended_errcode(db);
        sqlite3_close(db);
        throw DbError(QStringLiteral("无法打开题库文件 %1：%2").arg(shown, why), rc, sysErrno, path);
    }
    // Turns on extended codes for every later error on this connection, so each DbError carries
    // the subtype of the code.
    sqlite3_extended_result_codes(db, 1);
    if (!key.isEmpty()) {
        // The cipher is named explicitly so that a change of the engine's default never changes the file format.
        sqlite3mc_config(db, "cipher", sqlite3mc_cipher_index("chacha20"));
        // The key is set before the first read of the file. An empty key skips both the cipher
        // setting and the key, and the file is read as plain SQLite.
        rc = sqlite3_key_v2(db, "main", key.constData(), static_cast<int>(key.size()));
        if (rc != SQLITE_OK) {
            const QString why = sqliteMessage(db, rc);
            sqlite3_close(db);
            throw DbError(QStringLiteral("无法打开题库文件 %1：%2").arg(shown, why), rc, 0, path);
        }
    }
    // Reading the schema decrypts the first page: a wrong key or a foreign file fails here, not later.
    rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = sqliteMessage(db, rc);
        const int sysErrno = sqlite3_system_errno(db);
        sqlite3_close(db);
        throw DbError(
            QStringLiteral("无法打开题库文件 %1：密钥不对，或文件已损坏、不是本程序的题库（%2）。").arg(shown, why), rc,
            sysErrno, path);
    }
    // Waits up to 5000 ms for another connection's lock before a statement fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    // The handle is stored only after every check has passed, so isOpen() stays false after any
    // thrown error.
    m_db = db;
}

void Database::close() {
    if (m_db) {
        // Statements still alive would keep the file open; close_v2 defers until they are finalised.
        sqlite3_close_v2(m_db);
        // The handle is cleared at once, so isOpen() is false even while SQLite delays the real
        // close.
        m_db = nullptr;
    }
}

void Database::fail(int rc, const QString& context) const {
    const QString why = sqliteMessage(m_db, rc);
    const int sysErrno = m_db ? sqlite3_system_errno(m_db) : 0;
    // The context, usually the SQL text, goes on a second line of the message.
    if (context.isEmpty()) throw DbError(QStringLiteral("题库操作失败：%1").arg(why), rc, sysErrno, m_path);
    throw DbError(QStringLiteral("题库操作失败：%1\n语句：%2").arg(why, context), rc, sysErrno, m_path);
}

Statement Database::prepare(const QString& sql) {
    // A closed connection throws a worded SQLITE_MISUSE error. The error names the path, or uses a
    // general message when no open was ever tried (empty path).
    if (!m_db) {
        const QString shown = QDir::toNativeSeparators(m_path);
        throw DbError::worded(m_path.isEmpty()
                                  ? QStringLiteral("题库未打开，请重新启动本程序。")
                                  : QStringLiteral("题库 %1 未打开，请检查题库文件后重新启动本程序。").arg(shown),
                              SQLITE_MISUSE, m_path, QStringLiteral("无法执行：%1").arg(sql));
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc, sql);
    // SQL made only of whitespace or comments prepares to a null statement. A query that returns
    // no rows takes its place, so next() returns false instead of stepping a null pointer.
    if (!stmt) {  // blank statement: nothing to run
        sqlite3_prepare_v2(m_db, "select 1 where 0", -1, &stmt, nullptr);
    }
    return Statement(this, stmt);
}

void Database::exec(const QString& sql) {
    if (!m_db) prepare(sql);  // throws the "not open" error
    char* err = nullptr;
    // sqlite3_exec runs each statement in the text in turn and stops at the first error. SQLite
    // allocates err, so it must be freed with sqlite3_free.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString why = err ? QString::fromUtf8(err) : sqliteMessage(m_db, rc);
        sqlite3_free(err);
        throw DbError(QStringLiteral("题库操作失败：%1\n语句：%2").arg(why, sql), sqlite3_extended_errcode(m_db),
                      sqlite3_system_errno(m_db), m_path);
    }
}

std::int64_t Database::lastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

int Database::changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

// With autocommit off, a begin or a savepoint is open on this connection.
bool Database::inTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

// ---- Transaction -----------------------------------------------------------------------------------------

Transaction::Transaction(Database& db) : m_db(db), m_nested(db.inTransaction()) {
    // An outer transaction uses begin immediate, which takes the write lock at once, so a busy
    // conflict shows up here and not at the first write. Inside an open transaction a savepoint is
    // used instead.
    m_db.exec(m_nested ? QStringLiteral("savepoint examora_nested") : QStringLiteral("begin immediate"));
}

Transaction::~Transaction() {
    if (m_nested) {
        // When the engine has already rolled back the whole transaction after an error,
        // inTransaction() is false and nothing is sent. Otherwise, rollback to followed by release
        // undoes only this part and removes the savepoint.
        if (!m_done && m_db.isOpen() && m_db.inTransaction()) {
            const int rc = sqlite3_exec(m_db.handle(), "rollback to examora_nested; release examora_nested", nullptr,
                                        nullptr, nullptr);
            if (rc != SQLITE_OK) qCWarning(lcStore) << "rollback to savepoint failed:" << sqlite3_errstr(rc);
        }
        return;
    }
    if (!m_done && m_db.isOpen() && m_db.inTransaction()) {
        // A destructor cannot throw: a failed rollback leaves only this trace.
        const int rc = sqlite3_exec(m_db.handle(), "rollback", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) qCWarning(lcStore) << "rollback failed:" << sqlite3_errstr(rc);
    }
}

void Transaction::commit() {
    // m_done is set only after exec succeeds. A commit that throws therefore still rolls back in
    // the destructor.
    m_db.exec(m_nested ? QStringLiteral("release examora_nested") : QStringLiteral("commit"));
    m_done = true;
}

// ---- Savepoint -------------------------------------------------------------------------------------------

Savepoint::Savepoint(Database& db) : m_db(db) { m_db.exec(QStringLiteral("savepoint examora_unit")); }

Savepoint::~Savepoint() {
    // A failed write may have made the engine roll back the whole transaction already, savepoint and all.
    if (!m_done && m_db.isOpen() && m_db.inTransaction()) {
        const int rc =
            sqlite3_exec(m_db.handle(), "rollback to examora_unit; release examora_unit", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) qCWarning(lcStore) << "rollback to savepoint failed:" << sqlite3_errstr(rc);
    }
}

void Savepoint::release() {
    // When no transaction was open, the savepoint began one, and this release commits it. Inside a
    // transaction, the release keeps the writes for the outer commit or rollback.
    m_db.exec(QStringLiteral("release examora_unit"));
    m_done = true;
}

}  // namespace examora
