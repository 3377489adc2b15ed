#pragma once

#include "BankModel.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace examora {
class Database;
class Statement;
}  // namespace examora

namespace examora::sheets {

struct WriteStats {
    std::int64_t items = 0;      // rows of the item tables
    std::int64_t questions = 0;  // rows that are questions (not stems)
    std::int64_t options = 0;
};

// Writes the items of chapters (their tree nodes are written by the caller) into the item and option tables of
// each chapter's kind. Question numbers (LEVEL_CODE) are given 1..N per chapter in the order written; a stem
// carries the number of its first sub-question. Every item must have its id; options are numbered from
// `firstOptionId` on.
class ItemWriter {
public:
    explicit ItemWriter(Database& db, std::int64_t firstOptionId = 1);
    ~ItemWriter();

    void chapter(const TreeNode& node);

    // Told of every row written: its table and its key (LEVEL_ID of an item, QUESTION_ID of an option).
    std::function<void(const QString& table, std::int64_t key)> onRow;
    WriteStats stats;

private:
    Statement& itemInsert(int kind);
    Statement& optionInsert(int kind);
    std::int64_t insertItem(int kind, const TreeNode& node, const Item& item, int code, std::int64_t upper,
                            std::optional<int> form);

    Database& m_db;
    std::map<int, std::unique_ptr<Statement>> m_itemInserts;
    std::map<int, std::unique_ptr<Statement>> m_optionInserts;
    std::int64_t m_nextOptionId;
};

}  // namespace examora::sheets
