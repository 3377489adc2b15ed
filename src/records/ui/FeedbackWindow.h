#pragma once

#include "records/ErrorFeedback.h"

#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace examora {
class DataModule;
}
namespace examora::browser {
class PageView;
}

namespace examora::ui {

class PictureButton;

// The error-feedback window (TFrm_Feedback, "错题反馈"): the question without its answer, ten fault categories and
// a free text. The report is kept in the bank (and shown again the next time the same question is reported) and
// sent to the feedback server. The opener gives the question and its ItemKind: a practice window its chapter's
// kind, the record browser the kind of its selected chapter. A new window per opening, modal, freed on close.
class FeedbackWindow final : public QDialog {
    Q_OBJECT
public:
    FeedbackWindow(DataModule& data, std::int64_t levelId, int itemKind, QWidget* parent = nullptr);

    // Creates a window, shows it modally and returns once it has closed (and freed itself).
    static void openModal(DataModule& data, std::int64_t levelId, int itemKind, QWidget* parent = nullptr);

    // Where reports go: the product's server unless a test points the windows at its own (nullopt restores it).
    static void setServer(std::optional<records::FeedbackServer> server);
    static records::FeedbackServer server();

    std::int64_t levelId() const { return m_levelId; }
    int itemKind() const { return m_itemKind; }
    browser::PageView* pageView() const { return m_view; }
    // The category boxes in the order of FeedbackReport::kColumns.
    QCheckBox* category(int index) const { return m_boxes.at(index); }
    QPlainTextEdit* memo() const { return m_reportText; }
    // The state of the question's report while it waits to be sent again (hidden when none waits).
    QLabel* pendingState() const { return m_pendingState; }
    // True while the report is on its way to the server: busy cursor, buttons disabled, the window stays.
    bool isBusy() const { return m_busy; }

    // "确定": keeps the report locally, sends it, says how that went and closes.
    void submitReport();
    // "取消": closes; nothing is saved.
    void cancel();

    // Object names of the category boxes, in column order.
    static const std::array<const char*, records::FeedbackReport::kCategories> kBoxNames;
    // The words the background shows beside the boxes, in column order.
    static const std::array<const char*, records::FeedbackReport::kCategories> kBoxLabels;

signals:
    void busyChanged(bool busy);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void loadQuestionAndReport();
    records::FeedbackReport currentReport() const;
    void setBusy(bool busy);

    DataModule& m_data;
    std::int64_t m_levelId;
    int m_itemKind;
    browser::PageView* m_view = nullptr;
    std::array<QCheckBox*, records::FeedbackReport::kCategories> m_boxes{};
    QPlainTextEdit* m_reportText = nullptr;
    QLabel* m_pendingState = nullptr;
    PictureButton* m_ok = nullptr;
    PictureButton* m_cancel = nullptr;
    bool m_busy = false;
    bool m_shownOnce = false;
};

}  // namespace examora::ui
