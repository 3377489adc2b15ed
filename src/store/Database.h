#pragma once

#include "DbError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace examora {

class Database;

// One prepared statement. Values are bound by position (1-based) and read by index or by column name
// (case-insensitive, the first column of that name wins, as with "select *" over a join).
class Statement final {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const char* utf8) { return bind(index, QString::fromUtf8(utf8)); }
    Statement& bind(int index, const QVariant& value);
    Statement& bindNull(int index);

    template <typename... Args>
    Statement& bindAll(const Args&... args) {
        int i = 0;
        (bind(++i, args), ...);
        return *this;
    }

    // Steps once; true while a row is available.
    bool next();
    // Runs to completion (for statements that return no rows).
    void exec();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(QStringView name) const;  // -1 when absent

    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    QString text(int column) const;  // NULL reads as empty text
    QVariant value(int column) const;

    bool isNull(QStringView name) const { return isNull(requireColumn(name)); }
    std::int64_t int64(QStringView name) const { return int64(requireColumn(name)); }
    double real(QStringView name) const { return real(requireColumn(name)); }
    QString text(QStringView name) const { return text(requireColumn(name)); }
    QVariant value(QStringView name) const { return value(requireColumn(name)); }

private:
    friend class Database;
    Statement(Database* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    int requireColumn(QStringView name) const;
    [[noreturn]] void fail(int rc) const;

    Database* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// The connection to one SQLite file, encrypted page by page with a text key.
class Database final {
public:
    enum class OpenMode { ReadWrite, ReadOnly, Create };

    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Opens the file with the key and reads its schema, so a wrong key or a foreign file fails here with a
    // message that names the file. An empty key opens a plain, unencrypted file.
    void open(const QString& path, const QByteArray& key, OpenMode mode = OpenMode::ReadWrite);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    Statement prepare(const QString& sql);
    // Runs one or more statements that return no rows.
    void exec(const QString& sql);
    // First column of the first row; an empty result or NULL reads as an invalid QVariant.
    template <typename... Args>
    QVariant scalar(const QString& sql, const Args&... args) {
        Statement st = prepare(sql);
        st.bindAll(args...);
        return st.next() ? st.value(0) : QVariant();
    }
    std::int64_t lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;

    sqlite3* handle() const { return m_db; }
    [[noreturn]] void fail(int rc, const QString& context = {}) const;

private:
    sqlite3* m_db = nullptr;
    QString m_path;
};

// A write transaction: committed by commit(), rolled back when left by an error, so that a multi-row write
// is either whole or absent. Begun inside another transaction it is a part of that one (a savepoint): its
// commit() keeps its writes for the outer transaction to commit or roll back with the rest.
class Transaction final {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Database& m_db;
    bool m_done = false;
    bool m_nested = false;
};

// A nestable unit of work: released by release(), rolled back when left by an error. Inside an open
// transaction it becomes part of it; alone it commits by itself.
class Savepoint final {
public:
    explicit Savepoint(Database& db);
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    ~Savepoint();
    void release();

private:
    Database& m_db;
    bool m_done = false;
};

}  // namespace examora
