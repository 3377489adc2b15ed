#pragma once

#include "records/NotesPage.h"
#include "store/RecordStore.h"

#include <QDialog>

class QPlainTextEdit;

namespace examora {
class DataModule;
}
namespace examora::browser {
class PageView;
}

namespace examora::ui {

class PictureButton;

// The notes window (TFrm_Notes, "笔记"): the question with its options, and the note about it to edit and save.
// The opener gives the question and the chapter the note is filed under: a practice window its own chapter, the
// record browser the chapter selected in its tree. A new window per opening, modal, freed on close.
class NotesWindow final : public QDialog {
    Q_OBJECT
public:
    NotesWindow(DataModule& data, const records::NoteContext& context, QWidget* parent = nullptr);
    NotesWindow(DataModule& data, std::int64_t levelId, int itemKind, std::int64_t chapterId, QWidget* parent = nullptr)
        : NotesWindow(data, records::NoteContext{levelId, itemKind, chapterId}, parent) {}

    // Creates a window, shows it modally and returns once it has closed (and freed itself).
    static void openModal(DataModule& data, const records::NoteContext& context, QWidget* parent = nullptr);

    const records::NoteContext& context() const { return m_context; }
    browser::PageView* pageView() const { return m_questionView; }
    QPlainTextEdit* memo() const { return m_noteEdit; }

    // "确定": stores the text as typed and says so; the window stays open.
    void saveNote();
    // "取消": closes without saving.
    void cancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadQuestionAndNote();

    DataModule& m_data;
    RecordStore m_store;
    records::NoteContext m_context;
    browser::PageView* m_questionView = nullptr;
    QPlainTextEdit* m_noteEdit = nullptr;
    bool m_shownOnce = false;
};

}  // namespace examora::ui
