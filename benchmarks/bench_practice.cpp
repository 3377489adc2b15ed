// Chapter practice on a large bank: a click on a group of about 50 chapters (the chapter list emptied and refilled
// with every chapter's question count, in one transaction, and read back for the grid), against the reads alone
// (the chapters and their counts, nothing written). The synthetic bank's groups hold 8 chapters, so a copy of
// the bank gets one group of 50 existing chapters, moved under it with their questions.
//
// The practice window on a chapter of about 500 questions: opened until its page has loaded and its answer sheet is
// built, against the same chapter's page rendered and loaded by a page view alone; and one answer's round trip,
// from the click on an option to the recoloured sheet button (the answer recorded on the way, on a bank that
// already holds the synthetic history). And the same chapter reopened with an answer recorded for every question,
// the sheet, counters and page restored, against opening it fresh.
// usage: bench_practice BANK.db3 [name-prefix]

#include "BenchSupport.h"
#include "GuiBench.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/MessageBox.h"
#include "browser/ui/PageScheme.h"
#include "browser/ui/PageView.h"
#include "pages/PageRenderer.h"
#include "practice/ChapterList.h"
#include "practice/ui/PracticeWindow.h"
#include "store/AnswerStore.h"
#include "store/BankLookups.h"
#include "store/BankSchema.h"
#include "store/DataModule.h"
#include "store/Database.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

using namespace examora;

namespace {

constexpr int kChapters = 50;

// The chapter rows and their counts, as the click reads them, without writing the list.
int readsOnly(Database& db, std::int64_t groupId) {
    Statement chapters = db.prepare(QStringLiteral(
        "select ORDERNUMBER,tree_id,tree_title,level_type from ICOM_QUESTION_TREE_TABLE a where a.ico_tree_id=? "
        "order by ORDERNUMBER, tree_id"));
    chapters.bind(1, groupId);
    int total = 0;
    while (chapters.next()) total += countChapterQuestions(db, chapters.int64(1), itemKindOf(chapters.value(3)));
    return total;
}

// A new group under the first root holding the first 50 chapters with items; returns its id.
std::int64_t makeLargeGroup(Database& db) {
    const std::int64_t root =
        db.scalar(
              QStringLiteral("select TREE_ID from ICOM_QUESTION_TREE_TABLE where ICO_TREE_ID=-1 order by ORDERNUMBER "
                             "limit 1"))
            .toLongLong();
    const std::int64_t group =
        db.scalar(QStringLiteral("select max(TREE_ID) + 1 from ICOM_QUESTION_TREE_TABLE")).toLongLong();
    Transaction tx(db);
    db.prepare(QStringLiteral("insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, "
                              "ORDERNUMBER, SUBJECT_ID) values (?, ?, '大组', null, 9999, 1)"))
        .bindAll(group, root)
        .exec();
    db.prepare(QStringLiteral("update ICOM_QUESTION_TREE_TABLE set ICO_TREE_ID=? where TREE_ID in (select TREE_ID from "
                              "ICOM_QUESTION_TREE_TABLE where LEVEL_TYPE is not null and TREE_ID<>? order by TREE_ID "
                              "limit ?)"))
        .bindAll(group, group, kChapters)
        .exec();
    tx.commit();
    return group;
}

// Processes events until `done` holds after a page command of the window (or a minute has passed). No polling: a
// busy loop here would compete with the engine for the thread.
template <typename Done>
bool waitUntil(ui::PracticeWindow* window, Done done) {
    if (done()) return true;
    QEventLoop loop;
    QObject::connect(window, &ui::PracticeWindow::commandHandled, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// The chapter of single-choice questions whose size is nearest to 500.
ChapterRow chapterOf500(Database& db) {
    Statement st = db.prepare(QStringLiteral(
        "select t.TREE_ID, t.TREE_TITLE from ICOM_QUESTION_TREE_TABLE t join (select TREE_ID, count(*) n from "
        "ICOM_RADIO_LEVEL_TABLE group by TREE_ID) c on c.TREE_ID=t.TREE_ID where t.LEVEL_TYPE=1 order by "
        "abs(c.n - 500), t.TREE_ID limit 1"));
    if (!st.next()) throw std::runtime_error("no single-choice chapter");
    ChapterRow row;
    row.treeId = st.int64(0);
    row.title = st.text(1);
    row.levelType = 1;
    row.problemCount = countChapterQuestions(db, row.treeId, 1);
    return row;
}

// The practice window's figures; the data module opens the copy of the bank from an application folder.
void windowFigures(const QString& bankFile, const std::string& prefix) {
    const bool open = bench::selected("practice.open.500", prefix);
    const bool stat = bench::selected("practice.stat_roundtrip", prefix);
    const bool resume = bench::selected("practice.resume.500", prefix);
    if (!open && !stat && !resume) return;
    const QString folder =
        QDir::tempPath() + QStringLiteral("/bench-practice-%1/").arg(QCoreApplication::applicationPid());
    QDir().mkpath(folder + QStringLiteral("data"));
    QFile::remove(DataModule::bankPathFor(folder));
    if (!QFile::copy(bankFile, DataModule::bankPathFor(folder))) throw std::runtime_error("cannot copy the bank");
    base::appValues().appFolder = folder;
    DataModule data(folder);
    data.create();
    const ChapterRow chapter = chapterOf500(data.db());
    std::fprintf(stderr, "bench_practice: chapter %lld with %d questions\n", static_cast<long long>(chapter.treeId),
                 chapter.problemCount);
    const practice::ChapterOpening opening{chapter, chapter.title, chapter.title};
    // The synthetic history may hold progress in the chapter: the first figures open it fresh, as before.
    const auto setProgress = [&](bool on) {
        data.db()
            .prepare(QStringLiteral("update tbl_practice_latest set IN_PROGRESS=? where TREE_ID=? and LEVEL_TYPE=1"))
            .bindAll(on ? 1 : 0, chapter.treeId)
            .exec();
    };
    setProgress(false);

    if (open) {
        const double reference = bench::medianMs([&] {
            auto* view = new browser::PageView;
            view->resize(830, 645);
            view->show();
            pages::PageRenderer renderer(data.db());
            view->loadQuestionPage(base::appFolder(),
                                   *renderer.practicePage(static_cast<ItemKind>(chapter.levelType), chapter.treeId));
            view->waitForLoaded(60000);
            delete view;
        });
        const double window = bench::medianMs([&] {
            ui::PracticeWindow* w = ui::PracticeWindow::open(data, opening, QString());
            w->pageView()->waitForLoaded(60000);
            if (!w->sheetButton(chapter.problemCount)) throw std::runtime_error("sheet not built");
            delete w;
        });
        bench::report("practice.open.500", window, reference);
    }

    if (stat) {
        ui::PracticeWindow* w = ui::PracticeWindow::open(data, opening, QString());
        w->pageView()->waitForLoaded(60000);
        Statement item = data.db().prepare(QStringLiteral(
            "select l.LEVEL_ID, l.LEVEL_CODE, (select QUESTION_ID from ICOM_RADIO_QUESTION_TABLE where "
            "LEVEL_ID=l.LEVEL_ID "
            "and IF_RIGHT=1 limit 1), (select QUESTION_ID from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID=l.LEVEL_ID and "
            "IF_RIGHT=0 limit 1) from ICOM_RADIO_LEVEL_TABLE l where l.TREE_ID=? order by l.LEVEL_CODE desc limit 1"));
        item.bind(1, chapter.treeId);
        if (!item.next()) throw std::runtime_error("no question");
        const int number = static_cast<int>(item.int64(1));
        const QString options[2] = {QString::number(item.int64(2)), QString::number(item.int64(3))};
        ui::SheetButton* button = w->sheetButton(number);
        int turn = 0;
        const double roundTrip = bench::medianMs(
            [&] {
                const bool right = turn++ % 2 == 0;
                w->pageView()->runPageScript(
                    QStringLiteral("document.getElementById('answer_select_%1').click();").arg(options[right ? 0 : 1]));
                const auto want =
                    right ? practice::PracticeSheetState::Mark::Right : practice::PracticeSheetState::Mark::Wrong;
                if (!waitUntil(w, [&] { return button->mark() == want; })) throw std::runtime_error("no recolouring");
            },
            21);
        bench::report("practice.stat_roundtrip", roundTrip);
        std::fprintf(stderr, "bench_practice: %lld practice answers in the bank\n",
                     static_cast<long long>(AnswerStore(data.db()).historySize()));
        delete w;
    }

    if (resume) {
        // An answer for every question of the chapter, about two in three right.
        AnswerStore answers(data.db());
        {
            Statement st = data.db().prepare(QStringLiteral(
                "select l.LEVEL_ID, l.LEVEL_CODE, (select group_concat(QUESTION_CODE, '') from "
                "ICOM_RADIO_QUESTION_TABLE "
                "where LEVEL_ID=l.LEVEL_ID and IF_RIGHT=1) from ICOM_RADIO_LEVEL_TABLE l where l.TREE_ID=?"));
            st.bind(1, chapter.treeId);
            Transaction tx(data.db());
            int k = 0;
            while (st.next()) {
                const bool right = k++ % 3 != 0;
                answers.record({st.int64(0), 1, chapter.treeId, static_cast<int>(st.int64(1)),
                                right ? st.text(2) : QStringLiteral("E"), right, 0, AnswerSource::Chapter});
            }
            tx.commit();
        }
        ui::setMessageHook([](ui::MessageKind, const QString&) { return ui::kAnswerOk; });
        // Until the page has loaded and every script queued for it (the restoring one) has run.
        const auto openAndSettle = [&] {
            ui::PracticeWindow* w = ui::PracticeWindow::open(data, opening, QString());
            w->pageView()->waitForLoaded(60000);
            if (!w->pageView()->evaluate(QStringLiteral("1"), 60000)) throw std::runtime_error("page not ready");
            return w;
        };
        setProgress(false);
        const double fresh = bench::medianMs([&] { delete openAndSettle(); });
        setProgress(true);
        const double resumed = bench::medianMs([&] {
            ui::PracticeWindow* w = openAndSettle();
            if (w->sheetButton(chapter.problemCount)->mark() == practice::PracticeSheetState::Mark::NotAnswered)
                throw std::runtime_error("sheet not restored");
            delete w;
        });
        ui::setMessageHook({});
        bench::report("practice.resume.500", resumed, fresh);
        setProgress(false);
    }
    QDir(folder).removeRecursively();
}

}  // namespace

int main(int argc, char* argv[]) {
    bench::prepareHeadlessGui();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_practice BANK.db3 [name-prefix]\n");
        return 2;
    }
    const std::string prefix = argc > 2 ? argv[2] : "";
    if (!bench::selected("practice.", prefix) && !bench::selected(prefix, "practice.")) return 0;
    // The click writes the list and the setup moves chapters: work on a copy of the bank.
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral(".practice");
    QFile::remove(path);
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), path)) {
        std::fprintf(stderr, "bench_practice: cannot copy the bank\n");
        return 1;
    }
    try {
        Database db;
        openBank(db, path);
        const std::int64_t group = makeLargeGroup(db);
        practice::ChapterList list(db);
        const int listed = static_cast<int>(list.rebuild(group).size());
        if (listed != kChapters) {
            std::fprintf(stderr, "bench_practice: the large group lists %d chapters\n", listed);
            return 1;
        }
        if (bench::selected("practice.group_click", prefix)) {
            const double reference = bench::medianMs([&] { readsOnly(db, group); });
            const double click = bench::medianMs([&] { list.rebuild(group); });
            bench::report("practice.group_click", click, reference);
        }
        windowFigures(QString::fromLocal8Bit(argv[1]), prefix);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_practice: %s\n", e.what());
        QFile::remove(path);
        return 1;
    }
    QFile::remove(path);
    return 0;
}
