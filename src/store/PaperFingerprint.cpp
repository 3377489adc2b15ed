/*
 * Hashes every row of the exam table, in a fixed order, into a SHA-256 hex string, or returns an
 * empty string when the table is empty.
 */
#include "PaperFingerprint.h"

#include "Database.h"

#include <QCryptographicHash>

namespace examora {

QString paperFingerprint(Database& db, const QString& schema) {
    Statement st =
        db.prepare(QStringLiteral("select LSID, LEVEL_ID, LEVEL_TYPE, TREE_ID, UPPER_LEVEL_ID from "
                                  "%1.ICOM_Person_Machine order by LSID, LEVEL_TYPE, LEVEL_ID, UPPER_LEVEL_ID")
                       .arg(schema));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    int rows = 0;
    while (st.next()) {
        QString row;
        // Each column ends with '|' and each row with a newline, so moving a value between columns
        // changes the digest. A null becomes '-'.
        for (int c = 0; c < 5; ++c) row += (st.isNull(c) ? QStringLiteral("-") : st.text(c)) + u'|';
        row += u'\n';
        hash.addData(row.toUtf8());
        ++rows;
    }
    return rows == 0 ? QString() : QString::fromLatin1(hash.result().toHex());
}

}  // namespace examora
