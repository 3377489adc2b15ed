#pragma once

#include <QDialog>

class QDateEdit;
class QPushButton;

namespace examora {
class DataModule;
}

namespace examora::ui {

// The exam date window (TFrm_SetDate): a date picker with a drop-down calendar in Chinese, "确定" saves the
// day in TBL_SETDATE and updates the countdown, "取消" closes without saving.
class SetDateWindow final : public QDialog {
    Q_OBJECT
public:
    explicit SetDateWindow(DataModule& data, QWidget* parent = nullptr);

    QDateEdit* picker() const { return m_picker; }

    // "确定": saves the picked day and closes.
    void saveDate();

signals:
    // A new date was saved; `days` is the countdown from now.
    void examDateSaved(int days);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The saved day, or today when none is saved.
    void showSavedDate();

    DataModule& m_data;
    QDateEdit* m_picker;
};

}  // namespace examora::ui
