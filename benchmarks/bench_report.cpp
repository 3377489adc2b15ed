// The study report on the large bank with its synthetic practice history and 200 submitted papers: the window
// shown until its summary is painted, against the summary's queries alone (report.open); and the chapter tree,
// activity and paper history that follow it (report.details, no reference).
// usage: bench_report BANK.db3 [name-prefix]

#include "BenchSupport.h"
#include "GuiBench.h"
#include "base/AppValues.h"
#include "exam/PaperScorer.h"
#include "report/StudyReport.h"
#include "report/ui/ReportWindow.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/Database.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace examora;

namespace {

// Target number of papers; addPapers adds nothing once the paper table holds at least this many.
constexpr int kPapers = 200;

// 200 papers, one every other day up to now, with the four sections of a deputy senior paper.
void addPapers(Database& db) {
    // The count check means papers are added only when the copied bank has fewer than 200, so a
    // bank that already has its papers is used as it is.
    if (db.scalar(QStringLiteral("select count(*) from tbl_exam_paper")).toInt() >= kPapers) return;
    // All 200 papers are recorded under one transaction and committed together after the loop.
    Transaction tx(db);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < kPapers; ++i) {
        // Right answers run from 40 to 89. For example, i = 0 gives 40, i = 1 gives 40 + 37 = 77,
        // and i = 2 gives 40 + 74 % 50 = 64.
        const int right = 40 + (i * 37) % 50;
        // The first value steps back two days per paper: i = 0 is 400 days before now and i = 199
        // is 2 days before. The second value cycles through 60 to 119. In the second section the
        // whole numbers are halved or quartered before conversion, so right = 77 gives 19 and
        // 38.0.
        exam::recordPaperHistory(db, exam::TitleLevel::DeputySenior,
                                 {now - std::int64_t(kPapers - i) * 2 * 86400000, 60 + i % 60},
                                 {{1, QStringLiteral("单选题"), 60, right, 60, double(right)},
                                  {2, QStringLiteral("多选题"), 20, right / 4, 40, double(right / 2)},
                                  {3, QStringLiteral("共用题干题"), 10, 6, 24, 14.4},
                                  {7, QStringLiteral("案例分析题"), 12, 7, 36, 21}});
    }
    tx.commit();
}

}  // namespace

int main(int argc, char* argv[]) {
    bench::prepareHeadlessGui();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_report BANK.db3 [name-prefix]\n");
        return 2;
    }
    const std::string prefix = argc > 2 ? argv[2] : "";
    // The filter is tried with its arguments in both orders. When neither passes, the program
    // leaves before any bank is copied.
    if (!bench::selected("report.", prefix) && !bench::selected(prefix, "report.")) return 0;
    // The process id in the folder name keeps simultaneous runs from sharing one bank copy.
    const QString folder =
        QDir::tempPath() + QStringLiteral("/bench-report-%1/").arg(QCoreApplication::applicationPid());
    QDir().mkpath(folder + QStringLiteral("data"));
    try {
        // QFile::copy does not overwrite an existing file, so a leftover file at the target would
        // fail here and end the run.
        if (!QFile::copy(QString::fromLocal8Bit(argv[1]), DataModule::bankPathFor(folder)))
            throw std::runtime_error("cannot copy the bank");
        base::appValues().appFolder = folder;
        DataModule data(folder);
        data.create();
        addPapers(data.db());
        const int offset = QDateTime::currentDateTime().offsetFromUtc();
        if (bench::selected("report.open", prefix)) {
            // The reference is the same summary and practice-set queries with no window, so open
            // minus reference is the window's own cost.
            const double reference = bench::medianMs([&] {
                report::StudyReport r(data.db(), offset);
                r.summary(QDate::currentDate());
                r.practiceSets();
            });
            const double open = bench::medianMs([&] {
                ui::ReportWindow w(data);
                w.show();
                w.repaint();
                // A placeholder dash in the practised label means the summary was never filled,
                // and that counts as a failed run.
                if (w.summaryText(QStringLiteral("lblPractised")) == QStringLiteral("—"))
                    throw std::runtime_error("no summary");
            });
            bench::report("report.open", open, reference);
        }
        if (bench::selected("report.details", prefix)) {
            // The window is built and shown once, outside the timing, so only refreshDetails is
            // measured.
            ui::ReportWindow w(data);
            w.show();
            const double details = bench::medianMs([&] { w.refreshDetails(); });
            bench::report("report.details", details);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        // The temporary folder is removed on the error path as well as on success.
        QDir(folder).removeRecursively();
        return 1;
    }
    QDir(folder).removeRecursively();
    return 0;
}
