// The mock exam on a large bank: drawing a paper for each title, against the draw statements alone (the random
// choice of rows, nothing copied); scoring a paper with every question answered; and a move to the next
// question in the exam window, page shown, against loading that page alone.
// usage: bench_exam BANK.db3 [name-prefix]

#include "BenchSupport.h"
#include "GuiBench.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/MessageBox.h"
#include "browser/ui/PageScheme.h"
#include "browser/ui/PageView.h"
#include "exam/AnswerRecorder.h"
#include "exam/ExamPage.h"
#include "exam/ExamResume.h"
#include "exam/PaperAssembler.h"
#include "exam/PaperScorer.h"
#include "exam/ui/ExamWindow.h"
#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/RecordStore.h"

#include <QApplication>
#include <QFile>

using namespace examora;
using namespace examora::exam;

namespace {

// The draw statements of a paper, each run to its end on its own.
void drawOnly(Database& db, TitleLevel title) {
    const QStringList statements =
        title == TitleLevel::DeputySenior
            ? QStringList{QStringLiteral("select * from ICOM_RADIO_LEVEL_TABLE  order by RANDOM() limit 20"),
                          QStringLiteral("select * from ICOM_CHECK_LEVEL_TABLE  order by RANDOM() limit 10"),
                          QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID =-1 and level_type=0 "
                                         "order by RANDOM() limit 8"),
                          QStringLiteral(
                              "select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID =-1  and level_type=1 "
                              "order by RANDOM() limit 8")}
            : QStringList{
                  QStringLiteral("select * from ICOM_CHECK_LEVEL_TABLE  order by RANDOM() limit 25"),
                  QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID =-1  and level_type=1 "
                                 "order by RANDOM() limit 10")};
    for (const QString& sql : statements) {
        Statement st = db.prepare(sql);
        while (st.next()) {
        }
    }
}

// A drawn paper with every question answered, right and wrong in turn, and an empty error book.
void answeredPaper(Database& db) {
    PaperAssembler(db).assemblePaper(TitleLevel::DeputySenior);
    RecordStore(db).clearRecordKind(ErrorBook);
    db.exec(
        QStringLiteral("update ICOM_Person_Machine set IF_TRUE = 1 + (LSID % 2), USER_ANSWER = 'A' "
                       "where LEVEL_TYPE not in (3, 7)"));
}

double medianWithSetup(const std::function<void()>& setup, const std::function<void()>& run, int runs = 7) {
    setup();
    run();  // warm-up
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Next in the exam window: the section rules, the page of the next question, the sheet. Every question is
// answered, so no section holds the move; from the last question the window goes back to the first, untimed.
void benchNext(Database& db) {
    examora::ui::setMessageHook([](examora::ui::MessageKind, const QString&) { return examora::ui::kAnswerOk; });
    base::appValues().appFolder = QStringLiteral(EXAMORA_APP_DIR "/");
    auto* w = new ui::ExamWindow(db, TitleLevel::DeputySenior, nullptr);
    // The window shows a paper only once one is drawn (as the candidate card does before showing it).
    w->drawPaper();
    w->resize(1280, 800);
    w->show();
    w->view()->waitForLoaded(60000);
    db.exec(
        QStringLiteral("update ICOM_Person_Machine set IF_TRUE = 1, USER_ANSWER = 'A' where LEVEL_TYPE not in (3, 7)"));
    const int n = w->questionCount();
    bool ok = n > 1;
    auto rewind = [&] {
        if (w->currentPosition() < n) return;
        w->jumpToQuestion(1);
        ok = w->view()->waitForLoaded(60000) && ok;
    };
    auto timed = [&](const std::function<void()>& run) {
        std::vector<double> ms;
        for (int i = 0; i < 8; ++i) {
            rewind();
            QElapsedTimer t;
            t.start();
            run();
            if (i > 0) ms.push_back(t.nsecsElapsed() / 1e6);  // the first is the warm-up
        }
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    const double next = timed([&] {
        w->nextQuestion();
        ok = w->view()->waitForLoaded(60000) && ok;
    });
    // The same page loaded into the same view, nothing else.
    const double load = timed([&] {
        w->view()->loadExamPage(base::appFolder(), readExamPageBody(db, std::min(w->currentPosition() + 1, n), false));
        ok = w->view()->waitForLoaded(60000) && ok;
    });
    if (!ok) std::fprintf(stderr, "bench_exam: a page did not load\n");
    bench::report("exam.next", next, load);
    delete w;
    examora::ui::setMessageHook({});
}

// Reopening a stored paper of 100 questions with every question answered: the window, its sheet coloured by
// the answers and the page of the stored position shown; against loading that page alone in the same kind of
// view.
void benchResume(Database& db) {
    examora::ui::setMessageHook([](examora::ui::MessageKind, const QString&) { return examora::ui::kAnswerOk; });
    base::appValues().appFolder = QStringLiteral(EXAMORA_APP_DIR "/");
    {
        ui::ExamWindow drawn(db, TitleLevel::DeputySenior, nullptr);
        drawn.drawPaper();
    }
    // The synthetic bank's paper is made 100 questions long: case sub-questions past 100 go, and a shorter paper
    // gets copies of its last case sub-question (its stem and options are shared) up to 100.
    db.exec(QStringLiteral("delete from ICOM_Person_Machine where LEVEL_TYPE = 88 and LSID > 100"));
    db.exec(QStringLiteral(
        "with recursive n(k) as (select max(LSID) + 1 from ICOM_Person_Machine where LEVEL_TYPE not in (3, 7) "
        "union all select k + 1 from n where k < 100) "
        "insert into ICOM_Person_Machine (LEVEL_ID, SUBJECT_ID, TREE_ID, UPPER_LEVEL_ID, LEVEL_VALUE, EXPLAIN_VALUE, "
        "LEVEL_CODE, LEVEL_TYPE, LSID, serino) select s.LEVEL_ID, s.SUBJECT_ID, s.TREE_ID, s.UPPER_LEVEL_ID, "
        "s.LEVEL_VALUE, s.EXPLAIN_VALUE, s.LEVEL_CODE, s.LEVEL_TYPE, n.k, s.serino || '.' || n.k from n, "
        "(select * from ICOM_Person_Machine where LEVEL_TYPE = 88 order by LSID desc limit 1) s where n.k <= 100"));
    db.exec(
        QStringLiteral("update ICOM_Person_Machine set IF_TRUE = 1 + (LSID % 2), USER_ANSWER = 'A' "
                       "where LEVEL_TYPE not in (3, 7)"));
    db.exec(QStringLiteral("update tbl_exam_session set CURRENT_POSITION = 57, MS_LEFT = 3600000"));
    const int n = static_cast<int>(db.scalar(countQuery()).toLongLong());
    if (n != 100) std::fprintf(stderr, "bench_exam: the resumed paper has %d questions\n", n);
    bool ok = true;
    const double resume = bench::medianMs([&] {
        const std::optional<StoredExam> stored = readStoredExam(db);
        auto* w = new ui::ExamWindow(db, stored->title, nullptr);
        w->resumePaper(*stored);
        w->resize(1280, 800);
        w->show();
        ok = w->view()->waitForLoaded(60000) && w->currentPosition() == 57 && ok;
        delete w;
    });
    browser::PageView view;
    view.resize(1000, 600);
    view.show();
    const double load = bench::medianMs([&] {
        view.loadExamPage(base::appFolder(), readExamPageBody(db, 57, false));
        ok = view.waitForLoaded(60000) && ok;
    });
    if (!ok) std::fprintf(stderr, "bench_exam: the resumed paper did not open\n");
    bench::report("exam.resume", resume, load);
    examora::ui::setMessageHook({});
}

}  // namespace

int main(int argc, char* argv[]) {
    bench::prepareHeadlessGui();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_exam BANK.db3 [name-prefix]\n");
        return 2;
    }
    const std::string prefix = argc > 2 ? argv[2] : "";
    if (!bench::selected("exam.", prefix) && !bench::selected(prefix, "exam.")) return 0;
    // The exam writes its tables: work on a copy of the bank.
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral(".exam");
    QFile::remove(path);
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), path)) {
        std::fprintf(stderr, "bench_exam: cannot copy the bank\n");
        return 1;
    }
    Database db;
    openBank(db, path);

    for (const auto& [name, title] : {std::pair{"exam.assemble.deputy", TitleLevel::DeputySenior},
                                      std::pair{"exam.assemble.full", TitleLevel::FullSenior}}) {
        if (!bench::selected(name, prefix)) continue;
        const double ms = bench::medianMs([&] { PaperAssembler(db).assemblePaper(title); });
        const double ref = bench::medianMs([&] { drawOnly(db, title); });
        bench::report(name, ms, ref);
    }
    if (bench::selected("exam.submit", prefix)) {
        int questions = 0;
        const double ms =
            medianWithSetup([&] { answeredPaper(db); },
                            [&] { questions = static_cast<int>(scorePaper(db, TitleLevel::DeputySenior).size()); });
        if (questions != 4) std::fprintf(stderr, "bench_exam: expected four scored sections, got %d\n", questions);
        bench::report("exam.submit", ms);
    }
    if (bench::selected("exam.next", prefix)) benchNext(db);
    if (bench::selected("exam.resume", prefix)) benchResume(db);
    db.close();
    QFile::remove(path);
    return 0;
}
