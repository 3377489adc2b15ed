/*
 * Builds the HTML body of the exam page for one question and reads what it needs from the exam
 * tables. readExamPageBody gets the question row at a position through readExamQuestion, then the
 * stem of a sub-question and the option rows, and passes them all to examPageBody. examPageBody
 * picks fixed templates by the question's LEVEL_TYPE and fills their «NAME» marks with fill, one
 * option input at a time, then appends the answer block and the closing tag. Nothing is kept
 * between calls; each call reads the tables again.
 */
#include "ExamPage.h"

#include "ExamTypes.h"
#include "store/Database.h"

#include <QHash>

namespace examora::exam {

namespace {

// The page's fixed texts; «NAME» marks where a value goes.
constexpr const char* kChoiceHead =
    R"T(<div class="wk"  style="font-size:16px" ><span id=problem_«LSID»><p>第«LEVEL_CODE»题&nbsp&nbsp«LEVEL_VALUE»</p><div  style="DISPLAY: none" value="none" id="result_«LSID»"></div><div  style="DISPLAY: none" value="none" id="useranswer_«LSID»"></div></span>)T";
constexpr const char* kSubHead = R"T(<div class="wk"  style="font-size:16px" ><p></p>)T";
constexpr const char* kSubStem = R"T(<p>第«stem LEVEL_CODE»题&nbsp;&nbsp;&nbsp;&nbsp;«stem LEVEL_VALUE»</p>)T";
constexpr const char* kSubQuestion =
    R"T(<span id=problem_«LSID»><p>«LEVEL_CODE»、&nbsp&nbsp«LEVEL_VALUE»</p><div  style="DISPLAY: none" value="none" id="result_«LSID»"></div><div  style="DISPLAY: none" value="none" id="useranswer_«LSID»"></div></span>)T";
// In every input «X» becomes the question's LSID, so all inputs of one question share one name
// and, for radio inputs, one group. «I» becomes the option's QUESTION_ID and «C» its code. The
// Checked variant of each pair differs only by checked="true".
constexpr const char* kInput1 =
    R"T(<input  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_«X»')" name="answer_«X»"  id="answer_select_«I»" type="radio" value="«C»" />)T";
constexpr const char* kInput1Checked =
    R"T(<input checked="true"  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_«X»')" name="answer_«X»"  id="answer_select_«I»" type="radio" value="«C»" />)T";
constexpr const char* kInput2 =
    R"T(<input  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_«X»')" name="answer_«X»"  id="answer_select_«I»" type="checkbox" value="«C»" />)T";
constexpr const char* kInput2Checked =
    R"T(<input checked="true"  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_«X»')"  name="answer_«X»"  id="answer_select_«I»" type="checkbox" value="«C»" />)T";
constexpr const char* kInput99 =
    R"T(<input  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_«X»')"   name="answer_«X»"  id="answer_select_«I»" type="radio" value="«C»" />)T";
constexpr const char* kInput99Checked =
    R"T(<input  checked="true"  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_«X»')"   name="answer_«X»"  id="answer_select_«I»" type="radio" value="«C»" />)T";
constexpr const char* kInput88 =
    R"T(<input  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_«X»')"   name="answer_«X»"  id="answer_select_«I»" type="checkbox" value="«C»" />)T";
constexpr const char* kInput88Checked =
    R"T(<input  checked="true"  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_«X»')"   name="answer_«X»"  id="answer_select_«I»" type="checkbox" value="«C»" />)T";
// «L» is the run of right option codes built in examPageBody. It appears both in the value
// attribute and in the text after the label.
constexpr const char* kAnswerHidden =
    R"T(<DIV style="DISPLAY: none;background-color:#eff9ff" id=answer_result_«X» class=Answer value="«L»">正确答案：«L»&nbsp&nbsp«EXPLAIN_VALUE»</DIV></TD></TR>)T";
constexpr const char* kAnswerShown =
    R"T(<DIV style="background-color:#eff9ff" id=answer_result_«X» class=Answer value="«L»">正确答案：«L»</DIV></TD></TR>)T";
// Closes the div opened by kChoiceHead or kSubHead.
constexpr const char* kEnd = R"T(<HR></div>)T";

using Values = QHash<QString, QString>;

// Fills a template in one pass, so that a value which itself contains «...» is never filled again.
QString fill(const char* tpl, const Values& values) {
    // Text between marks is copied as it stands, and each «key» is looked up in values. A key that
    // is not present gives an empty string, which is QHash::value's default, so fill(kSubHead, {})
    // returns the template unchanged. Example: "id=«X»" with X→"12" gives "id=12".
    const QString t = QString::fromUtf8(tpl);
    QString out;
    out.reserve(t.size() + 256);
    qsizetype at = 0;
    while (true) {
        const qsizetype open = t.indexOf(u'«', at);
        if (open < 0) break;
        const qsizetype close = t.indexOf(u'»', open);
        out += QStringView(t).mid(at, open - at);
        out += values.value(t.mid(open + 1, close - open - 1));
        // Scanning resumes after the closing mark, so the inserted value is never searched.
        at = close + 1;
    }
    // Appends the text after the last mark, or the whole template when it has no mark.
    out += QStringView(t).mid(at);
    return out;
}

// Only kinds with options have input templates; stems (3, 7) fall to nullptr. examPageBody asks
// only for kinds 1, 2, 99 and 88.
const char* inputTemplate(int kind, bool chosen) {
    switch (kind) {
        case ExamItemKind::Single:
            return chosen ? kInput1Checked : kInput1;
        case ExamItemKind::Multiple:
            return chosen ? kInput2Checked : kInput2;
        case ExamItemKind::SharedSub:
            return chosen ? kInput99Checked : kInput99;
        case ExamItemKind::CaseSub:
            return chosen ? kInput88Checked : kInput88;
        default:
            return nullptr;
    }
}

}  // namespace

QString examPageBody(const ExamPageQuestion& q, const ExamPageStem& stem, const QVector<ExamPageOption>& options,
                     bool review) {
    // The same LSID text names the problem span, the result divs, every input and the answer block
    // of this question.
    const QString lsid = QString::number(q.lsid);
    QString body;
    const bool choice = q.levelType == ExamItemKind::Single || q.levelType == ExamItemKind::Multiple;
    const bool sub = q.levelType == ExamItemKind::SharedSub || q.levelType == ExamItemKind::CaseSub;
    if (choice) {
        body = fill(kChoiceHead, {{QStringLiteral("LSID"), lsid},
                                  {QStringLiteral("LEVEL_CODE"), q.levelCode},
                                  {QStringLiteral("LEVEL_VALUE"), q.levelValue}});
    } else if (sub && q.upperLevelId != u"-1") {
        // A sub-question under a stem shows the stem's number and text first. Below it comes the
        // sub-question, numbered by its index within the stem, which drawSubQuestions writes as
        // LEVEL_CODE 1, 2, …
        body = fill(kSubHead, {});
        body += fill(kSubStem, {{QStringLiteral("stem LEVEL_CODE"), stem.levelCode},
                                {QStringLiteral("stem LEVEL_VALUE"), stem.levelValue}});
        body += fill(kSubQuestion, {{QStringLiteral("LSID"), lsid},
                                    {QStringLiteral("LEVEL_CODE"), q.levelCode},
                                    {QStringLiteral("LEVEL_VALUE"), q.levelValue}});
    }
    if (choice || sub) {
        // Matching ignores case and works by substring. With userAnswer "ac" and options A to E, A
        // and C are checked. An option with an empty code is never checked, because every string
        // contains the empty one.
        const QString answer = q.userAnswer.toUpper();
        QString letters;
        for (const ExamPageOption& o : options) {
            const bool chosen = !o.code.isEmpty() && answer.contains(o.code.toUpper());
            body += fill(inputTemplate(q.levelType, chosen), {{QStringLiteral("X"), lsid},
                                                              {QStringLiteral("I"), QString::number(o.questionId)},
                                                              {QStringLiteral("C"), o.code}});
            // The label follows its input as code, separator and text, then two line breaks; bank
            // texts go in unescaped.
            body += o.code + QStringLiteral("、") + o.value + QStringLiteral("</br></br>");
            // Right codes are collected in option order; right B and D give "BD".
            if (o.right) letters += o.code;
        }
        // A question with no right option gets no answer block.
        if (!letters.isEmpty()) {
            body += fill(review ? kAnswerShown : kAnswerHidden, {{QStringLiteral("X"), lsid},
                                                                 {QStringLiteral("L"), letters},
                                                                 {QStringLiteral("EXPLAIN_VALUE"), q.explainValue}});
        }
    }
    // Always appended. For a kind other than 1, 2, 99 or 88 the body is only this closing tag.
    body += fill(kEnd, {});
    return body;
}

// Position p becomes offset p−1 of a one-row page, so position 3 gives "limit 2,1". A position
// below 1 or past the last row gives nullopt.
std::optional<ExamPageQuestion> readExamQuestion(Database& db, int position) {
    if (position < 1) return std::nullopt;
    Statement st = db.prepare(pageQuery() + QStringLiteral(" limit %1,1").arg(position - 1));
    if (!st.next()) return std::nullopt;
    ExamPageQuestion q;
    // Columns are read by name because the page query selects *.
    q.levelId = st.int64(u"LEVEL_ID");
    q.levelType = static_cast<int>(st.int64(u"LEVEL_TYPE"));
    q.lsid = st.int64(u"LSID");
    q.levelCode = st.text(u"LEVEL_CODE");
    q.levelValue = st.text(u"LEVEL_VALUE");
    q.explainValue = st.text(u"EXPLAIN_VALUE");
    q.upperLevelId = st.text(u"UPPER_LEVEL_ID");
    q.userAnswer = st.text(u"USER_ANSWER");
    return q;
}

QString readExamPageBody(Database& db, int position, bool review) {
    const std::optional<ExamPageQuestion> q = readExamQuestion(db, position);
    if (!q) return QString();
    ExamPageStem stem;
    const bool sub = q->levelType == ExamItemKind::SharedSub || q->levelType == ExamItemKind::CaseSub;
    // A sub-question with an UPPER_LEVEL_ID other than "-1" gets its stem. UPPER_LEVEL_ID holds
    // the stem's LEVEL_ID, which the stem's own row in ICOM_Person_Machine keeps. When no row
    // matches, the stem stays empty.
    if (sub && q->upperLevelId != u"-1") {
        Statement st = db.prepare(QStringLiteral(
            "select LEVEL_CODE, LEVEL_VALUE from ICOM_Person_Machine where LEVEL_ID=? order by config_id,LEVEL_CODE"));
        // Text that is not a number converts to 0.
        st.bindAll(static_cast<std::int64_t>(q->upperLevelId.toLongLong()));
        // Only the first matching row is used.
        if (st.next()) stem = {st.text(0), st.text(1)};
    }
    QVector<ExamPageOption> options;
    Statement st =
        db.prepare(QStringLiteral("select QUESTION_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT from "
                                  "ICOM_Person_Machine_Answer where LEVEL_ID=? order by QUESTION_CODE"));
    st.bindAll(q->levelId);
    while (st.next()) options.push_back({st.int64(0), st.text(1), st.text(2), st.int64(3) == 1});
    return examPageBody(*q, stem, options, review);
}

}  // namespace examora::exam
