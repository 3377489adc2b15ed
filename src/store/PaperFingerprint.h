#pragma once

#include <QString>

namespace examora {

class Database;

// The digest of the questions drawn into the exam tables (ICOM_Person_Machine) of the bank in `schema`: their
// positions, ids, kinds and chapters. Empty when the tables hold no paper. It ties the stored state of a paper in
// progress to the paper; a carry that gives the paper's questions their new ids computes it again.
QString paperFingerprint(Database& db, const QString& schema = QStringLiteral("main"));

}  // namespace examora
