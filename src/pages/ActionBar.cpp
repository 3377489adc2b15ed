#include "ActionBar.h"

#include "store/RecordStore.h"

namespace examora::pages {

namespace {
const QString kCollect = QStringLiteral("收藏本题");
const QString kUncollect = QStringLiteral("取消收藏");
const QString kAddNote = QStringLiteral("添加笔记");
const QString kViewNote = QStringLiteral("查看笔记");
}  // namespace

QString buildActionBar(const QString& itemId, const QString& collectCaption, const QString& notesCaption) {
    QString bar;
    appendActionBar(bar, itemId, collectCaption, notesCaption);
    return bar;
}

void appendActionBar(QString& out, const QString& itemId, const QString& collectCaption, const QString& notesCaption) {
    out += QStringLiteral("<div style=\" width:100%; margin:0px auto; text-align:right;\">") %
           QStringLiteral("<input onfocus=\"this.blur()\" class=\"button\"  id=\"display_answer_") % itemId %
           QStringLiteral("\" name=\"\" type=\"button\" value=\"显示答案\" onclick='showAnswer(this,\"answer_result_") %
           itemId % QStringLiteral("\")'; />") %
           QStringLiteral("<input onfocus=\"this.blur()\" class=\"button\"  name=\"\" id =\"scbt_") % itemId %
           QStringLiteral("\" onclick=\"window.location.href('http://ctfk") % itemId %
           QStringLiteral("')\" type=\"button\" value=\"") % collectCaption % QStringLiteral("\" />") %
           QStringLiteral("<input onfocus=\"this.blur()\" class=\"button\"  name=\"\" id =\"errorProblem_") % itemId %
           QStringLiteral("\" onclick=\"window.location.href('http://ctsc") % itemId %
           QStringLiteral("')\"  type=\"button\" value=\"错题反馈\" />") %
           QStringLiteral("<input onfocus=\"this.blur()\" class=\"button\"  name=\"\" id =\"notes_") % itemId %
           QStringLiteral("\" onclick=\"window.location.href('http://note") % itemId %
           QStringLiteral("')\"  type=\"button\" value=\"") % notesCaption % QStringLiteral("\" />") %
           QStringLiteral(" </div>");
}

ActionBarCaption actionBarCaptions(RecordStore& store, std::int64_t itemId, int itemKind) {
    return {store.countRecords(Collection, itemId, itemKind) != 0 ? kUncollect : kCollect,
            store.countRecords(Note, itemId, itemKind) != 0 ? kViewNote : kAddNote};
}

int CaptionLookup::count(int recordKind, std::int64_t itemId, int itemKind) {
    // The statement of the record store's CountRecords with an ItemKind, kept prepared for the whole page.
    if (!m_count) {
        m_count.emplace(m_db.prepare(
            QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=? and LEVEL_ID=? and LEVEL_TYPE=?")));
    }
    m_count->reset();
    m_count->bindAll(recordKind, itemId, itemKind);
    return m_count->next() ? static_cast<int>(m_count->int64(0)) : 0;
}

ActionBarCaption CaptionLookup::captions(std::int64_t itemId, int itemKind) {
    return {count(Collection, itemId, itemKind) != 0 ? kUncollect : kCollect,
            count(Note, itemId, itemKind) != 0 ? kViewNote : kAddNote};
}

}  // namespace examora::pages
