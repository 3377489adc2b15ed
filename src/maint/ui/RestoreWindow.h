#pragma once

#include "maint/ui/BankFileWindow.h"

#include <atomic>

class QProgressBar;

namespace examora::ui {

// The restore window (TFrm_data_huiF, "数据还原"): replaces the live bank with a backup the user picks. The backup
// is copied and checked on a thread of its own with a progress line (the window answers meanwhile, and closing it
// stops the copy); only the last step, putting the copy in the bank's place, uses the window's thread.
class RestoreWindow final : public BankFileWindow {
    Q_OBJECT
public:
    explicit RestoreWindow(DataModule& data, QWidget* parent = nullptr);
    void browseForFile() override;
    // Returns once the restore has ended, one way or the other.
    void copyBank() override;
    QProgressBar* progressBar() const { return m_progress; }

protected:
    void reject() override;

signals:
    // The bank was replaced and its start-up queries have run again.
    void restored();

private:
    QProgressBar* m_progress;
    std::atomic_bool m_stop{false};
    bool m_busy = false;
};

}  // namespace examora::ui
