#pragma once

#include "store/RecordsAside.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace examora {
class DataModule;
}

namespace examora::ui {

// "未能对应的学习记录": the records a carry into a newer bank could not place on a question, one row per old question
// with what its records hold. The candidate finds a question of the current bank by its text and attaches the
// records to it, or discards them after saying so in the program's box; nothing else takes them out of the bank.
// A second tab lists the questions the carry found corrected (another answer key), with the verdicts it changed.
class RecordsAsideWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTargetsShown = 200;  // search results beyond these are counted, not listed

    explicit RecordsAsideWindow(DataModule& data, QWidget* parent = nullptr);

    // Shows the window in front, centred on the window it belongs to the first time, with its lists read afresh.
    void present();
    // The same, on the tab of the corrected questions.
    void presentCorrections();
    // Reads both lists again.
    void refresh();
    // Finds the questions of the bank whose text holds the search field's text.
    void search();
    // Attaches every record of the old question selected on the left to the question selected in the results.
    bool attachSelected();
    // Discards the records of the selected old question once the candidate confirms it.
    bool discardSelected();

    QTabWidget* tabs() const { return m_tabs; }
    QTreeWidget* asideList() const { return m_aside; }
    QPlainTextEdit* detail() const { return m_detail; }
    QLineEdit* searchField() const { return m_search; }
    QTreeWidget* targetList() const { return m_targets; }
    QPushButton* attachButton() const { return m_attach; }
    QPushButton* discardButton() const { return m_discard; }
    QLabel* statusLine() const { return m_status; }
    QTreeWidget* correctionList() const { return m_corrections; }

signals:
    // Records were attached or discarded: what shows records reads them again.
    void recordsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSelected();
    void updateButtons();
    std::optional<AsideQuestion> selectedQuestion() const;

    DataModule& m_data;
    QVector<AsideQuestion> m_questions;
    QTabWidget* m_tabs;
    QLabel* m_hint;
    QTreeWidget* m_aside;
    QPlainTextEdit* m_detail;
    QLineEdit* m_search;
    QTreeWidget* m_targets;
    QPushButton* m_attach;
    QPushButton* m_discard;
    QLabel* m_status;
    QTreeWidget* m_corrections;
    QString m_prefill;      // what the search field was given from the selected question's text
    bool m_placed = false;  // centred once; then where the candidate leaves it
};

}  // namespace examora::ui
