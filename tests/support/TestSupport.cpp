/*
 * Makes the banks and folders the tests start from, and reaches the outside pieces they check
 * against. makeEmptyBank creates an empty bank at a path, makeSmallBank fills such a bank with a
 * fixed tree, items and options and then builds its search index, and makeAppFolder copies a bank
 * to data/Ql_Data.db3 in a new application folder. feedbackTestServer reads the test server's
 * settings from a key=value file, and feedbackRemoteRows reads that server's feedback rows through
 * an ODBC connection of its own. runBankTool runs the built bank tool as a child process, feeding
 * stdin and collecting stdout and stderr.
 */
#include "TestSupport.h"

#include "store/BankSchema.h"
#include "store/SearchIndex.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace examora::test {

QString makeEmptyBank(const QString& dir, const QString& name) {
    const QString path = dir + QLatin1Char('/') + name;
    // A file left at the path by an earlier run is removed first, so createBank does not meet it.
    QFile::remove(path);
    Database db;
    createBank(db, path);
    return path;
}

QString makeSmallBank(const QString& dir, const QString& name) {
    const QString path = makeEmptyBank(dir, name);
    Database db;
    openBank(db, path);
    // Tree 1 is the root (parent -1); 10 and 11 are groups with no LEVEL_TYPE; chapters 100 and
    // 110 are kind 1 and 101 is kind 3. In chapter 101 the stem 2001 has UPPER_LEVEL_ID -1, and
    // its sub-questions 2002 and 2003 point to it.
    db.exec(QStringLiteral(R"(
        insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID) values
          (1, -1, '基础知识', null, 1, 1), (10, 1, '药理学', null, 1, 1), (100, 10, '第一节', 1, 1, 1),
          (101, 10, '第二节', 3, 2, 1), (11, 1, '生理学', null, 2, 1), (110, 11, '第一节', 1, 1, 1);
        insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, EXPLAIN_VALUE, config_id, SUBJECT_ID)
          values (1001, 100, 1, '阿司匹林的作用', '', 1, 1), (1002, 100, 2, '青霉素的作用', '', 1, 1),
                 (1003, 100, 3, '胰岛素的作用', '', 1, 1), (1101, 110, 1, '心输出量', '', 1, 1);
        insert into ICOM_RADIO_QUESTION_TABLE (QUESTION_ID, LEVEL_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT) values
          (1, 1001, 'A', '镇痛', 1), (2, 1001, 'B', '升压', 0), (3, 1002, 'A', '抗菌', 1), (4, 1002, 'B', '降糖', 0),
          (5, 1003, 'A', '降糖', 1), (6, 1003, 'B', '抗菌', 0), (7, 1101, 'A', '增加', 1), (8, 1101, 'B', '减少', 0);
        insert into ICOM_ALL_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, EXPLAIN_VALUE, config_id,
          UPPER_LEVEL_ID, SUBJECT_ID, level_type) values
          (2001, 101, 0, '患者，男，45岁', '', 3, -1, 1, 0), (2002, 101, 1, '首选药物', '', 3, 2001, 1, 0),
          (2003, 101, 2, '主要不良反应', '', 3, 2001, 1, 0);
        insert into ICOM_ALL_QUESTION_TABLE (QUESTION_ID, LEVEL_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT) values
          (11, 2002, 'A', '甲', 1), (12, 2002, 'B', '乙', 0), (13, 2003, 'A', '丙', 0), (14, 2003, 'B', '丁', 1);
        insert into kemu (ID, mz) values ('测试题库', 'test');
    )"));
    // The index is built after the inserts, so it covers every row just added.
    buildSearchIndex(db);
    return path;
}

QString makeAppFolder(const QTemporaryDir& tmp, const QString& bankFile) {
    const QString folder = tmp.path() + QStringLiteral("/app/");
    QDir().mkpath(folder + QStringLiteral("data"));
    // QFile::copy does not replace an existing target, so the copy lands only in a folder that has
    // no bank yet.
    if (!bankFile.isEmpty()) QFile::copy(bankFile, folder + QStringLiteral("data/Ql_Data.db3"));
    return folder;
}

records::FeedbackServer feedbackTestServer() {
    records::FeedbackServer s;
    QFile f(qEnvironmentVariable("EXAMORA_PG_STATE"));
    // With the variable unset or the file unreadable the server comes back default-built, and the
    // ODBC driver name is not set either.
    if (!f.open(QIODevice::ReadOnly)) return s;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Each line is split at its first '=', so 'port=5432' gives key 'port' and value '5432',
        // and a password may itself contain '='.
        const int eq = line.indexOf('=');
        const QString key = QString::fromUtf8(line.left(eq)), value = QString::fromUtf8(line.mid(eq + 1));
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("catalog"))
            s.catalog = value;
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("password"))
            s.password = value;
    }
    // Set only once the file has been read, whatever keys it held.
    s.odbcDriver = QStringLiteral("PostgreSQL Unicode");
    return s;
}

// The server's rows for a question, as "lei|xueke|first_Row1|flags|content".
QStringList feedbackRemoteRows(const records::FeedbackServer& server, qint64 id, int kind) {
    QStringList rows;
    {
        // A connection of its own named "check" keeps this query off the default connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("check"));
        db.setDatabaseName(server.connectionString());
        if (!db.open()) return {QStringLiteral("cannot open: ") + db.lastError().text()};
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("select lei, xueke, first_Row1, image_not_show, not_in_outline, not_in_subject, "
                           "old_problem, error_word, train_not_stem, train_not_image, train_not_answer, "
                           "train_error_word, repeat_problem, FEEDBACK_CONTENT from TBL_ERROR_FEEDBACK "
                           "where LEVEL_ID=? and LEVEL_TYPE=?"));
        q.addBindValue(id);
        q.addBindValue(kind);
        q.exec();
        while (q.next()) {
            QString flags;
            // Columns 3 to 12 are the ten flag columns, read as text and joined; if each holds 0
            // or 1 and only error_word is 1, the flags read '0000100000'.
            for (int i = 3; i < 13; ++i) flags += q.value(i).toString();
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), flags,
                                q.value(13).toString()}
                        .join(QLatin1Char('|'));
        }
    }
    // Called outside the block above: removeDatabase expects no QSqlDatabase or QSqlQuery on that
    // connection to be alive any more.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

// The path is fixed at build time through EXAMORA_APP_DIR; the file itself is made by the build,
// not here.
QString sampleBank() { return QStringLiteral(EXAMORA_APP_DIR "/data/Ql_Data.shipped.db3"); }

int runBankTool(const QStringList& args, QByteArray* out, QByteArray* err, const QByteArray& input) {
    QProcess p;
    p.start(QStringLiteral(EXAMORA_BANK_TOOL), args);
    // Return codes: -1 when the tool did not start, -2 when it did not exit normally, otherwise
    // the tool's own exit code.
    if (!p.waitForStarted()) return -1;
    if (!input.isEmpty()) p.write(input);
    // Stdin is closed even when there is no input, so a tool that reads stdin sees its end instead
    // of waiting for more.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (out) *out = p.readAllStandardOutput();
    if (err) *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

}  // namespace examora::test
