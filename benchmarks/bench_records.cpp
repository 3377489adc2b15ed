// The record browser on the large synthetic bank: entering the search-hits view with 5,000 hits (tree statement,
// tree model and view, against the bare path-node statement), and a collections page of a chapter with 500
// collected questions (body built and loaded into the engine, against the engine loading the same page from a
// file; and the body alone, against fetching the same records' rows).
// usage: bench_records BANK.db3 [name-prefix]

#include "BenchSupport.h"
#include "GuiBench.h"
#include "app/ui/MainWindow.h"
#include "app/ui/UpdateCheck.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "browser/ui/PageScheme.h"
#include "browser/ui/PageView.h"
#include "pages/PageFrame.h"
#include "pages/PageRenderer.h"
#include "records/ui/RecordBrowser.h"
#include "store/DataModule.h"
#include "store/RecordStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

using namespace examora;

int main(int argc, char* argv[]) {
    bench::prepareHeadlessGui();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_records BANK.db3 [name-prefix]\n");
        return 2;
    }
    const std::string prefix = argc > 2 ? argv[2] : "";
    // Stops with 0 unless the prefix and "records." select each other in one order or the other.
    if (!bench::selected("records.", prefix) && !bench::selected(prefix, "records.")) return 0;

    // A program folder around a copy of the bank: the figures write records.
    QTemporaryDir tmp;
    // The folder ends in '/', because the paths below are joined straight onto it.
    const QString folder = tmp.path() + QLatin1Char('/');
    QDir().mkpath(folder + QStringLiteral("data"));
    // The figures add search hits and collections, so they write to this copy and not to the bank
    // named on the command line.
    QFile::copy(QString::fromLocal8Bit(argv[1]), folder + QStringLiteral("data/Ql_Data.db3"));
    // Both spellings are linked to the application's picture folders, so a page that names either
    // one finds the pictures.
    for (const char* pictures : {"images", "Images"})
        QFile::link(QStringLiteral(EXAMORA_APP_DIR "/") + QLatin1String(pictures), folder + QLatin1String(pictures));
    // Must be set before the data module and the views are built. base::appFolder() is read later,
    // when pages are loaded, and should be this folder.
    base::appValues().appFolder = folder;
    DataModule data(folder);
    data.create();
    Database& db = data.db();
    RecordStore store(db);

    ui::MainWindow main(folder, data);
    main.resize(1033, 706);
    main.show();
    // Stops the update check's timer, so it does not fire during the timings.
    main.updateCheck()->timer()->stop();
    // The browser works on the shown main window. Its tree and its page view are what the figures
    // measure.
    ui::RecordBrowser browser(main, data);

    if (bench::selected("records.hits_view", prefix)) {
        // Hits spread over the single-choice chapters, as a search's are.
        std::vector<SearchHitRow> hits;
        // Every fifth LEVEL_ID, up to 5,000 rows, spreads the hits over many chapters. Each hit is
        // stored with kind 1 and its TREE_ID.
        Statement st =
            db.prepare(QStringLiteral("select LEVEL_ID, TREE_ID from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID % 5 = 0 "
                                      "order by LEVEL_ID limit 5000"));
        while (st.next()) hits.push_back({st.int64(0), 1, st.int64(1)});
        // Old search hits are cleared first, so the tree is built from exactly these hits.
        store.clearRecordKind(SearchHit);
        {
            // All hits are added in one transaction.
            Transaction tx(db);
            store.addSearchHits(hits);
            tx.commit();
        }
        int nodes = 0;
        // Each run sets nodes to the tree's top-level row count. The reference then adds to that
        // number.
        const double entered = bench::medianMs([&] {
            main.showSearch();  // no search window: straight to the hits
            nodes = browser.tree()->model()->rowCount();
        });
        // Adds a bool, so the listed nodes are used without being counted.
        const double listed = bench::medianMs([&] { nodes += store.listPathNodes(SearchHit).size() > 0; });
        std::fprintf(stderr, "# records.hits_view: %zu hits in %lld chapters, %d top-level nodes\n", hits.size(),
                     static_cast<long long>(store.listPathNodes(SearchHit).size()),
                     browser.tree()->model()->rowCount());
        bench::report("records.hits_view", entered, listed);
    }

    if (bench::selected("records.page", prefix)) {
        // The smallest single-choice chapter with at least 500 items. With chapters of 450, 700
        // and 520 items, it picks the 520 one.
        const std::int64_t chapter =
            db.scalar(QStringLiteral("select TREE_ID from ICOM_RADIO_LEVEL_TABLE group by TREE_ID having count(*) >= "
                                     "500 order by count(*) limit 1"))
                .toLongLong();
        // Collections are cleared, then the chapter's first 500 items by LEVEL_CODE are collected,
        // all in one transaction.
        store.clearRecordKind(Collection);
        {
            Transaction tx(db);
            Statement st = db.prepare(QStringLiteral(
                "select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=? order by LEVEL_CODE limit 500"));
            st.bind(1, chapter);
            while (st.next()) store.addCollection(st.int64(0), 1, chapter);
            tx.commit();
        }
        pages::PageRenderer renderer(db);
        std::size_t sink = 0;
        // Both page figures have names under records.page, so they can be chosen one at a time.
        if (bench::selected("records.page.500.body", prefix)) {
            const double built =
                bench::medianMs([&] { sink += renderer.recordPage(ItemKind::Single, chapter, Collection)->size(); });
            // The reference joins the items to collection rows of FUNCTION_TYPE 1 and reads each
            // item's options through one reused statement. It only counts rows and builds no text.
            const double fetched = bench::medianMs([&] {
                Statement items = db.prepare(
                    QStringLiteral("select * from ICOM_RADIO_LEVEL_TABLE a, tbl_collect b where b.FUNCTION_TYPE=1 and "
                                   "a.LEVEL_ID=b.LEVEL_ID and a.TREE_ID=? order by config_id,LEVEL_CODE"));
                Statement options = db.prepare(
                    QStringLiteral("select * from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID=? order by QUESTION_CODE"));
                items.bind(1, chapter);
                while (items.next()) {
                    options.reset();
                    options.bind(1, items.int64(0));
                    while (options.next()) ++sink;
                }
            });
            bench::report("records.page.500.body", built, fetched);
        }
        if (bench::selected("records.page.500", prefix)) {
            // Rendered once, outside the timing, to write the file that the reference engine
            // loads.
            const QString body = *renderer.recordPage(ItemKind::Single, chapter, Collection);
            const QString file = tmp.filePath(QStringLiteral("records-500.html"));
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            // Framed with folder, the same folder that base::appFolder() returns after the setting
            // above. Both loads therefore resolve pictures alike.
            f.write(pages::pageBytes(pages::FrameVariant::Practice, folder, body));
            f.close();
            // The browser's own view, so the figure also covers that view's layout.
            browser::PageView* view = browser.page();
            bool ok = true;
            const double shown = bench::medianMs([&] {
                // The body is built inside the timed call, so "shown" counts building as well as
                // loading.
                view->loadQuestionPage(base::appFolder(), *renderer.recordPage(ItemKind::Single, chapter, Collection));
                // The wait is written before && so it runs even after an earlier failure.
                ok = bench::waitForLaidOut(*view) && ok;
            });
            // Built after the shown timing, at the size of the browser's view.
            bench::StaticReference engineAlone(view->size());
            const double reference = bench::medianMs([&] { ok = engineAlone.load(QUrl::fromLocalFile(file)) && ok; });
            if (!ok) std::fprintf(stderr, "# records.page.500: a load did not finish\n");
            std::fprintf(stderr, "# records.page.500: chapter %lld, body built and loaded in the browser's view\n",
                         static_cast<long long>(chapter));
            bench::report("records.page.500", shown, reference);
        }
        // The sink grows only in the body figure. When only records.page.500 is chosen, this note
        // is printed.
        if (sink == 0) std::fprintf(stderr, "# nothing read\n");
    }
    return 0;
}
