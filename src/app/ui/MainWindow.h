#pragma once

#include <QIcon>
#include <QLabel>
#include <QPoint>
#include <QVector>
#include <QWidget>

#include "base/ui/ShellAccess.h"

class QDialog;
class QSplitter;
class QTableView;
class QTreeView;
namespace examora::browser {
class PageView;
}

namespace examora {
class DataModule;
}

namespace examora::ui {

class PictureButton;
class UpdateCheck;
class WindowFrame;

// The program's working window (TFrm_Main): its own title bar and window buttons, the picture toolbar, the
// four function panels of which one is visible at a time, and the status bar with the bank's question total.
// Closing it, after the user confirms, ends the program.
class MainWindow final : public QWidget, public ShellAccess {
    Q_OBJECT
public:
    MainWindow(const QString& appFolder, DataModule& data, QWidget* parent = nullptr);

    QString appFolder() const { return m_appFolder; }
    // The active function: "99" home, "9" chapter practice, "1" to "4" the record views.
    MainPanel mainPanel() const override { return m_mainPanel; }
    QString mainFunctionType() const { return mainPanelCode(m_mainPanel); }
    QString productTitle() const { return m_productTitle; }
    QString errorProblemId() const { return m_errorProblemId; }
    void setErrorProblemId(const QString& id) override { m_errorProblemId = id; }
    QString statusText(int panel) const override;
    QWidget* shellWindow() override { return this; }
    UpdateCheck* updateCheck() const { return m_update; }

    // The status text of the question total.
    static QString questionTotalText(qint64 total);

    // The long-lived windows the home panel opens modally.
    void setMaintenanceWindows(QDialog* backup, QDialog* restore, QDialog* setDate);

    // The function panels; exactly one is visible.
    void hideFunctionPanels();
    void showFunctionPanel(QWidget* panel);
    QWidget* visibleFunctionPanel() const;
    // Blanks the record views' page.
    void clearRecordPage();
    // The days-left label of the home panel.
    void setCountdown(int days);
    // The days to the exam the home panel shows.
    int countdownDays() const;
    // Pictures of the tree views (ilImgList_Tree), index 0..4.
    QIcon treeImage(int index) const override { return m_treeImages.value(index); }
    // The panels' trees and views, each beside its tree in its function panel.
    void placeOutline(QTreeView* tree, browser::PageView* page) override;
    void placeChapters(QTreeView* tree, QTableView* grid) override;
    void placeRecords(QTreeView* tree, browser::PageView* page) override;

    // The switches of the toolbar and the home panel: each shows its function panel.
    void showHome();
    void showChapterPractice();
    void showOutline();
    // The record views: collected questions (1), notes (2), the error book (3), search hits (4).
    void showCollections();
    void showNotes();
    void showErrorBook();
    void showSearch();
    void openMockExam();
    // The title bar's buttons.
    void minimizeAllWindows();
    void toggleMaximized();
    // Ends the program once the user confirms.
    void confirmQuit();

signals:
    void closed();
    // Hooks for the functions that other windows carry out once a switch has shown its panel.
    void chapterPracticeShown();           // select the second node of the practice tree and list its chapters
    void outlineShown();                   // select the second node of the outline and show its text
    void recordViewShown(int recordKind);  // load the record tree of the view (1 to 3)
    void searchRequested();                // the search window, then the search-hits tree
    void examLoginRequested();             // the exam login window, not waited for
    // Ctrl+E: the sets of questions to practise again ("练习错题", the exam's error book). A key, so that no
    // laid-out control of the window changes.
    void mistakeSetsRequested();
    void reportRequested();  // the study report window
    // Ctrl+R: "今日复习", the questions due for review today. A key, like Ctrl+E.
    void reviewTodayRequested();
    // Ctrl+I: "导入自编题目", the candidate's own chapter groups from spreadsheets. A key, like Ctrl+E.
    void ownQuestionsRequested();
    // Ctrl+Shift+R: "未能对应的学习记录", the records an update of the bank could not place. A key, like Ctrl+E.
    void recordsAsideRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadStartState();
    QWidget* buildTitleBar();
    QWidget* buildToolBar();
    QWidget* buildHomePanel();
    // A function panel with an empty splitter, which the panel that works in it fills.
    QWidget* buildSplitPanel(const QString& name, QSplitter*& splitter);
    void placeInSplitter(QSplitter* splitter, QWidget* tree, QWidget* right);
    QWidget* buildStatusBar();
    void openModal(QDialog* dialog);
    void openLink(const QString& url);

    QString m_appFolder;
    QString m_images;
    DataModule& m_data;
    QLabel* m_title = nullptr;
    WindowFrame* m_frame = nullptr;
    QWidget* m_home = nullptr;
    QWidget* m_outline = nullptr;
    QWidget* m_practice = nullptr;
    QWidget* m_common = nullptr;
    QSplitter* m_outlineSplitter = nullptr;
    QSplitter* m_practiceSplitter = nullptr;
    QSplitter* m_commonSplitter = nullptr;
    browser::PageView* m_recordView = nullptr;  // the record panel's page, once placed
    QLabel* m_showDate = nullptr;
    QLabel* m_statusPanels[3] = {};
    QVector<QIcon> m_treeImages;
    UpdateCheck* m_update = nullptr;
    QDialog* m_backupWindow = nullptr;
    QDialog* m_restoreWindow = nullptr;
    QDialog* m_setDateWindow = nullptr;
    MainPanel m_mainPanel = MainPanel::Home;
    QString m_productTitle;
    QString m_errorProblemId;
    bool m_shownOnce = false;
    bool m_quitConfirmed = false;
};

}  // namespace examora::ui
