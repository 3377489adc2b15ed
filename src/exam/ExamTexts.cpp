/*
 * Supplies the fixed texts of the mock exam's windows and turns score values into the text of grid
 * cells; nothing is read or stored.
 */
#include "ExamTexts.h"

#include <cmath>

namespace examora::exam {

QStringList candidateCardLabels() {
    return {QStringLiteral("      姓名：测试考生"),
            QStringLiteral("      性别：男"),
            QStringLiteral("准考证号：00000001"),
            QStringLiteral("报考专业：测试专业"),
            QStringLiteral("报考级别：测试级别"),
            QStringLiteral("证件类型：身份证"),
            QStringLiteral("证件编号：110101198001010018"),
            QStringLiteral("所在考场：XX大学考场"),
            QStringLiteral("当前场次：测试场次"),
            QStringLiteral("所在教室：01教室"),
            QStringLiteral("所在单位：测试单位")};
}

QStringList examHeaderLabels() {
    return {QStringLiteral("所在教室：01教室"),      QStringLiteral("姓名：测试考生 "),
            QStringLiteral("当前场次：XX大学考场 "), QStringLiteral("准考证号：0000001 "),
            QStringLiteral("包括专业：测试专业"),    QStringLiteral("座位号：0001号")};
}

QStringList examStartMessages(TitleLevel title) {
    // The two papers start with different sections, as PaperAssembler draws them, so their section
    // lists and first instructions differ. Lines within a message are separated by \r.
    if (title == TitleLevel::FullSenior) {
        return {QStringLiteral("第一部分是多选题\r第二部分是案例分析题"),
                QStringLiteral("多选题：（每题2个得分点）：以下每道考题有五个备选答案，每题至少有2个正确答案，"
                               "多选、少选、漏选均不得分。")};
    }
    return {QStringLiteral("第一部分单选题\r第二部分是多选题\r第三部分是共用题干单选题\r第四部分是案例分析题"),
            QStringLiteral("单选题：（每题1个得分点）：以下每道考题有五个备选答案，请选择一个最佳答案")};
}

QStringList scoreHeadings() {
    return {QStringLiteral("科目ID"),   QStringLiteral("题型名称"), QStringLiteral("试题数目"),
            QStringLiteral("答对数目"), QStringLiteral("总分"),     QStringLiteral("得分"),
            QStringLiteral("正确率")};
}

QString scoreCellText(int column, const QVariant& value) {
    // A null or invalid value shows as an empty cell.
    if (value.isNull() || !value.isValid()) return {};
    if (column == 1) return value.toString();
    bool ok = false;
    const double v = value.toDouble(&ok);
    // A value that is not a number is shown as its text.
    if (!ok) return value.toString();
    // std::round: halves away from zero, as the display pattern rounds.
    if (column == 6) return QString::number(static_cast<qint64>(std::round(v))) + QLatin1Char('%');
    // Up to 15 significant digits without trailing zeros: 2.50 shows as "2.5" and 100.0 as "100".
    return QString::number(v, 'g', 15);
}

}  // namespace examora::exam
