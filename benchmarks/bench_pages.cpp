// Question pages on the large synthetic bank: building a chapter's page body, against fetching the same rows
// with one prepared statement per table and no text; and showing a page in the engine, against the engine
// loading the same page from a file, the two loads taken in turns.
// usage: bench_pages BANK.db3 [name-prefix]

#include "BenchSupport.h"
#include "GuiBench.h"
#include "base/AppFolder.h"
#include "browser/ui/PageScheme.h"
#include "browser/ui/PageView.h"
#include "pages/PageFrame.h"
#include "pages/PageRenderer.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include <cstdlib>

using namespace examora;

namespace {

// Chapter sizes to aim for. Each size becomes part of a figure name, for example page.body.k1.500.
// No chapter need have exactly that many rows, so the count of the chapter actually chosen is
// printed next to the figure.
const int kSizes[] = {50, 500, 2000};
// Kind values, each cast to ItemKind in main. Each one selects the item and option tables through
// itemTableOf and optionTableOf, and is matched against LEVEL_TYPE in the chapter tree.
const int kKinds[] = {1, 2, 3, 4, 6, 8};

// The chapter chosen for one figure. When no chapter of the kind exists, rows stays 0, and main
// skips that figure.
struct Chapter {
    std::int64_t treeId = 0;
    int rows = 0;
};

// The chapter of an ItemKind whose row count is nearest to `size`.
Chapter nearestChapter(Database& db, int kind, int size) {
    // Counts the item rows of each chapter of this kind and keeps the one nearest to size. With
    // size 500 and chapters of 480 and 530 rows, the distances are 20 and 30, so the 480-row
    // chapter is chosen.
    Statement st = db.prepare(QStringLiteral("select i.TREE_ID, count(*) c from ") + itemTableOf(kind) +
                              QStringLiteral(" i join ICOM_QUESTION_TREE_TABLE t on t.TREE_ID=i.TREE_ID where "
                                             "t.LEVEL_TYPE=? group by i.TREE_ID order by abs(count(*)-?) limit 1"));
    // The values fill the placeholders in order: kind goes to LEVEL_TYPE and size goes into the
    // distance.
    st.bindAll(kind, size);
    if (!st.next()) return {};
    return {st.int64(0), static_cast<int>(st.int64(1))};
}

// The rows a page of the chapter reads, each column read once, nothing built: the items (stems and
// sub-questions alike), the options of each, and the two record counts of each.
std::size_t fetchRows(Database& db, int kind, std::int64_t treeId) {
    Statement items = db.prepare(QStringLiteral("select * from ") + itemTableOf(kind) +
                                 QStringLiteral(" where TREE_ID=? order by config_id,LEVEL_CODE"));
    const QString optionTable = optionTableOf(kind);
    // A kind with no option table gets an empty name. Then no option statement is prepared, and
    // only the items and their counts are read.
    std::optional<Statement> options;
    if (!optionTable.isEmpty())
        options.emplace(db.prepare(QStringLiteral("select * from ") + optionTable +
                                   QStringLiteral(" where LEVEL_ID=? order by QUESTION_CODE")));
    Statement counts = db.prepare(
        QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=? and LEVEL_ID=? and LEVEL_TYPE=?"));
    // Adds up the lengths of the texts read and the record counts, so the caller can feed a sink
    // and the reads are not thrown away.
    std::size_t chars = 0;
    items.bind(1, treeId);
    const int itemColumns = items.columnCount();
    while (items.next()) {
        for (int c = 0; c < itemColumns; ++c) chars += items.text(c).size();
        // Column 0 is taken as the item's id. It is the LEVEL_ID bound for both the options and
        // the counts below.
        const std::int64_t id = items.int64(0);
        if (options) {
            // The same prepared statement is reset and bound again for each item, so the options
            // are prepared once per call.
            options->reset();
            options->bind(1, id);
            while (options->next())
                for (int c = 0; c < 5; ++c) chars += options->text(c).size();
        }
        // FUNCTION_TYPE 1 and 2 are the two record counts read for each item. The kind fills
        // LEVEL_TYPE.
        for (int k = 1; k <= 2; ++k) {
            counts.reset();
            counts.bindAll(k, id, kind);
            // The count itself is added, not the length of its text.
            if (counts.next()) chars += counts.int64(0);
        }
    }
    return chars;
}

}  // namespace

int main(int argc, char* argv[]) {
    bench::prepareHeadlessGui();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_pages BANK.db3 [name-prefix]\n");
        return 2;
    }
    const QString bankPath = QString::fromLocal8Bit(argv[1]);
    const std::string prefix = argc > 2 ? argv[2] : "";
    // Returns 0 unless the prefix and "page." can select each other in one order or the other. A
    // narrow prefix such as page.body.k1 and a broad one both reach the loops.
    if (!bench::selected("page.", prefix) && !bench::selected(prefix, "page.")) return 0;

    Database db;
    openBank(db, bankPath, true);
    pages::PageRenderer renderer(db);

    for (int kind : kKinds) {
        for (int size : kSizes) {
            const std::string name = "page.body.k" + std::to_string(kind) + "." + std::to_string(size);
            if (!bench::selected(name, prefix)) continue;
            const Chapter ch = nearestChapter(db, kind, size);
            // A kind with no chapter gives no figure.
            if (ch.rows == 0) continue;
            std::fprintf(stderr, "# %s: chapter %lld with %d rows\n", name.c_str(), static_cast<long long>(ch.treeId),
                         ch.rows);
            // The sink gathers results from both timed bodies. Testing it for zero only prints a
            // note.
            std::size_t sink = 0;
            const double built =
                bench::medianMs([&] { sink += renderer.practicePage(static_cast<ItemKind>(kind), ch.treeId)->size(); });
            const double fetched = bench::medianMs([&] { sink += fetchRows(db, kind, ch.treeId); });
            if (sink == 0) std::fprintf(stderr, "# nothing read\n");
            bench::report(name, built, fetched);
        }
    }

    // Holds the page files written for the reference loads. The folder and its files are removed
    // when main returns.
    QTemporaryDir tmp;
    browser::PageView view;
    view.resize(1050, 712);
    view.show();
    // The reference engine takes the view's size, so both loads lay out at the same width.
    bench::StaticReference engineAlone(view.size());
    for (int size : kSizes) {
        const std::string name = "page.load." + std::to_string(size);
        if (!bench::selected(name, prefix)) continue;
        const Chapter ch = nearestChapter(db, 1, size);
        std::fprintf(stderr, "# %s: single-choice chapter %lld with %d items\n", name.c_str(),
                     static_cast<long long>(ch.treeId), ch.rows);
        const QString body = renderer.practicePage(ItemKind::Single, ch.treeId).value();
        // One file per size, for example page-500.html in the temporary folder.
        const QString file = tmp.filePath(QStringLiteral("page-%1.html").arg(size));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        // The file wraps the same body that loadQuestionPage receives in a full page frame, so
        // both loads show the same questions.
        f.write(pages::pageBytes(pages::FrameVariant::Practice, base::appFolder(), body));
        f.close();

        bool ok = true;
        // ok is combined over every run of both lambdas, so a single unfinished load of either
        // kind is reported once afterwards.
        const auto [shown, reference] = bench::pairedMediansMs(
            [&] {
                view.loadQuestionPage(base::appFolder(), body);
                // The wait is written before && so it still runs after an earlier failure.
                ok = bench::waitForLaidOut(view) && ok;
            },
            [&] { ok = engineAlone.load(QUrl::fromLocalFile(file)) && ok; });
        if (!ok) std::fprintf(stderr, "# %s: a load did not finish\n", name.c_str());
        bench::report(name, shown, reference);
    }
    return 0;
}
