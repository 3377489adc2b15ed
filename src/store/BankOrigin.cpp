/*
 * Works out and stores which shipped bank a candidate's bank was made from. The identity is
 * "build:" plus the bank's build id when one is present, otherwise "sha256:" plus the hash of the
 * whole file. It is kept as a single row in tbl_bank_origin.
 */
#include "BankOrigin.h"

#include "BankSchema.h"
#include "Database.h"
#include "DbError.h"
#include "ItemFingerprint.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace examora {

namespace {

// Streams the whole file through SHA-256 and returns lowercase hex. Failing to open or read the
// file throws DbError with the path and Qt's error text.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        throw DbError(QStringLiteral("无法读取 %1：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return hash.result().toHex();
}

}  // namespace

QString shippedIdentityOf(const QString& shippedBank) {
    QString buildId;
    {
        Database db;
        openBank(db, shippedBank, true);
        buildId = readBuildId(db);
    }
    if (!buildId.isEmpty()) return buildIdentity(buildId);
    return QStringLiteral("sha256:") + QString::fromLatin1(fileHash(shippedBank));
}

QString buildIdentity(const QString& buildId) { return QStringLiteral("build:") + buildId; }

QString readBankOrigin(Database& db) {
    // A bank without the table gives an empty identity rather than an SQL error.
    if (!db.scalar(QStringLiteral("select 1 from sqlite_master where type = 'table' and name = 'tbl_bank_origin'"))
             .isValid())
        return {};
    return db.scalar(QStringLiteral("select SHIPPED_IDENTITY from tbl_bank_origin limit 1")).toString();
}

void writeBankOrigin(Database& db, const QString& identity) {
    // The create, delete and insert run in one transaction, so the table ends with exactly the new
    // row, or stays as it was on failure.
    Transaction tx(db);
    db.exec(QStringLiteral("create table if not exists tbl_bank_origin (SHIPPED_IDENTITY TEXT NOT NULL)"));
    db.exec(QStringLiteral("delete from tbl_bank_origin"));
    db.prepare(QStringLiteral("insert into tbl_bank_origin (SHIPPED_IDENTITY) values (?)")).bind(1, identity).exec();
    tx.commit();
}

}  // namespace examora
