/*
 * Computes the geometry of the answer sheet's section labels and position buttons, and reads the
 * section rows, counts, captions and states it needs from the exam table. layoutAnswerSheet()
 * walks the section rows from top to bottom and numbers buttons consecutively across sections. Two
 * helpers turn a section's button count into a vertical offset for its buttons and an advance to
 * the next section.
 */
#include "AnswerSheetLayout.h"

#include "store/Database.h"

namespace examora::exam {

int sheetButtonOffset(int d) {
    if (d <= 10) return 24;
    if (d <= 20) return 14;
    if (d <= 30) return 8;
    if (d <= 40) return 0;
    if (d <= 50) return -12;
    if (d <= 60) return -21;
    if (d <= 70) return -33;
    if (d <= 80) return -38;
    return 24;
}

int sheetSectionAdvance(int d, TitleLevel title) {
    if (d < 0) return 0;
    if (d < 10) return 40;
    if (d < 20) return 120;
    if (d < 30) return 200;
    // For counts of 30 or more, only DeputySenior moves the next section down; every other title
    // gets 0.
    if (title != TitleLevel::DeputySenior) return 0;
    if (d < 40) return 220;
    if (d < 50) return 240;
    if (d < 60) return 800;
    if (d < 80) return 900;
    return 0;
}

SheetLayout layoutAnswerSheet(TitleLevel title, const QVector<SectionRow>& sections, int sharedSubCount,
                              int caseSubCount) {
    SheetLayout out;
    int y = 80;
    int base = 0;
    for (const SectionRow& row : sections) {
        int d = 0;
        if (row.subjectTypeId == SectionId::SharedStem) {
            d = sharedSubCount;
        } else if (row.subjectTypeId == SectionId::CaseAnalysis) {
            d = caseSubCount;
            // A case-analysis section starts 40 lower, and its label sits 58 above the button row
            // instead of 18.
            y += 40;
        } else {
            d = title == TitleLevel::DeputySenior ? row.problemNo : 25;
        }
        const int labelTop = row.subjectTypeId == SectionId::CaseAnalysis ? y - 58 : y - 18;
        out.labels.push_back({row.title, QRect(20, labelTop, 100, 30)});
        const int e = sheetButtonOffset(d);
        // Buttons run six to a row, 34 pixels apart. With 25 buttons the offset is 8, so button 7
        // sits at left 14 and top y+8+33.
        for (int n = 1; n <= d; ++n) {
            const int left = 14 + 34 * ((n - 1) % 6);
            const int top = y + e + ((n - 1) / 6) * (d + e);
            out.buttons.push_back({base + n, QRect(left, top, 30, 28)});
        }
        // Positions continue from the previous section's last one; a negative count adds none.
        base += std::max(d, 0);
        y += sheetSectionAdvance(d, title);
    }
    return out;
}

SheetLayout readAnswerSheet(Database& db, TitleLevel title) {
    auto count = [&](int kind) {
        return static_cast<int>(
            db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where level_type =? "), kind)
                .toLongLong());
    };
    return layoutAnswerSheet(title, readSectionRows(db, title), count(ExamItemKind::SharedSub),
                             count(ExamItemKind::CaseSub));
}

QString sheetButtonName(int position) { return QStringLiteral("Dy_panel%1").arg(position); }

QHash<int, QString> readSheetCaptions(Database& db) {
    QHash<int, QString> captions;
    Statement st = db.prepare(
        QStringLiteral("select LSID, serino from ICOM_Person_Machine where level_type<>3 and level_type<>7"));
    while (st.next()) captions.insert(static_cast<int>(st.int64(0)), st.text(1));
    return captions;
}

QHash<int, AnswerState> readAnswerStates(Database& db) {
    QHash<int, AnswerState> states;
    Statement st = db.prepare(
        QStringLiteral("select LSID, IF_TRUE from ICOM_Person_Machine where LEVEL_TYPE <>3 and level_type<>7"));
    while (st.next()) states.insert(static_cast<int>(st.int64(0)), answerStateFromStored(st.int64(1)));
    return states;
}

}  // namespace examora::exam
