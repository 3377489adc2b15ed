#pragma once

#include <QDialog>

class QLineEdit;

namespace examora {
class DataModule;
}

namespace examora::ui {

// The backup (TFrm_data_bak, "数据备份") and restore (TFrm_data_huiF, "数据还原") windows: a path field, a
// browse button and "确定"/"取消". The copy always uses the path last chosen in the file dialog; the field
// only has to be non-empty. Both windows live for the whole run and keep their field between openings.
class BankFileWindow : public QDialog {
    Q_OBJECT
public:
    static const QString kFilter;

    QLineEdit* edit1() const { return m_edit1; }
    QString chosenPath() const { return m_chosen; }

    virtual void speedButton1Click() = 0;
    virtual void speedButton2Click() = 0;
    void speedButton3Click() { reject(); }

protected:
    BankFileWindow(DataModule& data, const QString& name, const QString& caption, QSize size,
                   const QString& background, QWidget* parent);

    DataModule& m_data;
    QLineEdit* m_edit1;
    QString m_chosen;
};

class BackupWindow final : public BankFileWindow {
    Q_OBJECT
public:
    explicit BackupWindow(DataModule& data, QWidget* parent = nullptr);
    void speedButton1Click() override;
    void speedButton2Click() override;
};

class RestoreWindow final : public BankFileWindow {
    Q_OBJECT
public:
    explicit RestoreWindow(DataModule& data, QWidget* parent = nullptr);
    void speedButton1Click() override;
    void speedButton2Click() override;

signals:
    // The bank was replaced and its start-up queries have run again.
    void restored();
};

}  // namespace examora::ui
