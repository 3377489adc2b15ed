#pragma once

#include <QDialog>

class QLineEdit;

namespace examora {
class DataModule;
}

namespace examora::ui {

// What the backup and restore windows share: a path field, a browse button and "确定"/"取消". The copy always
// uses the path last chosen in the file dialog; the field only has to be non-empty. Both windows live for the
// whole run and keep their field between openings.
class BankFileWindow : public QDialog {
    Q_OBJECT
public:
    static const QString kFilter;

    QLineEdit* pathField() const { return m_pathField; }
    QString chosenPath() const { return m_chosen; }

    // The browse button: the file dialog, then the field.
    virtual void browseForFile() = 0;
    // "确定": the copy to or from the chosen file.
    virtual void copyBank() = 0;

protected:
    BankFileWindow(DataModule& data, const QString& name, const QString& caption, QSize size, const QString& background,
                   QWidget* parent);

    // The busy cursor while a large file is copied.
    struct BusyCursor {
        BusyCursor();
        ~BusyCursor();
    };

    DataModule& m_data;
    QLineEdit* m_pathField;
    QString m_chosen;
};

}  // namespace examora::ui
