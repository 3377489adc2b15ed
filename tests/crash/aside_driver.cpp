// Attaches the set-aside records of old question 1003 (tests/support/RecordsAsideFixture.h) to question 1001 of the
// bank, through the code the window uses, and kills itself with SIGKILL at the STOP-th step of the attachment (0:
// never). Prints "step <n> <step>" as each step is reached and "done" once the attachment has returned.
// usage: aside_driver BANK STOP

#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/RecordsAside.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

using namespace examora;

namespace {

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    const int stop = QByteArray(argv[2]).toInt();
    Database db;
    openBank(db, QString::fromLocal8Bit(argv[1]));
    int reached = 0;
    RecordsAside::setStepProbe([&](AsideStep step) {
        ++reached;
        say("step " + QByteArray::number(reached) + ' ' + QByteArray::number(static_cast<int>(step)));
        if (reached == stop) std::raise(SIGKILL);
    });
    RecordsAside(db).attach({QVariant::fromValue<qlonglong>(1), QVariant::fromValue<qlonglong>(1003)}, 1, 1001);
    say("done");
    return 0;
}
