#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

namespace examora {

class Database;

// The ItemKind of a LEVEL_TYPE value as stored: text or number; empty or anything else is 0.
int itemKindOf(const QVariant& levelType);

// Highest question number of a chapter (not its row count); 0 for a chapter without items or for an ItemKind
// that names no item table.
int countChapterQuestions(Database& db, std::int64_t treeId, int itemKind);

// Heading of the section an item's config_id names; empty when the configuration has no title.
QString readSectionTitle(Database& db, std::int64_t configId);

// The bank's question total: the sum of countChapterQuestions over every chapter node.
std::int64_t countBankQuestions(Database& db);

}  // namespace examora
