// Chapter practice on a large bank: a click on a group of about 50 chapters (the chapter list emptied and refilled
// with every chapter's question count, in one transaction, and read back for the grid), against the reads alone
// (the chapters and their counts, nothing written). The synthetic bank's groups hold 8 chapters, so a copy of
// the bank gets one group of 50 existing chapters, moved under it with their questions.
// usage: bench_practice BANK.db3 [name-prefix]

#include "BenchSupport.h"
#include "practice/ChapterList.h"
#include "store/BankLookups.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QFile>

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
    while (chapters.next())
        total += bank::chapterQuestionCount(db, chapters.int64(1), bank::itemKindOf(chapters.value(3)));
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

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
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
        bank::open(db, path);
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
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_practice: %s\n", e.what());
        QFile::remove(path);
        return 1;
    }
    QFile::remove(path);
    return 0;
}
