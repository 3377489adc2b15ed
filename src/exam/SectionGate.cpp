/*
 * Guards moves on the answer sheet section by section. readSectionCounts turns the exam table into
 * cumulative section bounds and unanswered counts. sectionGate uses them to refuse a move out of a
 * section with open questions and to pick the prompts a move brings up. promptText and
 * refusalMessage supply the texts. The caller keeps the PromptFlags and passes back the ones each
 * result returns; a refused move returns them unchanged.
 */
#include "SectionGate.h"

#include "ExamTypes.h"
#include "store/Database.h"

namespace examora::exam {

GateResult sectionGate(int from, int to, const SectionCounts& c, PromptFlags flags) {
    GateResult r;
    // Example with d = 20, m = 30, C = 50, K = 70: a move from 5 to 25 is refused while u1 > 0,
    // and one from 25 to 10 while u2 > 0; the case section can only be left backwards, to C or
    // below.
    const bool leavesSingle = c.u1 > 0 && from <= c.d && to > c.d;
    const bool leavesMultiple = c.u2 > 0 && from > c.d && from <= c.m && (to <= c.d || to > c.m);
    const bool leavesShared = c.u3 > 0 && from > c.m && from <= c.C && (to <= c.m || to > c.C);
    const bool leavesCase = c.u4 > 0 && from > c.C && to <= c.C;
    r.allowed = !(leavesSingle || leavesMultiple || leavesShared || leavesCase);
    if (r.allowed) {
        // With the same bounds, nothing open and no flag set, a move from 15 to 35 pushes Multiple
        // and then SharedStem, since it crosses both d and m; CaseAnalysis waits for a move that
        // crosses 50.
        if (!flags.multiShown && from <= c.d && c.d < to && c.u1 == 0) {
            r.prompts.push_back(SectionPrompt::Multiple);
            flags.multiShown = true;
        }
        if (!flags.sharedStemShown && from <= c.m && c.m < to && c.u2 == 0 && c.C > c.m) {
            r.prompts.push_back(SectionPrompt::SharedStem);
            flags.sharedStemShown = true;
        }
        if (!flags.caseShown && from <= c.C && c.C < to && c.u2 == 0 && c.u3 == 0 && c.K > c.C) {
            r.prompts.push_back(SectionPrompt::CaseAnalysis);
            flags.caseShown = true;
        }
    }
    r.flags = flags;
    return r;
}

SectionCounts readSectionCounts(Database& db) {
    auto count = [&](const char* sql, int kind) {
        return static_cast<int>(db.scalar(QString::fromUtf8(sql), kind).toLongLong());
    };
    const char* rows = "select count(*) from ICOM_Person_Machine where LEVEL_TYPE = ?";
    const char* open = "select count(*) from ICOM_Person_Machine where IF_TRUE = 0 and LEVEL_TYPE = ?";
    SectionCounts c;
    // Each bound adds the next kind's count to the previous bound, so positions must run in this
    // kind order; stem rows are not counted. Rows with IF_TRUE = 0 count as unanswered.
    c.d = count(rows, ExamItemKind::Single);
    c.m = c.d + count(rows, ExamItemKind::Multiple);
    c.C = c.m + count(rows, ExamItemKind::SharedSub);
    c.K = c.C + count(rows, ExamItemKind::CaseSub);
    c.u1 = count(open, ExamItemKind::Single);
    c.u2 = count(open, ExamItemKind::Multiple);
    c.u3 = count(open, ExamItemKind::SharedSub);
    c.u4 = count(open, ExamItemKind::CaseSub);
    return c;
}

QString promptText(SectionPrompt p) {
    const QString head = QStringLiteral("提示：进入此部分后不能修改上一部分已答题目；本部分在答题过程中不能回退。\r");
    switch (p) {
        case SectionPrompt::Multiple:
            return head + QStringLiteral(
                              "多选题：（每题2个得分点）：以下每道考题有五个备选答案，每题至少有2个正确答案，"
                              "多选、少选、漏选均不得分。");
        case SectionPrompt::SharedStem:
            return head + QStringLiteral(
                              "共用题干单选题：（每个提问有1个得分点）：以下每道考题有2~6个提问，"
                              "每个提问有五个备选答案，请选择一个最佳答案。");
        case SectionPrompt::CaseAnalysis:
            return head + QStringLiteral(
                              "案例分析题：请从11个案例中任选8个案例作答。每个案例至少有3个提问，每个提问有6~12个"
                              "备选答案，其中正确答案有1个或几个，每选择一个正确答案得1个得分点，"
                              "每选择一个错误答案扣1个得分点，扣至本提问得分点为0！");
    }
    // Reached only for a value outside the enum.
    return QString();
}

QString refusalMessage() { return QStringLiteral("请答完您所答的题型，才允许答下一个题型"); }

}  // namespace examora::exam
