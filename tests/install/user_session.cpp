// One run of the program's start-up and study logic for the install test, as the user who runs it: the data folder
// chosen, the bank prepared and opened, then either a practice session (a chapter group chosen, two questions
// collected from the practice page, three notes taken) or a report of what the bank holds.
//
//   user_session PROGRAM_FOLDER practise   prints "data", "action", "chapter" and "items A B C" lines
//   user_session PROGRAM_FOLDER report     prints "data", "action", "chapters N", "record ..." and "path ..." lines
//   user_session PROGRAM_FOLDER maintain   backs the bank up to the home folder, empties the records, restores the
//                                          backup; prints "data", "action", "backup PATH" and "records N"

#include "base/DataFolder.h"
#include "base/Log.h"
#include "maint/BankBackup.h"
#include "pages/PageContract.h"
#include "practice/ChapterList.h"
#include "practice/PracticeCommand.h"
#include "records/NotesPage.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/RecordStore.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTextStream>

#include <cstdio>

using namespace examora;

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

int practise(DataModule& dm) {
    Database& db = dm.db();
    const std::int64_t chapter =
        db.scalar(QStringLiteral("select r.TREE_ID from ICOM_RADIO_LEVEL_TABLE r join ICOM_QUESTION_TREE_TABLE c on "
                                 "c.TREE_ID = r.TREE_ID where c.LEVEL_TYPE = 1 group by r.TREE_ID having count(*) >= 3 "
                                 "order by r.TREE_ID limit 1"))
            .toLongLong();
    const std::int64_t group =
        db.scalar(QStringLiteral("select ICO_TREE_ID from ICOM_QUESTION_TREE_TABLE where TREE_ID = ?"), chapter)
            .toLongLong();
    const TreeNode* node = nullptr;
    for (const TreeNode& n : dm.practiceTree())
        if (n.treeId == group) node = &n;
    if (!node) {
        std::fprintf(stderr, "no group %lld in the practice tree\n", static_cast<long long>(group));
        return 1;
    }
    // The chapter group click that writes the chapter list, then the double click that opens the chapter.
    const QVector<ChapterRow> rows = practice::clickPracticeNode(dm, *node).value_or(QVector<ChapterRow>{});
    int row = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].treeId == chapter) row = i;
    practice::selectChapterRow(dm, rows, row);
    const auto opening = practice::openCurrentChapter(dm);
    if (!opening) {
        std::fprintf(stderr, "chapter %lld does not open\n", static_cast<long long>(chapter));
        return 1;
    }

    QVector<std::int64_t> items;
    Statement st =
        db.prepare(QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID = ? order by LEVEL_CODE"));
    st.bind(1, chapter);
    while (st.next()) items << st.int64(0);
    // A: the last question of the chapter (a new bank may drop it without a gap in the numbering); B, C: the first two.
    const std::int64_t a = items.last(), b = items[0], c = items[1];

    RecordStore store(db);
    practice::PracticeCommands commands(store, practice::PracticeChapter::from(opening->chapter));
    for (std::int64_t id : {a, b}) {
        const auto command =
            practice::parsePracticeCommand(QStringLiteral("http://%1%2/").arg(pages::kCollectCommand).arg(id));
        commands.handle(*command, pages::kCollectCaption);
    }
    for (std::int64_t id : {a, b, c})
        records::saveNote(store, {id, opening->chapter.levelType, chapter}, QStringLiteral("笔记%1").arg(id));

    out() << "chapter " << chapter << "\nitems " << a << ' ' << b << ' ' << c << '\n';
    return 0;
}

int report(DataModule& dm) {
    out() << "chapters " << practice::loadStoredChapterList(dm).size() << '\n';
    Statement st = dm.db().prepare(QStringLiteral(
        "select FUNCTION_TYPE, LEVEL_ID, TREE_ID, notes from tbl_collect order by FUNCTION_TYPE, LEVEL_ID"));
    while (st.next())
        out() << "record " << st.text(0) << ' ' << st.text(1) << ' ' << st.text(2) << ' ' << st.text(3) << '\n';
    Statement paths = dm.db().prepare(QStringLiteral("select FUNCTION_TYPE, TREE_ID from COLLECT_TREE order by 1, 2"));
    while (paths.next()) out() << "path " << paths.text(0) << ' ' << paths.text(1) << '\n';
    return 0;
}

// What the backup and restore windows do, on the bank in use.
int maintain(DataModule& dm) {
    const QString backup = QDir::home().filePath(maint::defaultBackupName(QDate::currentDate()));
    maint::backupBank(dm.bankPath(), backup);
    dm.db().exec(QStringLiteral("delete from tbl_collect"));
    maint::restoreBank(dm, backup);
    out() << "backup " << backup << "\nrecords "
          << dm.db().scalar(QStringLiteral("select count(*) from tbl_collect")).toLongLong() << '\n';
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Examora"));  // as the program names itself
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: user_session PROGRAM_FOLDER practise|report|maintain\n");
        return 2;
    }
    QString program = args[1];
    if (!program.endsWith(QLatin1Char('/'))) program += QLatin1Char('/');
    try {
        // The start-up steps of the program, in its order.
        const QString data = base::dataFolderFor(program);
        base::Log::setFolder(data);
        const auto prepared = base::prepareUserBank(program, data);
        DataModule dm(data);
        base::openUserBank(dm, data);
        out() << "data " << data << "\naction " << static_cast<int>(prepared.action) << '\n';
        if (args[2] == QLatin1String("practise")) return practise(dm);
        if (args[2] == QLatin1String("maintain")) return maintain(dm);
        return report(dm);
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    } catch (const maint::BackupError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
