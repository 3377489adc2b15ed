#include "TestSupport.h"

#include "store/BankSchema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace examora::test {

QString makeEmptyBank(const QString& dir, const QString& name) {
    const QString path = dir + QLatin1Char('/') + name;
    QFile::remove(path);
    Database db;
    createBank(db, path);
    return path;
}

QString makeAppFolder(const QTemporaryDir& tmp, const QString& bankFile) {
    const QString folder = tmp.path() + QStringLiteral("/app/");
    QDir().mkpath(folder + QStringLiteral("data"));
    if (!bankFile.isEmpty()) QFile::copy(bankFile, folder + QStringLiteral("data/Ql_Data.db3"));
    return folder;
}

records::FeedbackServer feedbackTestServer() {
    records::FeedbackServer s;
    QFile f(qEnvironmentVariable("EXAMORA_PG_STATE"));
    if (!f.open(QIODevice::ReadOnly)) return s;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        const QString key = QString::fromUtf8(line.left(eq)), value = QString::fromUtf8(line.mid(eq + 1));
        if (key == QLatin1String("host")) s.host = value;
        else if (key == QLatin1String("port")) s.port = value.toInt();
        else if (key == QLatin1String("catalog")) s.catalog = value;
        else if (key == QLatin1String("user")) s.user = value;
        else if (key == QLatin1String("password")) s.password = value;
    }
    s.odbcDriver = QStringLiteral("PostgreSQL Unicode");
    return s;
}

// The server's rows for a question, as "lei|xueke|first_Row1|flags|content".
QStringList feedbackRemoteRows(const records::FeedbackServer& server, qint64 id, int kind) {
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("check"));
        db.setDatabaseName(server.connectionString());
        if (!db.open()) return {QStringLiteral("cannot open: ") + db.lastError().text()};
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select lei, xueke, first_Row1, image_not_show, not_in_outline, not_in_subject, "
                                 "old_problem, error_word, train_not_stem, train_not_image, train_not_answer, "
                                 "train_error_word, repeat_problem, FEEDBACK_CONTENT from TBL_ERROR_FEEDBACK "
                                 "where LEVEL_ID=? and LEVEL_TYPE=?"));
        q.addBindValue(id);
        q.addBindValue(kind);
        q.exec();
        while (q.next()) {
            QString flags;
            for (int i = 3; i < 13; ++i) flags += q.value(i).toString();
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), flags,
                                q.value(13).toString()}
                        .join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

QString sampleBank() { return QStringLiteral(EXAMORA_APP_DIR "/data/Ql_Data.db3"); }

int runBankTool(const QStringList& args, QByteArray* out, QByteArray* err, const QByteArray& input) {
    QProcess p;
    p.start(QStringLiteral(EXAMORA_BANK_TOOL), args);
    if (!p.waitForStarted()) return -1;
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (out) *out = p.readAllStandardOutput();
    if (err) *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

}  // namespace examora::test
