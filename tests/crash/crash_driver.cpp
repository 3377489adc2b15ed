// Performs the program's writes on an application folder's bank, round after round, through the same code
// the windows use, and reports each one on stdout: "begin <op>" before it and "done <op> <what>" once it has
// returned. The crash test kills it at random moments and checks that every completed write survived.
// usage: crash_driver APP_FOLDER SEED
//        crash_driver APP_FOLDER SEED update USER_FOLDER SHIPPED_A SHIPPED_B
// The second form starts the program again and again on a user's folder while the shipped bank alternates
// between two releases (first copy, carry, first open), collecting a question after each start.
//        crash_driver APP_FOLDER SEED step USER_FOLDER STEP SHIPPED_A SHIPPED_B
// The third form starts on release A, collects a question, then starts on release B and kills itself at the start
// step STEP (base::StartStep), saying "killed" first; a carried copy is spoilt before its first open when STEP is
// the putting back of the previous copy.

#include "base/DataFolder.h"
#include "exam/AnswerRecorder.h"
#include "exam/PaperAssembler.h"
#include "exam/PaperScorer.h"
#include "maint/BankBackup.h"
#include "practice/ChapterList.h"
#include "practice/PracticeCommand.h"
#include "store/AnswerStore.h"
#include "store/BankLookups.h"
#include "store/DataModule.h"
#include "store/DurableFile.h"
#include "store/RecordStore.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <QFile>

#include <csignal>
#include <cstdio>
#include <vector>

using namespace examora;

namespace {

void say(const QString& line) {
    const QByteArray b = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    std::fflush(stdout);
}

// Releases installed over each other and the program started on each: the user's records must follow.
int updateRounds(const QString& program, const QString& user, const QStringList& releases, QRandomGenerator& rng) {
    for (int round = 0;; ++round) {
        const QString shipped = DataModule::bankPathFor(program);
        renameDurably(copyBeside(releases[round % releases.size()], shipped), shipped);
        say(QStringLiteral("begin start"));
        base::prepareUserBank(program, user);
        DataModule data(user);
        base::openUserBank(data, user);
        say(QStringLiteral("done start"));
        qint64 item = 0, chapter = 0;
        QString text;
        {
            Statement st = data.db().prepare(
                QStringLiteral("select LEVEL_ID, TREE_ID, LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE order by TREE_ID, "
                               "LEVEL_CODE limit 1 offset ?"));
            st.bind(1, static_cast<int>(rng.bounded(60)));
            if (!st.next()) return 1;
            item = st.int64(0);
            chapter = st.int64(1);
            text = st.text(2);
        }
        RecordStore store(data.db());
        say(QStringLiteral("begin collect"));
        if (store.countRecords(Collection, item) == 0) store.addCollection(item, 1, chapter);
        say(QStringLiteral("done collect %1").arg(QString::fromLatin1(text.toUtf8().toBase64())));
    }
}

void install(const QString& program, const QString& release) {
    const QString shipped = base::shippedBankPath(program);
    renameDurably(copyBeside(release, shipped), shipped);
}

int killedAtStep(const QString& program, const QString& user, int killAt, const QStringList& releases) {
    base::setStartProbe([killAt](base::StartStep s) {
        if (static_cast<int>(s) != killAt) return;
        say(QStringLiteral("killed"));
        std::raise(SIGKILL);
    });
    install(program, releases[0]);
    base::prepareUserBank(program, user);
    {
        DataModule data(user);
        base::openUserBank(data, user);
        Statement st = data.db().prepare(QStringLiteral(
            "select LEVEL_ID, TREE_ID, LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE order by LEVEL_ID limit 1"));
        if (!st.next()) return 1;
        RecordStore(data.db()).addCollection(st.int64(0), 1, st.int64(1));
        say(QStringLiteral("done collect %1").arg(QString::fromLatin1(st.text(2).toUtf8().toBase64())));
    }
    install(program, releases[1]);
    base::prepareUserBank(program, user);
    if (killAt == static_cast<int>(base::StartStep::PreviousPutBack)) {
        // The carried copy does not open: its header is spoilt.
        QFile bank(DataModule::bankPathFor(user));
        if (!bank.open(QIODevice::ReadWrite)) return 1;
        bank.write(QByteArray(4096, 'x'));
        bank.close();
    }
    DataModule data(user);
    base::openUserBank(data, user);
    say(QStringLiteral("finished"));
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QRandomGenerator rng(static_cast<quint32>(QByteArray(argv[2]).toUInt()));
    if (argc == 8 && QByteArray(argv[3]) == "step")
        return killedAtStep(folder, QString::fromLocal8Bit(argv[4]), QByteArray(argv[5]).toInt(),
                            {QString::fromLocal8Bit(argv[6]), QString::fromLocal8Bit(argv[7])});
    if (argc == 7 && QByteArray(argv[3]) == "update")
        return updateRounds(folder, QString::fromLocal8Bit(argv[4]),
                            {QString::fromLocal8Bit(argv[5]), QString::fromLocal8Bit(argv[6])}, rng);
    DataModule data(folder);
    data.create();
    Database& db = data.db();

    std::vector<std::pair<qint64, qint64>> items;  // single-choice items and their chapters
    std::vector<int> numbers;                      // their numbers in the chapter
    {
        Statement st = db.prepare(
            QStringLiteral("select LEVEL_ID, TREE_ID, LEVEL_CODE from ICOM_RADIO_LEVEL_TABLE order by LEVEL_ID"));
        while (st.next()) {
            items.emplace_back(st.int64(0), st.int64(1));
            numbers.push_back(static_cast<int>(st.int64(2)));
        }
    }
    std::vector<qint64> groups;
    {
        Statement st =
            db.prepare(QStringLiteral("select TREE_ID from ICOM_QUESTION_TREE_TABLE where ICO_TREE_ID in "
                                      "(select TREE_ID from ICOM_QUESTION_TREE_TABLE where ICO_TREE_ID=-1)"));
        while (st.next()) groups.push_back(st.int64(0));
    }
    const QString backup = folder + QStringLiteral("backup/Ql_Data_bak.db3");
    for (int round = 0;; ++round) {
        const auto [item, chapter] = items[static_cast<size_t>(round) % items.size()];
        RecordStore store(db);

        say(QStringLiteral("begin collect"));
        if (store.countRecords(Collection, item) == 0) store.addCollection(item, 1, chapter);
        say(QStringLiteral("done collect %1").arg(item));

        const QString note = QStringLiteral("第%1轮笔记 'q' \"dq\" <b>%2</b>").arg(round).arg(rng.generate());
        say(QStringLiteral("begin note"));
        store.saveNote(item, 1, chapter, note);
        say(QStringLiteral("done note %1 %2").arg(item).arg(QString::fromLatin1(note.toUtf8().toBase64())));

        // Answers of chapter practice, judged as the practice window hands them over.
        {
            AnswerStore answers(db);
            const size_t first = static_cast<size_t>(round) % items.size();
            const practice::PracticeChapter chapter{items[first].second, 1,
                                                    countChapterQuestions(db, items[first].second, 1), QString()};
            practice::PracticeCommands commands(store, &answers, chapter);
            for (size_t k = 0; k < 4; ++k) {
                const size_t i = (first + k) % items.size();
                if (items[i].second != chapter.treeId) continue;
                practice::PracticeCommand stat;
                stat.kind = practice::PracticeCommand::Kind::Stat;
                stat.itemId = items[i].first;
                stat.itemNumber = numbers[i];
                const bool right = rng.bounded(3) != 0;
                const QString letter = QString(QChar(u'A' + static_cast<char16_t>(rng.bounded(5))));
                say(QStringLiteral("begin practice %1").arg(items[i].first));
                commands.handle(stat, right ? QStringLiteral("right") : QStringLiteral("error"), letter);
                say(QStringLiteral("done practice %1 %2 %3").arg(items[i].first).arg(right ? 1 : 0).arg(letter));
            }
        }

        const qint64 group = groups[static_cast<size_t>(round) % groups.size()];
        say(QStringLiteral("begin rebuild"));
        const int chapters = static_cast<int>(practice::ChapterList(db).rebuild(group).size());
        say(QStringLiteral("done rebuild %1 %2").arg(group).arg(chapters));

        const auto title = round % 2 ? exam::TitleLevel::FullSenior : exam::TitleLevel::DeputySenior;
        say(QStringLiteral("begin assemble"));
        exam::PaperAssembler(db).assemblePaper(title);
        say(QStringLiteral("done assemble %1").arg(int(title)));

        for (int position = 1; position <= 12; ++position) {
            const QString verdict = position % 3 ? QStringLiteral("right") : QStringLiteral("error");
            say(QStringLiteral("begin answer"));
            exam::recordAnswer(db, position, verdict, QStringLiteral("A"));
            say(QStringLiteral("done answer %1 %2")
                    .arg(position)
                    .arg(exam::storedAnswerState(exam::answerStateOf(verdict))));
        }

        say(QStringLiteral("begin submit"));
        const int sections = static_cast<int>(exam::scorePaper(db, title).size());
        say(QStringLiteral("done submit %1").arg(sections));

        say(QStringLiteral("begin backup"));
        maint::backupBank(data.bankPath(), backup);
        say(QStringLiteral("done backup"));

        say(QStringLiteral("begin restore"));
        maint::restoreBank(data, backup);
        say(QStringLiteral("done restore"));
    }
}
