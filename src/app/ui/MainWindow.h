#pragma once

#include <QLabel>
#include <QWidget>

namespace examora {
class DataModule;
}

namespace examora::ui {

// The program's working window. It reads the product title and the bank's question total when shown;
// closing it ends the program.
class MainWindow final : public QWidget {
    Q_OBJECT
public:
    MainWindow(const QString& appFolder, DataModule& data, QWidget* parent = nullptr);

    QString appFolder() const { return m_appFolder; }
    QString mainFunctionType() const { return m_mainFunctionType; }
    QString productTitle() const { return m_productTitle; }

    // The status text of the question total.
    static QString questionTotalText(qint64 total);

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void formShow();

    QString m_appFolder;
    DataModule& m_data;
    QLabel* m_title;
    QLabel* m_status;
    QString m_mainFunctionType = QStringLiteral("99");
    QString m_productTitle;
    bool m_shownOnce = false;
};

}  // namespace examora::ui
