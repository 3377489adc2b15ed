// Memory of the program with a chapter of about 2,000 single-choice questions open in the practice window, as the
// candidate has it: started on the large bank, its main window shown, the practice window opened over it. The sum
// over the program's process and every process it started (the page engine's), counted proportionally (PSS), so
// that a library page shared by two of them counts once. The figure is the median over five openings, each
// measured once the page has loaded and its scripts have run; the reference is the program before the window
// opens. The resident sizes, which count a shared page once in every process, are printed beside it.
// usage: bench_memory BANK.db3 [name-prefix]

#include "BenchSupport.h"
#include "GuiBench.h"
#include "app/ui/MainWindow.h"
#include "app/ui/Startup.h"
#include "app/ui/UpdateCheck.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/Log.h"
#include "base/ui/MessageBox.h"
#include "browser/ui/PageView.h"
#include "practice/ChapterList.h"
#include "practice/ui/PracticeWindow.h"
#include "store/BankLookups.h"
#include "store/DataModule.h"
#include "store/Database.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace examora;

namespace {

struct Footprint {
    double pssMb = 0;
    double rssMb = 0;
    int processes = 0;
};

// The process and all its descendants, read from /proc.
std::vector<qint64> processTree(qint64 root) {
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...: the name may hold spaces and parentheses, so read after the last ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1) children[fields[1].toLongLong()].push_back(pid);
    }
    std::vector<qint64> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (qint64 child : children.value(tree[i])) tree.push_back(child);
    return tree;
}

double kilobytesOf(const QByteArray& rollup, const char* field) {
    const QRegularExpression re(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(rollup));
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

Footprint footprint() {
    Footprint f;
    for (qint64 pid : processTree(QCoreApplication::applicationPid())) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = rollup.readAll();
        f.pssMb += kilobytesOf(text, "Pss") / 1024;
        f.rssMb += kilobytesOf(text, "Rss") / 1024;
        ++f.processes;
    }
    return f;
}

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const auto files = QDir(from).entryList(QDir::Files);
    for (const QString& f : files) QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Lets the event loop run for a while: the engine settles its layers and frees what the load used.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The single-choice chapter whose size is nearest to `size`.
ChapterRow singleChoiceChapter(Database& db, int size) {
    Statement st = db.prepare(QStringLiteral(
        "select t.TREE_ID, t.TREE_TITLE from ICOM_QUESTION_TREE_TABLE t join (select TREE_ID, count(*) n from "
        "ICOM_RADIO_LEVEL_TABLE group by TREE_ID) c on c.TREE_ID=t.TREE_ID where t.LEVEL_TYPE=1 order by "
        "abs(c.n - ?), t.TREE_ID limit 1"));
    st.bind(1, size);
    if (!st.next()) throw std::runtime_error("no single-choice chapter");
    ChapterRow row;
    row.treeId = st.int64(0);
    row.title = st.text(1);
    row.levelType = 1;
    row.problemCount = countChapterQuestions(db, row.treeId, 1);
    return row;
}

}  // namespace

int main(int argc, char* argv[]) {
    bench::prepareHeadlessGui();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_memory BANK.db3 [name-prefix]\n");
        return 2;
    }
    const std::string prefix = argc > 2 ? argv[2] : "";
    const std::string name = "memory.chapter.2000";
    if (!bench::selected(name, prefix)) return 0;
    const QString folder =
        QDir::tempPath() + QStringLiteral("/bench-memory-%1/").arg(QCoreApplication::applicationPid());
    try {
        QDir().mkpath(folder + QStringLiteral("data"));
        if (!QFile::copy(QString::fromLocal8Bit(argv[1]), DataModule::bankPathFor(folder)))
            throw std::runtime_error("cannot copy the bank");
        QDir().mkpath(folder + QStringLiteral("log"));
        copyFolder(QStringLiteral(EXAMORA_APP_DIR "/images"), folder + QStringLiteral("images"));
        copyFolder(QStringLiteral(EXAMORA_APP_DIR "/Images"), folder + QStringLiteral("Images"));
        // Leaving the main window at the end is confirmed.
        ui::setMessageHook([](ui::MessageKind, const QString&) { return ui::kAnswerOk; });
        base::Log::setFolder(folder);
        ui::Startup program(folder);
        program.createAll();
        program.mainWindow()->show();
        program.mainWindow()->updateCheck()->timer()->stop();
        DataModule& data = program.data();
        const ChapterRow chapter = singleChoiceChapter(data.db(), 2000);
        std::fprintf(stderr, "bench_memory: chapter %lld with %d questions\n", static_cast<long long>(chapter.treeId),
                     chapter.problemCount);
        // No progress to resume: the window opens without asking.
        data.db()
            .prepare(QStringLiteral("update tbl_practice_latest set IN_PROGRESS=0 where TREE_ID=? and LEVEL_TYPE=1"))
            .bind(1, chapter.treeId)
            .exec();
        const practice::ChapterOpening opening{chapter, chapter.title, chapter.title};

        settle(2000);
        const Footprint before = footprint();

        std::vector<double> pss, rss;
        for (int run = 0; run < 6; ++run) {
            ui::PracticeWindow* w =
                ui::PracticeWindow::open(data, opening, program.mainWindow()->statusText(0), program.mainWindow());
            if (!w->pageView()->waitForLoaded(120000) || !w->pageView()->evaluate(QStringLiteral("1"), 60000))
                throw std::runtime_error("the page did not load");
            if (!w->sheetButton(chapter.problemCount)) throw std::runtime_error("sheet not built");
            settle(1500);
            const Footprint open = footprint();
            if (run > 0) {  // the first opening warms up
                pss.push_back(open.pssMb);
                rss.push_back(open.rssMb);
            }
            std::fprintf(stderr, "bench_memory: open %d: %.1f MB PSS, %.1f MB RSS over %d processes\n", run, open.pssMb,
                         open.rssMb, open.processes);
            const QPointer<ui::PracticeWindow> closing(w);
            w->close();
            // Freed when closed, once the program's own event loop has it back.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (closing) throw std::runtime_error("the closed window is still there");
            settle(500);
        }
        std::fprintf(stderr, "bench_memory: before opening %.1f MB PSS, %.1f MB RSS over %d processes\n", before.pssMb,
                     before.rssMb, before.processes);
        std::printf("bench %s median_mb=%.1f reference_mb=%.1f rss_mb=%.1f\n", name.c_str(), median(pss), before.pssMb,
                    median(rss));
        std::fflush(stdout);
        ui::setMessageHook({});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_memory: %s\n", e.what());
        QDir(folder).removeRecursively();
        return 1;
    }
    QDir(folder).removeRecursively();
    return 0;
}
