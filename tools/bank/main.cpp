// examora-bank: makes and checks question banks. Text in and out is UTF-8.

#include "BankCheck.h"
#include "BankReader.h"
#include "BankSource.h"
#include "BankWriter.h"
#include "ReviewLogCsv.h"
#include "SheetWriter.h"
#include "Synth.h"
#include "SynthHistory.h"
#include "coach/Fsrs.h"
#include "coach/ReviewReplay.h"
#include "pages/PageFrame.h"
#include "pages/PageRenderer.h"
#include "print/PrintDocument.h"
#include "print/PrintSetReader.h"
#include "print/ui/PrintPages.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTemplate.h"
#include "store/BankCarry.h"
#include "store/BankLookups.h"
#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/ItemFingerprint.h"
#include "store/SearchIndex.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <cstdio>
#include <memory>

using namespace examora;

namespace {

// Printed after every usage error and when no command is given. It should list the same commands
// that main dispatches.
const char* const kUsage =
    "usage:\n"
    "  examora-bank init OUT.db3\n"
    "  examora-bank build SOURCE OUT.db3\n"
    "  examora-bank number SOURCE                 (writes id= into every question of the source that lacks one)\n"
    "  examora-bank sql BANK.db3 [STATEMENT]      (statements from stdin when absent)\n"
    "  examora-bank check BANK.db3\n"
    "  examora-bank render BANK.db3 TREE_ID [--record-kind K] [--body]\n"
    "  examora-bank synth OUT.db3 --items N [--seed S] [--history N]\n"
    "  examora-bank carry OLD.db3 NEW.db3 OUT.db3   (NEW's content with OLD's working tables)\n"
    "  examora-bank review-replay LOG.csv            (lines question_id,unix_ms,rating)\n"
    "  examora-bank import-xlsx IN.xlsx|IN.csv OUT.db3 [--skip-bad]\n"
    "                                               (a bank from a spreadsheet in the template; see bank/README.md)\n"
    "  examora-bank export-xlsx BANK.db3 OUT.xlsx    (the whole bank in the template)\n"
    "  examora-bank pdf BANK.db3 OUT.pdf --chapter TREE_ID [--answers inline|end]\n";

// main prints this error with the usage text and exits with 2; other errors exit with 1 and show
// no usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the UTF-8 bytes to stdout as they are, with no newline added.
void out(const QString& s) {
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
}

int cmdInit(const QStringList& args) {
    if (args.size() != 1) throw UsageError("init takes one file name");
    // An empty model gives a bank with its schema and no content.
    banktool::writeBankFile(args[0], banktool::BankModel{});
    return 0;
}

int cmdNumber(const QStringList& args) {
    if (args.size() != 1) throw UsageError("number takes a source folder or file");
    const int written = banktool::numberSource(args[0]);
    std::fprintf(stderr, "%s: %d ids written\n", args[0].toUtf8().constData(), written);
    return 0;
}

int cmdBuild(const QStringList& args) {
    if (args.size() != 2) throw UsageError("build takes a source and an output file");
    const banktool::BankModel model = banktool::readSource(args[0]);
    // Records follow a question by its id from one release to the next only when every id is written in the source.
    banktool::requireItemIds(model);
    // stableIds is true because requireItemIds has just confirmed that every question carries its
    // own id. The counts go to stderr, so stdout stays empty.
    const auto stats = banktool::writeBankFile(args[1], model, true);
    std::fprintf(stderr, "%s: %lld questions, %lld rows, %lld options\n", QFile::encodeName(args[1]).constData(),
                 static_cast<long long>(stats.questions), static_cast<long long>(stats.items),
                 static_cast<long long>(stats.options));
    return 0;
}

// NULL prints as an empty field and a blob as hex. Every other value prints as SQLite's text form,
// so numbers are converted by SQLite.
QString cell(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_BLOB:
            return QString::fromLatin1(
                QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)).toHex());
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                     sqlite3_column_bytes(st, i));
    }
}

// Runs one statement or a whole script, printing each result row tab-separated. Afterwards, if the
// search index is marked stale, it is rebuilt along with the fingerprints and the build id.
int cmdSql(const QStringList& args) {
    if (args.isEmpty() || args.size() > 2) throw UsageError("sql takes a bank and an optional statement");
    Database db;
    openBank(db, args[0]);
    QByteArray sql;
    if (args.size() == 2)
        sql = args[1].toUtf8();
    else {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) throw std::runtime_error("cannot read stdin");
        sql = in.readAll();
    }
    // Statements before a failing one have taken effect: the index follows them either way.
    auto keepIndexCurrent = [&db] {
        // Inside a transaction left open the changes are rolled back on close, and the stale mark with them.
        if (sqlite3_get_autocommit(db.handle()) && searchIndexState(db) == SearchIndexState::Stale) {
            buildSearchIndex(db);
            // The fingerprints and the build id follow the content too: a bank changed here is another bank.
            writeItemFingerprints(db);
            // A build id is rewritten only when the bank already had one.
            if (!readBuildId(db).isEmpty()) writeBuildId(db);
            std::fprintf(stderr, "examora-bank: search index rebuilt\n");
        }
    };
    const char* tail = sql.constData();
    const char* end = tail + sql.size();
    try {
        while (tail < end) {
            sqlite3_stmt* st = nullptr;
            // sqlite3_prepare_v2 compiles one statement and moves tail to the text after it, so
            // the statements of a script run in order.
            int rc = sqlite3_prepare_v2(db.handle(), tail, static_cast<int>(end - tail), &st, &tail);
            if (rc != SQLITE_OK) db.fail(rc);
            if (!st) continue;  // whitespace or a comment
            // Rows are printed as they are stepped, so a step that fails after some rows still
            // leaves those rows on stdout.
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                QStringList row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) row << cell(st, i);
                out(row.join(QLatin1Char('\t')) + QLatin1Char('\n'));
            }
            // The statement is finalized before db.fail, so an error from the step leaves no
            // statement open.
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) db.fail(rc);
        }
    } catch (...) {
        // The index refresh runs after a failure too, but any error of its own is swallowed so
        // that the original exception is rethrown unchanged.
        try {
            keepIndexCurrent();
        } catch (const std::exception&) {
            // The statement's own error is the one to report; check names a stale index.
        }
        throw;
    }
    keepIndexCurrent();
    return 0;
}

int cmdCheck(const QStringList& args) {
    if (args.size() != 1) throw UsageError("check takes one bank");
    Database db;
    openBank(db, args[0], true);
    QStringList problems = banktool::checkBank(db);
    // A bank of the tool whose ids were given by the tool, not by its source: the next release may give a question's
    // id to another question, so records could only follow by content.
    if (!readBuildId(db).isEmpty() && !hasStableIds(db))
        problems << QStringLiteral(
            "题目编号不稳定：题库不是从每道题都写明 id= 的源构建的（先运行 examora-bank number，"
            "再重新构建），换版时学习记录只能按内容对应到题目");
    for (const QString& p : problems) out(p + QLatin1Char('\n'));
    // Exits with 1 when any problem was printed, and 0 otherwise.
    return problems.isEmpty() ? 0 : 1;
}

// The program folder a page's base element names: the folder above data/ when the bank lies in an
// application folder, otherwise the bank's own folder.
QString programFolderOf(const QString& bankFile) {
    QDir dir = QFileInfo(bankFile).absoluteDir();
    // The folder name is matched case-insensitively: /x/app/Data/bank.db3 gives /x/app/, and
    // /x/bank.db3 gives /x/. The result always ends with a native separator.
    if (dir.dirName().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) dir.cdUp();
    QString folder = QDir::toNativeSeparators(dir.absolutePath());
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    return folder;
}

// Bad input gets one line on stderr (no usage text), so a script can show it as it is.
int cmdRender(const QStringList& args) {
    QString file;
    QString tree;
    int recordKind = 0;
    bool bodyOnly = false;
    // Options may come anywhere. The first two plain words are the bank and the chapter id, and a
    // third is an error.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--body")) {
            bodyOnly = true;
        } else if (args[i] == QLatin1String("--record-kind")) {
            bool ok = false;
            // A missing value leaves ok false, so --record-kind at the end of the line fails with
            // the same message as a bad number.
            if (i + 1 < args.size()) recordKind = args[++i].toInt(&ok);
            if (!ok || recordKind < 1 || recordKind > 4)
                throw std::runtime_error(
                    "render: --record-kind takes 1 (collections), 2 (notes), 3 (error book) or 4 (search hits)");
        } else if (args[i].startsWith(QLatin1String("--"))) {
            throw std::runtime_error("render: unexpected argument " + args[i].toStdString());
        } else if (file.isEmpty()) {
            file = args[i];
        } else if (tree.isEmpty()) {
            tree = args[i];
        } else {
            throw std::runtime_error("render: unexpected argument " + args[i].toStdString());
        }
    }
    if (file.isEmpty() || tree.isEmpty()) throw std::runtime_error("render takes a bank and a chapter id (TREE_ID)");
    bool ok = false;
    const std::int64_t treeId = tree.toLongLong(&ok);
    if (!ok) throw std::runtime_error("render: chapter id is not a number: " + tree.toStdString());

    Database db;
    openBank(db, file, true);
    Statement node = db.prepare(QStringLiteral("select LEVEL_TYPE from ICOM_QUESTION_TREE_TABLE where TREE_ID=?"));
    node.bind(1, treeId);
    if (!node.next()) throw std::runtime_error("render: no chapter " + tree.toStdString() + " in the bank");
    // The chapter's LEVEL_TYPE decides the item kind that is passed to the renderer.
    const int itemKind = itemKindOf(node.value(0));

    pages::PageRenderer renderer(db);
    // A record kind selects the record-browser page, and no record kind selects the practice page.
    // Either can come back empty for a chapter that has no such page.
    const std::optional<QString> body =
        recordKind ? renderer.recordPage(static_cast<ItemKind>(itemKind), treeId, static_cast<RecordKind>(recordKind))
                   : renderer.practicePage(static_cast<ItemKind>(itemKind), treeId);
    if (!body) {
        throw std::runtime_error(QStringLiteral("render: chapter %1 (ItemKind %2) has no %3 page")
                                     .arg(tree)
                                     .arg(itemKind)
                                     .arg(recordKind ? QStringLiteral("record browser") : QStringLiteral("practice"))
                                     .toStdString());
    }
    // --body prints only the body. Otherwise the body is wrapped in the practice frame for the
    // bank's program folder, with its line ends normalised.
    if (bodyOnly)
        out(*body);
    else
        out(pages::normalizeLineEnds(pages::pageText(pages::FrameVariant::Practice, programFolderOf(file), *body)));
    return 0;
}

int cmdSynth(const QStringList& args) {
    QString file;
    qint64 items = -1;
    qint64 history = 0;
    quint64 seed = 1;
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        // Each value option consumes the next argument. An option with no value after it falls
        // through to the unexpected-argument error.
        if (args[i] == QLatin1String("--items") && i + 1 < args.size())
            items = args[++i].toLongLong(&ok);
        else if (args[i] == QLatin1String("--history") && i + 1 < args.size())
            history = args[++i].toLongLong(&ok);
        else if (args[i] == QLatin1String("--seed") && i + 1 < args.size())
            seed = args[++i].toULongLong(&ok);
        else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            file = args[i];
        else
            throw UsageError("synth: unexpected argument " + args[i].toStdString());
        // args[i - 1] names the option, because i has already moved past its value.
        if (!ok) throw UsageError("synth: not a number after " + args[i - 1].toStdString());
    }
    // items < 0 means --items was never given. --items 0 is accepted and gives a bank with no
    // questions.
    if (file.isEmpty() || items < 0) throw UsageError("synth takes an output file and --items N");
    if (items > 10'000'000) throw UsageError("synth: at most 10000000 items");
    if (history < 0 || history > 50'000'000) throw UsageError("synth: --history takes 0 to 50000000 answers");
    // The bank is written and closed before any history is added, so the history goes into the
    // finished file.
    const auto stats = banktool::writeBankFile(file, banktool::synthesize(items, seed));
    if (history > 0) {
        Database db;
        openBank(db, file);
        const std::int64_t written =
            banktool::synthesizeHistory(db, history, seed, QDateTime::currentMSecsSinceEpoch());
        std::fprintf(stderr, "%s: %lld practice answers over 120 days\n", QFile::encodeName(file).constData(),
                     static_cast<long long>(written));
    }
    std::fprintf(stderr, "%s: %lld questions, %lld rows, %lld options\n", QFile::encodeName(file).constData(),
                 static_cast<long long>(stats.questions), static_cast<long long>(stats.items),
                 static_cast<long long>(stats.options));
    return 0;
}

// A bank from a spreadsheet. Every row that cannot be read gets a line on stderr (sheet, row, column, reason);
// nothing is written unless every row is good, or with --skip-bad, the good rows.
int cmdImportXlsx(const QStringList& args) {
    QStringList files;
    bool skipBad = false;
    // Flags and file names may be mixed in any order.
    for (const QString& a : args) {
        if (a == QLatin1String("--skip-bad"))
            skipBad = true;
        else if (a.startsWith(QLatin1String("--")))
            throw UsageError("import-xlsx: unexpected argument " + a.toStdString());
        else
            files << a;
    }
    if (files.size() != 2) throw UsageError("import-xlsx takes a spreadsheet and an output file");
    const banktool::Workbook book = banktool::readSpreadsheet(files[0]);
    banktool::SheetImportOptions options;
    options.defaultTitle = QFileInfo(files[0]).completeBaseName();
    banktool::SheetImport sheet = banktool::importWorkbook(book, options);
    for (const banktool::SheetProblem& p : sheet.problems) std::fprintf(stderr, "%s\n", p.text().toUtf8().constData());
    // Without --skip-bad, any problem stops the import before the output file is touched.
    if (!sheet.problems.isEmpty() && !skipBad) {
        std::fprintf(
            stderr, "%s\n",
            QStringLiteral("未写入题库：%1 行题目有误，共 %2 处问题（改正后重新导入，或加 --skip-bad 只导入无误的行）")
                .arg(sheet.badRows)
                .arg(sheet.problems.size())
                .toUtf8()
                .constData());
        return 1;
    }
    // Stability is decided before assignItemIds fills in the missing ids; afterwards every item
    // would have one.
    const bool stableIds = banktool::everyItemHasId(sheet.model);
    banktool::assignItemIds(sheet.model);
    const auto stats = banktool::writeBankFile(files[1], sheet.model, stableIds);
    {
        Database db;
        openBank(db, files[1]);
        // If the written bank fails the check, it is closed and deleted so no bad file stays
        // behind, and its problems go to stderr.
        const QStringList problems = banktool::checkBank(db);
        if (!problems.isEmpty()) {
            db.close();
            QFile::remove(files[1]);
            for (const QString& p : problems) std::fprintf(stderr, "%s\n", p.toUtf8().constData());
            return 1;
        }
    }
    std::fprintf(stderr, "%s: %lld questions, %lld rows, %lld options; %d bad rows left out\n",
                 QFile::encodeName(files[1]).constData(), static_cast<long long>(stats.questions),
                 static_cast<long long>(stats.items), static_cast<long long>(stats.options), sheet.badRows);
    return 0;
}

int cmdExportXlsx(const QStringList& args) {
    if (args.size() != 2) throw UsageError("export-xlsx takes a bank and an output file");
    banktool::BankModel model;
    {
        // The bank is closed at the end of this block, before the spreadsheet is written.
        Database db;
        openBank(db, args[0], true);
        model = banktool::readBankModel(db);
    }
    const banktool::Workbook book = banktool::exportWorkbook(model);
    banktool::writeXlsx(args[1], book, banktool::templateLayouts());
    // The count is the first sheet's rows less its header row.
    std::fprintf(stderr, "%s: %lld rows\n", QFile::encodeName(args[1]).constData(),
                 static_cast<long long>(book.first().rows.size() - 1));
    return 0;
}

// A user's bank brought to a new shipped bank, as the program does at start-up: one line per working table with
// the rows carried and dropped.
int cmdCarry(const QStringList& args) {
    if (args.size() != 3) throw UsageError("carry takes the previous bank, the new shipped bank and an output file");
    // Prints one tab-separated line per working table with the rows kept and dropped; the summary
    // goes to stderr.
    const CarryReport report = carryBank(args[0], args[1], args[2]);
    for (const CarriedTable& t : report.tables)
        out(QStringLiteral("%1\t%2\t%3\n").arg(t.name).arg(t.kept).arg(t.dropped));
    std::fprintf(stderr, "%s: %s\n", QFile::encodeName(args[2]).constData(), report.summary().toUtf8().constData());
    return 0;
}

// A review log replayed with the default weights: one line per question, ascending id,
// "question_id stability difficulty due_unix_ms". Bad input gets one line on stderr.
int cmdReviewReplay(const QStringList& args) {
    if (args.size() != 1) throw UsageError("review-replay takes one log file (lines question_id,unix_ms,rating)");
    // Reads the log, replays it with a default-constructed Fsrs, and writes the formatted lines to
    // stdout as raw bytes.
    const QByteArray text =
        banktool::formatReplay(coach::replayReviews(banktool::readReviewLog(args[0]), coach::Fsrs()));
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return 0;
}

// A chapter as a printable PDF, the same document the program prints. Nothing is written for an empty chapter.
int cmdPdf(const QStringList& args) {
    QString bank, pdf, chapter;
    auto placement = print::AnswerPlacement::Inline;
    // A value option at the end of the line with nothing after it is reported as an unexpected
    // argument.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--chapter") && i + 1 < args.size()) {
            chapter = args[++i];
        } else if (args[i] == QLatin1String("--answers") && i + 1 < args.size()) {
            const QString a = args[++i];
            if (a == QLatin1String("inline"))
                placement = print::AnswerPlacement::Inline;
            else if (a == QLatin1String("end"))
                placement = print::AnswerPlacement::AtEnd;
            else
                throw std::runtime_error("pdf: --answers takes inline or end, not " + a.toStdString());
        } else if (args[i].startsWith(QLatin1String("--"))) {
            throw std::runtime_error("pdf: unexpected argument " + args[i].toStdString());
        } else if (bank.isEmpty()) {
            bank = args[i];
        } else if (pdf.isEmpty()) {
            pdf = args[i];
        } else {
            throw std::runtime_error("pdf: unexpected argument " + args[i].toStdString());
        }
    }
    if (bank.isEmpty() || pdf.isEmpty() || chapter.isEmpty())
        throw std::runtime_error("pdf takes a bank, an output file and --chapter TREE_ID");
    bool ok = false;
    const std::int64_t treeId = chapter.toLongLong(&ok);
    if (!ok) throw std::runtime_error("pdf: chapter id is not a number: " + chapter.toStdString());

    Database db;
    openBank(db, bank, true);
    const print::PrintSet set = print::readChapterSet(db, treeId);
    // An empty chapter fails before any font lookup or rendering, so no file is created.
    if (set.isEmpty())
        throw std::runtime_error("pdf: chapter " + chapter.toStdString() + " has no questions; no file written");
    // The font beside the bank's program folder, else the one this tool was built with.
    QString font = ui::printFontIn(programFolderOf(bank));
    // EXAMORA_PRINT_FONT is a path fixed at build time, and it is used only if that file exists
    // when the command runs.
    if (font.isEmpty() && QFileInfo::exists(QStringLiteral(EXAMORA_PRINT_FONT)))
        font = QStringLiteral(EXAMORA_PRINT_FONT);
    // Without a font that can show Chinese, the command fails before any PDF is written.
    if (!ui::canPrintChinese(font)) throw std::runtime_error("pdf: " + ui::noChineseFontMessage().toStdString());
    // The product title, today's date, the program folder and the font are passed to the document
    // builder along with the chapter's questions.
    const QString html = print::printDocument(
        set, placement, {print::readProductTitle(db), QDate::currentDate(), programFolderOf(bank), font});
    // An empty string means the PDF was written.
    const QString error = ui::writePdfAndWait(html, pdf);
    if (!error.isEmpty()) throw std::runtime_error("pdf: " + error.toStdString());
    std::fprintf(stderr, "%s: %d questions\n", QFile::encodeName(pdf).constData(), set.questionCount());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The PDF is laid out by the page engine, which needs a GUI application; it runs without a screen.
    const bool pdfVerb = argc > 1 && qstrcmp(argv[1], "pdf") == 0;
    // Only the pdf command builds a QApplication. The check reads argv directly because no
    // application exists yet to parse arguments.
    std::unique_ptr<QCoreApplication> application;
    if (pdfVerb) {
        // offscreen is set only when the caller has not chosen a platform.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef Q_OS_UNIX
        // The engine's sandbox cannot run as root (a build server, a container): it would refuse to start.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
        // Shared OpenGL contexts must be requested before the QApplication is constructed.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *application;
    // Drops the program name, so the first remaining word is the command.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "examora-bank: no command given\n%s", kUsage);
        // Exit codes: 2 for usage problems, 1 for any other failure, otherwise the command's own
        // result.
        return 2;
    }
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("init")) return cmdInit(args);
        if (command == QLatin1String("build")) return cmdBuild(args);
        if (command == QLatin1String("number")) return cmdNumber(args);
        if (command == QLatin1String("sql")) return cmdSql(args);
        if (command == QLatin1String("check")) return cmdCheck(args);
        if (command == QLatin1String("render")) return cmdRender(args);
        if (command == QLatin1String("synth")) return cmdSynth(args);
        if (command == QLatin1String("carry")) return cmdCarry(args);
        if (command == QLatin1String("review-replay")) return cmdReviewReplay(args);
        if (command == QLatin1String("import-xlsx")) return cmdImportXlsx(args);
        if (command == QLatin1String("export-xlsx")) return cmdExportXlsx(args);
        if (command == QLatin1String("pdf")) return cmdPdf(args);
        // An unknown command counts as a usage error, so the usage text is printed with it.
        throw UsageError("unknown command " + command.toStdString());
    } catch (const UsageError& e) {
        std::fprintf(stderr, "examora-bank: %s\n%s", e.what(), kUsage);
        return 2;
    } catch (const DbError& e) {
        std::fprintf(stderr, "examora-bank: %s\n", e.message().toUtf8().constData());
    } catch (const banktool::SourceError& e) {
        std::fprintf(stderr, "examora-bank: %s\n", e.message().toUtf8().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "examora-bank: %s\n", e.what());
    }
    return 1;
}
