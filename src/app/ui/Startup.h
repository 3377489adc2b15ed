#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace examora {
class DataModule;
}

namespace examora::ui {

class ChapterPanel;
class MainWindow;
class MistakeSetsWindow;
class ReportWindow;
class OutlinePanel;
class RecordBrowser;
class SplashWindow;

// The panels that work inside the main window, owned by it.
class PrintWindow;

struct MainPanels {
    OutlinePanel* outline = nullptr;
    ChapterPanel* chapters = nullptr;
    RecordBrowser* records = nullptr;
    MistakeSetsWindow* mistakes = nullptr;
    ReportWindow* report = nullptr;
    PrintWindow* print = nullptr;
};

// Creates the outline, chapter practice and record panels in the main window, connects its switches to them, and
// opens the notes and feedback windows that their pages ask for.
MainPanels attachMainPanels(MainWindow& main, DataModule& data);

// Creates the long-lived windows and the data module in their fixed order, before any is shown, and wires
// the hand-over from the splash to the main window and the end of the program.
class Startup final {
public:
    explicit Startup(const QString& appFolder);
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;
    ~Startup();

    void createAll();
    void showSplash();

    SplashWindow* splash() const { return m_splash.get(); }
    MainWindow* mainWindow() const { return m_main.get(); }
    DataModule& data() const { return *m_data; }
    RecordBrowser* recordBrowser() const { return m_records; }
    // Object names of the created objects, in creation order.
    QStringList creationOrder() const { return m_order; }
    QWidget* window(const QString& objectName) const;

private:
    QString m_appFolder;
    std::unique_ptr<SplashWindow> m_splash;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<DataModule> m_data;
    std::vector<std::unique_ptr<QWidget>> m_windows;
    RecordBrowser* m_records = nullptr;  // owned by the main window
    QStringList m_order;
};

}  // namespace examora::ui
