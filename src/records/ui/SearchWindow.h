#pragma once

#include "records/QuestionSearch.h"

#include <QDialog>
#include <QPoint>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace examora {
class DataModule;
}

namespace examora::ui {

class PictureButton;

// The search window (TFrm_Problem_Search): a text, the groups to search, and "查找试题", which replaces the
// search hits of the store by the questions containing the text. It shows no results itself; the record
// browser's search-hits view does. One window for the whole run: the ticks stay from one opening to the next.
class SearchWindow final : public QDialog {
    Q_OBJECT
public:
    explicit SearchWindow(DataModule& data, QWidget* parent = nullptr);

    // The record kind of the view that opened the window (its hits are replaced).
    void setRecordKind(int kind) { m_recordKind = kind; }

    QLineEdit* edit() const { return m_edit; }
    // The result of the latest search (for the tests and the benchmarks).
    const records::QuestionSearch::Result& lastResult() const { return m_last; }

    void runSearch();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearSearchText();

    DataModule& m_data;
    int m_recordKind = SearchHit;
    QWidget* m_top;
    QLineEdit* m_edit;
    QCheckBox* m_single;
    QCheckBox* m_multiple;
    QCheckBox* m_shared;
    records::QuestionSearch::Result m_last;
    QPoint m_dragOffset;
    bool m_manualDrag = false;
};

}  // namespace examora::ui
