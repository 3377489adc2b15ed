/*
 * Builds the HTML body of the notes window for one question and passes note loading and saving
 * straight to RecordStore. notePageText maps the item's kind to its pair of tables and reads the
 * question row. It then joins an optional stem paragraph, the question span and the option inputs,
 * which are read in QUESTION_CODE order. Single and multiple questions stand alone. Shared-stem
 * members get their inputs from the stem's type, and exercise questions from their own level_type.
 */
#include "NotesPage.h"

#include "pages/QuestionBlocks.h"
#include "store/BankCodes.h"
#include "store/BankLookups.h"
#include "store/Database.h"
#include "store/RecordStore.h"

#include <optional>

namespace examora::records {

namespace {

using pages::OptionInput;

// One row of a question table; upperLevelId and levelType stay null QVariants when the table has
// no such column.
struct Question {
    std::int64_t levelId = 0;
    QString levelCode;
    QString levelValue;
    QVariant upperLevelId;
    QVariant levelType;
};

// The tables of an ItemKind: its questions and their options.
struct Tables {
    const char* items;
    const char* options;
};

// Maps an ItemKind to its question and option tables; any other kind gives nullopt, and
// notePageText then returns an empty page.
std::optional<Tables> tablesOf(ItemKind itemKind) {
    switch (itemKind) {
        case ItemKind::Single:
            return Tables{"ICOM_RADIO_LEVEL_TABLE", "ICOM_RADIO_QUESTION_TABLE"};
        case ItemKind::Multiple:
            return Tables{"ICOM_CHECK_LEVEL_TABLE", "ICOM_CHECK_QUESTION_TABLE"};
        case ItemKind::SharedStem:
            return Tables{"ICOM_ALL_LEVEL_TABLE", "ICOM_ALL_QUESTION_TABLE"};
        case ItemKind::Exercise:
            return Tables{"ICOM_EXERCISE_LEVEL_TABLE", "ICOM_EXERCISE_QUESTION_TABLE"};
        default:
            return std::nullopt;
    }
}

std::optional<Question> readQuestion(Database& db, const char* table, const QVariant& levelId) {
    // A table name cannot be a bound parameter, so it is pasted in; the names come only from
    // tablesOf, and the id is bound.
    Statement st = db.prepare(QStringLiteral("select * from %1 where level_id=?").arg(QLatin1String(table)));
    st.bind(1, levelId);
    if (!st.next()) return std::nullopt;
    Question q{st.int64(u"LEVEL_ID"), st.text(u"LEVEL_CODE"), st.text(u"LEVEL_VALUE"), {}, {}};
    // Not every question table has these columns, so each is read only when present; a missing
    // UPPER_LEVEL_ID leaves the QVariant null, which stemText takes as no stem.
    if (st.columnIndex(u"UPPER_LEVEL_ID") >= 0) q.upperLevelId = st.value(u"UPPER_LEVEL_ID");
    if (st.columnIndex(u"level_type") >= 0) q.levelType = st.value(u"level_type");
    return q;
}

QString questionText(const Question& q) {
    // The id fills both the span and the hidden result div: level 42 with code 3 gives problem_42
    // and result_42, and the paragraph starts with 3 and the separator.
    return QStringLiteral(
               "<span id=problem_%1><p>%2、&nbsp&nbsp%3</p><div  style=\"DISPLAY: none\" value=\"error\" "
               "id=\"result_%1\"></div></span>")
        .arg(QString::number(q.levelId), q.levelCode, q.levelValue);
}

// Options of a question standing alone, and of a group member (one blank less before the name).
QString optionsText(Database& db, const char* table, std::int64_t levelId, OptionInput input, bool member) {
    // A question without inputs gets no option lines, and its option table is not queried.
    if (input == OptionInput::None) return {};
    const QString type = input == OptionInput::Radio ? QStringLiteral("radio") : QStringLiteral("checkbox");
    const QString pattern = member ? QStringLiteral(
                                         "<input  style=\"cursor:hand;\" name=\"answer_%1\"  id=\"answer_select_%2\" "
                                         "type=\"%3\" value=\"%4\" />%4、%5</br></br>")
                                   : QStringLiteral(
                                         "<input  style=\"cursor:hand;\"  name=\"answer_%1\"  id=\"answer_select_%2\" "
                                         "type=\"%3\" value=\"%4\" />%4、%5</br></br>");
    Statement st = db.prepare(
        QStringLiteral("select * from %1 where LEVEL_ID=? order by QUESTION_CODE").arg(QLatin1String(table)));
    st.bind(1, levelId);
    QString out;
    while (st.next()) {
        // Every option is one input of the answer_<levelId> group; its QUESTION_CODE is both the
        // input's value and the visible prefix of its text.
        out += pattern.arg(QString::number(levelId), st.text(u"QUESTION_ID"), type, st.text(u"QUESTION_CODE"),
                           st.text(u"QUESTION_VALUE"));
    }
    return out;
}

// The stem of a group member: its text (empty when the stem is missing) and its row.
QString stemText(Database& db, const char* table, const Question& member, std::optional<Question>* stem) {
    *stem = member.upperLevelId.isNull() ? std::nullopt : readQuestion(db, table, member.upperLevelId);
    // The stem paragraph is always written, empty when no stem row was found, and the member's
    // question follows it.
    return QStringLiteral("<p>%1</p>").arg(*stem ? (*stem)->levelValue : QString());
}

}  // namespace

QString notePageText(Database& db, std::int64_t itemId, int itemKind) {
    const auto kind = static_cast<ItemKind>(itemKind);
    const std::optional<Tables> tables = tablesOf(kind);
    if (!tables) return {};
    const std::optional<Question> q = readQuestion(db, tables->items, QVariant::fromValue<qint64>(itemId));
    if (!q) return {};

    switch (kind) {
        case ItemKind::Single:
        case ItemKind::Multiple:
            return questionText(*q) + optionsText(db, tables->options, q->levelId, pages::optionInputOf(kind), false);
        case ItemKind::SharedStem: {
            std::optional<Question> stem;
            QString out = stemText(db, tables->items, *q, &stem);
            // The stem's type decides the inputs of every member: 0 (or none) radio, 1 check box.
            const int stemType = stem ? itemKindOf(stem->levelType) : 0;
            const OptionInput input = stemType == 0   ? OptionInput::Radio
                                      : stemType == 1 ? OptionInput::CheckBox
                                                      : OptionInput::None;
            return out + questionText(*q) + optionsText(db, tables->options, q->levelId, input, true);
        }
        case ItemKind::Exercise: {
            // An exercise question is drawn by its own level_type: single and multiple stand
            // alone, shared-stem and case-stem members get their stem first, and any other form
            // gives an empty page.
            const auto form = static_cast<ItemKind>(itemKindOf(q->levelType));
            if (form == ItemKind::Single || form == ItemKind::Multiple)
                return questionText(*q) +
                       optionsText(db, tables->options, q->levelId, pages::optionInputOf(form), false);
            if (form == ItemKind::SharedStem || form == ItemKind::CaseStem) {
                std::optional<Question> stem;
                QString out = stemText(db, tables->items, *q, &stem);
                return out + questionText(*q) +
                       optionsText(db, tables->options, q->levelId, pages::optionInputOf(form), true);
            }
            return {};
        }
        default:
            return {};
    }
}

// Both note calls go straight to RecordStore; saveNote returns the success message without
// checking anything.
QString loadNoteText(RecordStore& store, std::int64_t itemId) { return store.loadNote(itemId); }

QString saveNote(RecordStore& store, const NoteContext& context, const QString& text) {
    store.saveNote(context.itemId, context.itemKind, context.chapterId, text);
    return kNoteSavedMessage;
}

}  // namespace examora::records
