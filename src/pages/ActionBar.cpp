#include "ActionBar.h"

#include "PageContract.h"
#include "store/RecordStore.h"

namespace examora::pages {

QString buildActionBar(const QString& itemId, const QString& collectCaption, const QString& notesCaption) {
    QString bar;
    // Shares appendActionBar, so a page can append many bars to a single string.
    appendActionBar(bar, itemId, collectCaption, notesCaption);
    return bar;
}

void appendActionBar(QString& out, const QString& itemId, const QString& collectCaption, const QString& notesCaption) {
    out += QStringLiteral("<div style=\" width:100%; margin:0px auto; text-align:right;\">") %
           QStringLiteral("<input onfocus=\"this.blur()\" class=\"button\"  id=\"") % kShowAnswerButtonPrefix % itemId %
           QStringLiteral("\" name=\"\" type=\"button\" value=\"") % kShowAnswerCaption %
           QStringLiteral("\" onclick='showAnswer(this,\"") % kAnswerBlockPrefix % itemId % QStringLiteral("\")'; />") %
           QStringLiteral("<input onfocus=\"this.blur()\" class=\"button\"  name=\"\" id =\"") % kCollectButtonPrefix %
           itemId % QStringLiteral("\" onclick=\"window.location.href('http://") % kCollectCommand % itemId %
           QStringLiteral("')\" type=\"button\" value=\"") % collectCaption % QStringLiteral("\" />") %
           QStringLiteral("<input onfocus=\"this.blur()\" class=\"button\"  name=\"\" id =\"") % kFeedbackButtonPrefix %
           itemId % QStringLiteral("\" onclick=\"window.location.href('http://") % kFeedbackCommand % itemId %
           QStringLiteral("')\"  type=\"button\" value=\"") % kFeedbackCaption % QStringLiteral("\" />") %
           QStringLiteral("<input onfocus=\"this.blur()\" class=\"button\"  name=\"\" id =\"") % kNotesButtonPrefix %
           itemId % QStringLiteral("\" onclick=\"window.location.href('http://") % kNotesCommand % itemId %
           QStringLiteral("')\"  type=\"button\" value=\"") % notesCaption % QStringLiteral("\" />") %
           QStringLiteral(" </div>");
}

ActionBarCaption actionBarCaptions(RecordStore& store, std::int64_t itemId, int itemKind) {
    // A nonzero count of a record kind switches that button's caption.
    return {collectCaption(store.countRecords(Collection, itemId, itemKind) != 0),
            notesCaption(store.countRecords(Note, itemId, itemKind) != 0)};
}

QString notesButtonCaption(RecordStore& store, std::int64_t itemId) {
    // No item kind is passed, so a note made under any kind counts.
    return notesCaption(store.countRecords(Note, itemId) != 0);
}

int CaptionLookup::count(int recordKind, std::int64_t itemId, int itemKind) {
    // The statement of the record store's CountRecords with an ItemKind, kept prepared for the whole page.
    if (!m_count) {
        // Prepared on the first call and reused for every question on the page; the lookup holds a
        // reference to the Database, so it must not outlive it.
        m_count.emplace(m_db.prepare(
            QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=? and LEVEL_ID=? and LEVEL_TYPE=?")));
    }
    // Reset before rebinding, so the statement steps again from the start.
    m_count->reset();
    m_count->bindAll(recordKind, itemId, itemKind);
    // No row counts as zero; the 64-bit count is narrowed to int.
    return m_count->next() ? static_cast<int>(m_count->int64(0)) : 0;
}

ActionBarCaption CaptionLookup::captions(std::int64_t itemId, int itemKind) {
    // The collect and note counts reuse the same statement, one after the other.
    return {pages::collectCaption(count(Collection, itemId, itemKind) != 0),
            pages::notesCaption(count(Note, itemId, itemKind) != 0)};
}

}  // namespace examora::pages
