#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QStandardItemModel;
class QTableView;

namespace examora {
class Database;
}

namespace examora::ui {

class PictureButton;

// The score window (TFrm_Knowledge, "考试成绩"): the result rows of the last submission in a read-only grid,
// and "查看试卷答题情况", which turns the exam window into the review. Created once at start-up and reused.
class ScoreWindow final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 553;
    static constexpr int kHeight = 284;

    explicit ScoreWindow(Database& db, QWidget* parent = nullptr);

    // The window it is centred on when shown (the main window).
    void setCentreOn(QWidget* window) { m_centreOn = window; }

    // Shows the scores, modal for the whole program, without blocking the caller. `review` colours the exam
    // window's sheet by result when the candidate leaves the window (its button, its close image or Escape);
    // `closed` runs once the window has closed.
    void present(std::function<void()> review, std::function<void()> closed);

    QTableView* grid() const { return m_grid; }
    // Reads TBL_KNOWLEDGE_SCORE again.
    void reload();
    // The review's colouring, then the window closes.
    void closeToReview();
    void reject() override { closeToReview(); }

signals:
    // "打印试卷": the paper just scored on paper, with the candidate's answers, the right answers and the points.
    void printPaperRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Database& m_db;
    QTableView* m_grid;
    QStandardItemModel* m_model;
    QPointer<QWidget> m_centreOn;
    std::function<void()> m_review;
    std::function<void()> m_closed;
};

}  // namespace examora::ui
