#pragma once

#include "maint/ui/BankFileWindow.h"

namespace examora::ui {

// The restore window (TFrm_data_huiF, "数据还原"): replaces the live bank with a backup the user picks.
class RestoreWindow final : public BankFileWindow {
    Q_OBJECT
public:
    explicit RestoreWindow(DataModule& data, QWidget* parent = nullptr);
    void browseForFile() override;
    void copyBank() override;

signals:
    // The bank was replaced and its start-up queries have run again.
    void restored();
};

}  // namespace examora::ui
