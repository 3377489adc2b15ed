// Memory of the program with a chapter of about 2,000 single-choice questions open in the practice window, as the
// candidate has it: started on the large bank, its main window shown, the practice window opened over it. The figure
// is the memory of the program's process and every process it started (the page engine's) together, each physical
// page counted once however many of them map it (read from /proc/PID/pagemap; where the frame numbers cannot be
// read, as without the right to, the proportional sizes (PSS) stand in, which count a page shared with a process
// outside the program partly). It is the median over five openings, each measured once the page has loaded and its
// scripts have run; the reference is the program before the window opens. The proportional sizes and the resident
// sizes, which count a shared page once in every process, are printed beside it.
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
#include <QScopeGuard>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <unordered_set>
#include <vector>

using namespace examora;

namespace {

struct Footprint {
    double distinctMb = 0;  // every resident page of the processes once; 0 when the frames cannot be read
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

// Adds the physical frames of the process's resident pages to `frames`; false when they cannot be read (the kernel
// shows frame number 0 to a reader without the right to see them).
bool addResidentFrames(qint64 pid, std::unordered_set<quint64>& frames) {
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly)) return false;
    const int pagemap = ::open(QStringLiteral("/proc/%1/pagemap").arg(pid).toLocal8Bit().constData(), O_RDONLY);
    if (pagemap < 0) return false;
    const auto closeMap = qScopeGuard([pagemap] { ::close(pagemap); });
    const quint64 pageSize = 4096;
    constexpr quint64 kPresent = quint64(1) << 63, kFrameMask = (quint64(1) << 55) - 1;
    bool seenFrame = false, seenPresent = false;
    quint64 start = 0, end = 0;
    std::vector<quint64> entries;
    // Read whole: a file of /proc has no size, so QFile takes it to be at its end from the start.
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash) {  // the range is the first word, as nothing else has a dash there
            // A mapping's first line: its range. Its pages are read below, once its resident size says there are any.
            bool ok1 = false, ok2 = false;
            start = line.left(dash).toULongLong(&ok1, 16);
            end = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            if (!ok1 || !ok2) start = end = 0;
            continue;
        }
        if (!line.startsWith("Rss:") || end <= start) continue;
        if (line.mid(4).trimmed().split(' ').value(0).toULongLong() == 0) continue;
        const quint64 pages = (end - start) / pageSize;
        entries.resize(pages);
        const ssize_t bytes = ::pread(pagemap, entries.data(), pages * 8, static_cast<off_t>(start / pageSize * 8));
        if (bytes < 0) return false;
        for (ssize_t i = 0; i < bytes / 8; ++i) {
            const quint64 e = entries[static_cast<std::size_t>(i)];
            if (!(e & kPresent)) continue;
            seenPresent = true;
            const quint64 frame = e & kFrameMask;
            if (frame == 0) continue;
            seenFrame = true;
            frames.insert(frame);
        }
    }
    return seenFrame || !seenPresent;
}

Footprint footprint() {
    Footprint f;
    std::unordered_set<quint64> frames;
    bool framesRead = true;
    for (qint64 pid : processTree(QCoreApplication::applicationPid())) {
        framesRead = addResidentFrames(pid, frames) && framesRead;
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = rollup.readAll();
        f.pssMb += kilobytesOf(text, "Pss") / 1024;
        f.rssMb += kilobytesOf(text, "Rss") / 1024;
        ++f.processes;
    }
    if (framesRead) f.distinctMb = static_cast<double>(frames.size()) * 4096 / (1024 * 1024);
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

        std::vector<double> distinct, pss, rss;
        for (int run = 0; run < 6; ++run) {
            ui::PracticeWindow* w =
                ui::PracticeWindow::open(data, opening, program.mainWindow()->statusText(0), program.mainWindow());
            if (!w->pageView()->waitForLoaded(120000) || !w->pageView()->evaluate(QStringLiteral("1"), 60000))
                throw std::runtime_error("the page did not load");
            if (!w->sheetButton(chapter.problemCount)) throw std::runtime_error("sheet not built");
            settle(1500);
            const Footprint open = footprint();
            if (run > 0) {  // the first opening warms up
                distinct.push_back(open.distinctMb > 0 ? open.distinctMb : open.pssMb);
                pss.push_back(open.pssMb);
                rss.push_back(open.rssMb);
            }
            std::fprintf(stderr,
                         "bench_memory: open %d: %.1f MB distinct, %.1f MB PSS, %.1f MB RSS over %d processes\n", run,
                         open.distinctMb, open.pssMb, open.rssMb, open.processes);
            const QPointer<ui::PracticeWindow> closing(w);
            w->close();
            // Freed when closed, once the program's own event loop has it back.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (closing) throw std::runtime_error("the closed window is still there");
            settle(500);
        }
        std::fprintf(stderr,
                     "bench_memory: before opening %.1f MB distinct, %.1f MB PSS, %.1f MB RSS over %d processes\n",
                     before.distinctMb, before.pssMb, before.rssMb, before.processes);
        std::printf("bench %s median_mb=%.1f reference_mb=%.1f pss_mb=%.1f rss_mb=%.1f\n", name.c_str(),
                    median(distinct), before.distinctMb > 0 ? before.distinctMb : before.pssMb, median(pss),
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
