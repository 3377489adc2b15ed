#pragma once

#include "maint/ui/BankFileWindow.h"

namespace examora::ui {

// The backup window (TFrm_data_bak, "数据备份"): copies the live bank to a file the user names.
class BackupWindow final : public BankFileWindow {
    Q_OBJECT
public:
    explicit BackupWindow(DataModule& data, QWidget* parent = nullptr);
    void browseForFile() override;
    void copyBank() override;
};

}  // namespace examora::ui
