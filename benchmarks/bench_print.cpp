// Print and PDF on the large synthetic bank: a PDF of 500 single-choice questions, answers under each question,
// from reading the bank to the file on disk, against the engine writing the same texts as plain paragraphs in its
// own page flow (no pages laid out, no title lines); beside it, building the document's text alone.
// usage: bench_print BANK.db3 [name-prefix]

#include "BenchSupport.h"
#include "GuiBench.h"
#include "print/PrintDocument.h"
#include "print/PrintSetReader.h"
#include "print/ui/PrintPages.h"
#include "store/BankSchema.h"
#include "store/Database.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>

using namespace examora;

// Exit codes: 2 when the bank argument is missing; 1 when no chapter has 500 questions, when the
// document figure produced nothing, or when either PDF run returned an error; 0 otherwise,
// including when the prefix selects no print figure.
int main(int argc, char* argv[]) {
    bench::prepareHeadlessGui();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_print BANK.db3 [name-prefix]\n");
        return 2;
    }
    const QString bankPath = QString::fromLocal8Bit(argv[1]);
    const std::string prefix = argc > 2 ? argv[2] : "";
    // Stops with 0 unless the prefix and "print." select each other in one order or the other.
    if (!bench::selected("print.", prefix) && !bench::selected(prefix, "print.")) return 0;

    Database db;
    openBank(db, bankPath, true);
    // The single-choice chapter nearest to 500 questions, cut to its first 500.
    Statement st = db.prepare(
        QStringLiteral("select i.TREE_ID, count(*) c from ICOM_RADIO_LEVEL_TABLE i join ICOM_QUESTION_TREE_TABLE t on "
                       "t.TREE_ID=i.TREE_ID where t.LEVEL_TYPE=1 group by i.TREE_ID having c>=500 order by c limit 1"));
    // "having c>=500 order by c" takes the smallest chapter that still has 500 questions. With
    // chapters of 450, 620 and 510, it picks the 510 one.
    if (!st.next()) {
        std::fprintf(stderr, "bench_print: no chapter of 500 questions in the bank\n");
        return 1;
    }
    const std::int64_t treeId = st.int64(0);
    // The first 500 LEVEL_IDs in the chapter's config_id, LEVEL_CODE order. Every document below
    // is read from these ids.
    QSet<std::int64_t> ids;
    Statement first = db.prepare(
        QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=? order by config_id,LEVEL_CODE "
                       "limit 500"));
    first.bind(1, treeId);
    while (first.next()) ids.insert(first.int64(0));

    // Each timed run writes the same set.pdf. The folder and the file are removed when main
    // returns.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("set.pdf"));
    // Reads the bank again on every call, so both timed figures include reading the set as well as
    // building the text.
    auto document = [&] {
        const print::PrintSet set = print::readChapterSubset(db, treeId, ids, QStringLiteral("错题本"));
        // Uses a fixed title, date and application folder, so each run builds the same text.
        return print::printDocument(set, print::AnswerPlacement::Inline,
                                    {QStringLiteral("考试宝典"), QDate(2026, 1, 1), QStringLiteral(EXAMORA_APP_DIR),
                                     ui::printFontIn(QStringLiteral(EXAMORA_APP_DIR))});
    };
    if (bench::selected("print.document.500", prefix)) {
        std::size_t sink = 0;
        // The sink adds up the document sizes. If it stays zero, main returns 1.
        bench::report("print.document.500", bench::medianMs([&] { sink += document().size(); }));
        if (sink == 0) return 1;
    }
    if (bench::selected("print.pdf.500", prefix)) {
        QString error;
        // Each run appends whatever writePdfAndWait returns. The errors are checked only after
        // both timings.
        const double ms = bench::medianMs([&] { error += ui::writePdfAndWait(document(), pdf); }, 5);
        // Read again outside the timing, so the plain reference uses exactly the texts the
        // document printed.
        const print::PrintSet set = print::readChapterSubset(db, treeId, ids, QStringLiteral("错题本"));
        const QString font = ui::printFontIn(QStringLiteral(EXAMORA_APP_DIR));
        // Loads the same print font through @font-face from a local file URL, so the reference
        // draws with the same face.
        QString plain = QStringLiteral(
                            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>@font-face { "
                            "font-family: F; src: url(\"") +
                        QUrl::fromLocalFile(font).toString() +
                        QStringLiteral(
                            "\"); } body { font-family: F, sans-serif; font-size: 10.5pt; }</style>"
                            "</head><body>");
        for (const print::PrintGroup& g : set.groups)
            for (const print::PrintQuestion& q : g.questions) {
                plain += QStringLiteral("<p>") + q.number + QStringLiteral(". ") + q.text + QStringLiteral("</p>");
                for (const print::PrintOption& o : q.options)
                    plain += QStringLiteral("<p>") + o.letter + QStringLiteral("、") + o.text + QStringLiteral("</p>");
                plain += QStringLiteral("<p>正确答案：") + q.answer + QStringLiteral("</p>");
            }
        // Once the font can draw a CJK character, the script sets document.title to
        // print::kPrintReadyTitle followed by "1". The title is set only after that font load
        // finishes.
        plain +=
            QStringLiteral("<script>document.fonts.load('1em F', '\u4e2d').then(function () { document.title = '") +
            QString::fromLatin1(print::kPrintReadyTitle) + QStringLiteral("1'; });</script></body></html>");
        const double reference = bench::medianMs([&] { error += ui::writePdfAndWait(plain, pdf); }, 5);
        // An error from either PDF figure ends the program with 1, and nothing is reported.
        if (!error.isEmpty()) {
            std::fprintf(stderr, "bench_print: %s\n", error.toUtf8().constData());
            return 1;
        }
        bench::report("print.pdf.500", ms, reference);
    }
    return 0;
}
