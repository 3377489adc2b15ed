// The question search on a large bank: the indexed search of all three groups against the plain matching
// statements, per term (median and worst over the terms), and a whole search with its hits stored (the previous
// search's hits deleted first).
// usage: bench_search BANK.db3 [name-prefix]

#include "BenchSupport.h"
#include "records/QuestionSearch.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QFile>

using namespace examora;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    const std::string prefix = argc > 2 ? argv[2] : "";
    if (!bench::selected("search.", prefix) && !bench::selected(prefix, "search.")) return 0;
    // Work on a copy: the whole-search figure writes hits.
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral(".search");
    QFile::remove(path);
    QFile::copy(QString::fromLocal8Bit(argv[1]), path);
    Database db;
    openBank(db, path);
    records::QuestionSearch search(db);

    // Common and rare, 3 to 12 characters.
    const QStringList terms = {
        QStringLiteral("青霉素"),           QStringLiteral("阿莫西林"),       QStringLiteral("作用机制"),
        QStringLiteral("不良反应"),         QStringLiteral("CYP3A4"),         QStringLiteral("相互作用"),
        QStringLiteral("下列说法正确的是"), QStringLiteral("地高辛"),         QStringLiteral("对乙酰氨基酚"),
        QStringLiteral("奥司他韦"),         QStringLiteral("生物利用度"),     QStringLiteral("pH 依赖性溶出"),
        QStringLiteral("治疗药物监测"),     QStringLiteral("过量中毒的解救"), QStringLiteral("肾功能不全时的剂量调整"),
        QStringLiteral("硝苯地平的禁忌证"), QStringLiteral("阿司匹林肠溶片"), QStringLiteral("glucose"),
        QStringLiteral("万古霉素的抗菌谱"), QStringLiteral("患者，女，45岁"),
    };
    const records::QuestionSearch::Group groups[] = {records::QuestionSearch::Single, records::QuestionSearch::Multiple,
                                                     records::QuestionSearch::SharedStem};
    std::vector<double> indexed, plain;
    for (const QString& t : terms) {
        size_t a = 0, b = 0;
        indexed.push_back(bench::medianMs(
            [&] {
                a = 0;
                for (auto g : groups) a += search.find(t, g, true).size();
            },
            5));
        plain.push_back(bench::medianMs(
            [&] {
                b = 0;
                for (auto g : groups) b += search.find(t, g, false).size();
            },
            5));
        if (a != b) std::fprintf(stderr, "hits differ for %s: %zu vs %zu\n", t.toUtf8().constData(), a, b);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    bench::report("search.median", median(indexed), median(plain));
    bench::report("search.worst", *std::max_element(indexed.begin(), indexed.end()),
                  *std::max_element(plain.begin(), plain.end()));
    std::vector<double> whole;
    for (const QString& t : terms) whole.push_back(bench::medianMs([&] { search.run(t, true, true, true); }, 5));
    bench::report("search.run.median", median(whole));
    bench::report("search.run.worst", *std::max_element(whole.begin(), whole.end()));
    db.close();
    QFile::remove(path);
    return 0;
}
