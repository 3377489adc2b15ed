// What a restore reads of a chosen file before it copies anything: the header, under the program's key.

#include "FuzzInput.h"
#include "maint/BankBackup.h"
#include "store/DbError.h"

using namespace examora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::inputFile(data, size, QStringLiteral(".db3"));
    try {
        maint::checkBackupHeader(path);
    } catch (const maint::BackupError&) {
    } catch (const DbError&) {
    }
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    return 0;
}
