#pragma once

#include <QString>

namespace examora::exam {

// The title level chosen on the candidate card; the value is the index of the choice.
enum class TitleLevel : int { FullSenior = 0, DeputySenior = 1 };

// The LEVEL_TYPE codes of the exam table (not the bank's item kinds).
namespace ExamItemKind {
inline constexpr int Single = 1;
inline constexpr int Multiple = 2;
inline constexpr int SharedStem = 3;
inline constexpr int CaseStem = 7;
inline constexpr int SharedSub = 99;
inline constexpr int CaseSub = 88;
}  // namespace ExamItemKind

// The section identities (SUBJECT_TYPE_ID of problem_type_config).
namespace SectionId {
inline constexpr int Single = 1;
inline constexpr int Multiple = 2;
inline constexpr int SharedStem = 3;
inline constexpr int CaseAnalysis = 7;
}  // namespace SectionId

inline QString titleCaption(TitleLevel t) {
    return t == TitleLevel::FullSenior ? QStringLiteral("正高级职称") : QStringLiteral("副高级职称");
}

// The exam questions in position order, and their number (kinds 3 and 7 only carry stem text).
inline QString pageQuery() {
    return QStringLiteral("select * from ICOM_Person_Machine where level_type <>3 and level_type <>7 ");
}
inline QString countQuery() {
    return QStringLiteral("select count(*) from ICOM_Person_Machine where level_type <>3 and level_type <>7 ");
}

}  // namespace examora::exam
