#pragma once

#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace examora::sheets {

struct Option {
    QString letter;
    QString text;
    bool correct = false;
};

// A question, or a stem with its sub-questions.
struct Item {
    bool isStem = false;
    std::optional<int> form;  // stem form (ICOM_ALL), row form (exercise)
    std::int64_t configId = 0;
    QString text;
    QString explain;
    QVector<Option> options;
    QString answer;                  // matching sub-question: its correct letter
    int letters = 0;                 // matching stem: answer letters offered
    QVector<Item> subs;              // stems only
    int line = 0;                    // where it was written, for messages
    QString file;                    // the source file it was written in
    std::optional<std::int64_t> id;  // LEVEL_ID given in the source (id=)
};

struct TreeNode {
    std::int64_t treeId = 0;
    std::int64_t parentId = -1;
    std::optional<int> kind;  // empty for a node without items
    std::int64_t orderNumber = 0;
    std::int64_t subjectId = 0;
    QString title;
    QVector<Item> items;
    int line = 0;
};

struct OutlineNode {
    double id = 0;
    double parentId = -1;
    double subjectId = 0;
    QString title;
    QString text;
};

struct ExamSection {
    std::int64_t configId = 0;
    std::int64_t subjectTypeId = 0;
    QString title;
    std::int64_t problemNo = 0;
    std::int64_t realTypeId = 0;
};

struct BankModel {
    QString productTitle;
    QString updateFolder;
    QVector<QPair<std::int64_t, QString>> subjectTypes;  // SUBJECT_TYPE_ID, title
    QVector<QPair<std::int64_t, std::int64_t>> configs;  // CONFIG_ID, SUBJECT_TYPE_ID
    QVector<ExamSection> examSections;
    QVector<OutlineNode> outline;
    QVector<TreeNode> tree;
    std::int64_t lastId = 0;  // @lastid: the highest LEVEL_ID ever given, so a removed question's id is not reused
    QString lastIdFile;       // where @lastid was written
    int lastIdLine = 0;
};

}  // namespace examora::sheets
