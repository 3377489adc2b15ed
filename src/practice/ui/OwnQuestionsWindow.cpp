/*
 * Lets the candidate pick a spreadsheet of their own questions, preview it row by row, and add its
 * good rows to the bank as a named chapter group, or remove groups added before. loadFile reads
 * the file on a worker thread while a local event loop keeps the window answering. On success it
 * keeps the workbook and the parsed import, which fillPreview draws from. importPreviewed writes
 * m_read's model through addOwnGroup and then drops m_read, so an import needs a fresh successful
 * loadFile first. refreshGroups relists the groups from the database, and ownChaptersChanged
 * follows each change that succeeds.
 */
#include "OwnQuestionsWindow.h"

#include "base/ui/ErrorReport.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/MessageBox.h"
#include "base/ui/WindowFrame.h"
#include "practice/PracticeLogging.h"
#include "sheets/OwnChapters.h"
#include "sheets/SheetError.h"
#include "sheets/SheetFile.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <exception>

namespace examora::ui {

namespace {
// Row data of the group list: the group's tree id, which removeSelectedGroup hands to
// removeOwnGroup.
constexpr int kGroupRole = Qt::UserRole + 1;
// The group's title alone, without the counts shown in the row text, for the removal question.
constexpr int kTitleRole = Qt::UserRole + 2;
// Background of every preview cell of a row that has at least one problem.
const QColor kBadRow(0xfd, 0xe2, 0xe2);
}  // namespace

OwnQuestionsWindow::OwnQuestionsWindow(DataModule& data, QWidget* parent) : QWidget(parent, Qt::Window), m_data(data) {
    setObjectName(QStringLiteral("TFrm_OwnQuestions"));
    setWindowTitle(QStringLiteral("导入自编题目"));
    resize(860, 640);
    auto* layout = new QVBoxLayout(
        frameTitledWindow(this, QStringLiteral("pnlOwnQuestionsTitle"), QStringLiteral("lblOwnQuestionsTitle")));

    auto* hint = new QLabel(QStringLiteral("选择 Excel（.xlsx）或 CSV 文件：每行一题，列为题型、题干、选项A–H、"
                                           "正确答案、解析、章节、难度。导入的题目在章节练习的“自编题目”下，"
                                           "题库升级后仍然保留。"),
                            this);
    hint->setObjectName(QStringLiteral("lblOwnHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* fileRow = new QHBoxLayout;
    auto* choose = new QPushButton(QStringLiteral("选择文件…"), this);
    choose->setObjectName(QStringLiteral("btnOwnChoose"));
    m_fileLabel = new QLabel(QStringLiteral("未选择文件"), this);
    m_fileLabel->setObjectName(QStringLiteral("lblOwnFile"));
    fileRow->addWidget(choose);
    fileRow->addWidget(m_fileLabel, 1);
    layout->addLayout(fileRow);

    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("tblOwnPreview"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_preview->verticalHeader()->hide();
    m_preview->horizontalHeader()->setDefaultSectionSize(110);
    layout->addWidget(m_preview, 3);

    auto* problemsLabel = new QLabel(QStringLiteral("有误的行："), this);
    layout->addWidget(problemsLabel);
    m_problems = new QListWidget(this);
    m_problems->setObjectName(QStringLiteral("lstOwnProblems"));
    layout->addWidget(m_problems, 1);

    auto* importRow = new QHBoxLayout;
    importRow->addWidget(new QLabel(QStringLiteral("章节组名称："), this));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("edtOwnGroupTitle"));
    m_title->setMaxLength(100);
    importRow->addWidget(m_title, 1);
    m_import = new QPushButton(QStringLiteral("导入"), this);
    m_import->setObjectName(QStringLiteral("btnOwnImport"));
    // Stays off until a read succeeds with at least one good row.
    m_import->setEnabled(false);
    importRow->addWidget(m_import);
    layout->addLayout(importRow);

    auto* progressRow = new QHBoxLayout;
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("lblOwnProgress"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbOwnImport"));
    // A range of 0 to 1 at value 0 shows an empty bar while idle. loadFile switches to 0 to 1000
    // (permille) while a file is read, and back afterwards.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    m_bar->setMaximumWidth(220);
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_bar);
    layout->addLayout(progressRow);

    layout->addWidget(new QLabel(QStringLiteral("已导入的自编题目："), this));
    auto* groupRow = new QHBoxLayout;
    m_groups = new QListWidget(this);
    m_groups->setObjectName(QStringLiteral("lstOwnGroups"));
    m_groups->setMaximumHeight(110);
    m_remove = new QPushButton(QStringLiteral("删除"), this);
    m_remove->setObjectName(QStringLiteral("btnOwnRemove"));
    m_remove->setEnabled(false);
    groupRow->addWidget(m_groups, 1);
    groupRow->addWidget(m_remove, 0, Qt::AlignTop);
    layout->addLayout(groupRow);

    m_cancelRead = new QPushButton(QStringLiteral("取消读取"), this);
    m_cancelRead->setObjectName(QStringLiteral("btnOwnCancelRead"));
    m_cancelRead->hide();
    // Appended to the progress row after the bar, so it sits at the row's right end. It is hidden
    // except while a read runs.
    progressRow->addWidget(m_cancelRead);
    // Only sets the atomic flag. The reading thread's progress callback sees it on its next call.
    connect(m_cancelRead, &QPushButton::clicked, this, [this] { m_stopReading = true; });

    connect(choose, &QPushButton::clicked, this, [this] {
        // The click can arrive while loadFile's local event loop is running. A second dialog and
        // read are refused then.
        if (!m_reading) chooseFile();
    });
    connect(m_import, &QPushButton::clicked, this, [this] { importPreviewed(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { removeSelectedGroup(); });
}

void OwnQuestionsWindow::present() {
    show();
    raise();
    activateWindow();
    guarded(lcPractice(), this, [&] { refreshGroups(); });
}

void OwnQuestionsWindow::setProgress(const QString& text) {
    m_progress->setText(text);
    // The line is read while a long import runs.
    m_progress->repaint();
}

bool OwnQuestionsWindow::chooseFile() {
    FileRequest request;
    request.filter = QStringLiteral("Excel 或 CSV 文件 (*.xlsx *.csv)|*.xlsx;*.csv");
    const QString path = ui::chooseFile(this, request);
    if (path.isEmpty()) return false;
    return loadFile(path);
}

bool OwnQuestionsWindow::loadFile(const QString& path) {
    // Refuses a call made from inside the event loop of a read still in progress.
    if (m_reading) return false;
    setProgress(QStringLiteral("正在读取 %1 …").arg(QFileInfo(path).fileName()));
    sheets::Workbook book;
    std::optional<sheets::SheetImport> read;
    try {
        // Read on this thread before the worker starts; the worker then reads the same local.
        const sheets::BankModel settings = sheets::bankSettings(m_data.db());
        // The file is read on a thread of its own: a large or crafted one keeps the window answering, with its
        // progress shown and "取消读取" at hand.
        std::exception_ptr failure;
        m_reading = true;
        m_stopReading = false;
        m_import->setEnabled(false);
        m_cancelRead->show();
        m_bar->setRange(0, 1000);
        m_bar->setValue(0);
        const QPointer<QProgressBar> bar = m_bar;
        QEventLoop loop;
        // The worker captures book, read, failure, settings and path by reference. They stay valid
        // because loop.exec and worker->wait return only after the thread has finished.
        QThread* worker = QThread::create([&] {
            try {
                book = sheets::readSpreadsheet(path, [&, bar](qint64 done, qint64 total) {
                    // The share read so far, in thousandths. For example, done 3 of total 8 gives
                    // 3000/8 = 375; a total of 0 gives 0.
                    const int permille = total > 0 ? static_cast<int>(done * 1000 / total) : 0;
                    // Widgets belong to the GUI thread, so the value is posted there. The QPointer
                    // copy is checked when the call runs, in case the bar has been destroyed by
                    // then.
                    QMetaObject::invokeMethod(bar, [bar, permille] {
                        if (bar) bar->setValue(permille);
                    });
                    // Returns false once 取消读取 has been clicked. If the read then ends with a
                    // SourceError, the catch below shows 已取消读取 instead of an error box.
                    return !m_stopReading.load();
                });
                read = sheets::readOwnWorkbook(settings, book);
            } catch (...) {
                // An exception cannot leave the worker thread. It is kept here and rethrown on
                // this thread once the thread has been joined.
                failure = std::current_exception();
            }
        });
        // finished is emitted from the worker thread. The connection is queued to the loop's
        // thread, where it ends exec.
        connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        // Joins the thread before it is deleted, even though finished has already stopped the
        // loop.
        worker->wait();
        delete worker;
        m_reading = false;
        m_cancelRead->hide();
        if (failure) std::rethrow_exception(failure);
    } catch (const sheets::SourceError& e) {
        setProgress(QString());
        // Tells a cancelled read apart from a file that cannot be read.
        if (!m_stopReading)
            showInfo(QStringLiteral("无法读取这个文件：%1").arg(e.message()), this);
        else
            setProgress(QStringLiteral("已取消读取。"));
        return false;
    } catch (const std::exception& e) {
        setProgress(QString());
        reportFailure(lcPractice(), e, this);
        return false;
    }
    // m_file, m_book and m_read are replaced only after a successful read. A failed one leaves the
    // previous preview and import data as they were.
    m_file = path;
    m_book = std::move(book);
    m_read = std::move(read);
    m_fileLabel->setText(QFileInfo(path).fileName());
    // The default group title is the file name without its last suffix: "bank.v2.xlsx" gives
    // "bank.v2".
    m_title->setText(QFileInfo(path).completeBaseName());
    fillPreview();
    // For example, 120 question rows with 5 bad ones give 115 importable rows, and the
    // three-number message.
    const int good = m_read->questionRows - m_read->badRows;
    setProgress(m_read->badRows == 0 ? QStringLiteral("共 %1 行题目，全部可以导入。").arg(m_read->questionRows)
                                     : QStringLiteral("共 %1 行题目，%2 行有误，%3 行可以导入。")
                                           .arg(m_read->questionRows)
                                           .arg(m_read->badRows)
                                           .arg(good));
    m_import->setEnabled(good > 0);
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    return true;
}

void OwnQuestionsWindow::fillPreview() {
    m_preview->clear();
    m_problems->clear();
    // sheet < 0 means no question sheet was found. The problem list is still filled, but the table
    // is emptied.
    const sheets::QuestionSheet where = sheets::findQuestionSheet(m_book);
    QHash<int, QStringList> reasonsOfRow;  // 1-based rows of the question sheet
    for (const sheets::SheetProblem& p : m_read->problems) {
        m_problems->addItem(p.text());
        // Problems of other sheets are listed below the table but do not colour any row of it.
        // Rows are keyed 1-based, as the problems give them.
        if (where.sheet >= 0 && p.sheet == m_book[where.sheet].name) reasonsOfRow[p.row] << p.reason;
    }
    if (where.sheet < 0) {
        m_preview->setRowCount(0);
        m_preview->setColumnCount(0);
        return;
    }
    const sheets::SheetTable& sheet = m_book[where.sheet];
    // The columns that have a heading; cells elsewhere are not read as questions.
    const QVector<sheets::SheetRow::Cell> headings = sheet.rows[where.headerRow].cells();
    QStringList labels{QStringLiteral("行"), QStringLiteral("状态")};
    for (const sheets::SheetRow::Cell& h : headings) labels << h.text;
    m_preview->setColumnCount(static_cast<int>(labels.size()));
    m_preview->setHorizontalHeaderLabels(labels);
    QVector<int> shown;
    // Takes at most kPreviewRowsShown non-blank rows after the header. Blank rows are skipped and
    // do not count towards that limit.
    for (int r = where.headerRow + 1; r < sheet.rows.size() && shown.size() < kPreviewRowsShown; ++r)
        if (!sheet.rows[r].isBlank()) shown << r;
    m_preview->setRowCount(static_cast<int>(shown.size()));
    for (int i = 0; i < shown.size(); ++i) {
        const int r = shown[i];
        // r is 0-based and the problems are 1-based. With the header at r = 0, the first data row
        // r = 1 looks up row 2, the number that column 0 also shows.
        const QStringList reasons = reasonsOfRow.value(r + 1);
        auto put = [&](int column, const QString& text) {
            auto* cell = new QTableWidgetItem(text);
            // Every cell of a bad row shows all of its reasons as a tooltip. A good row's cells
            // show their own text.
            cell->setToolTip(reasons.isEmpty() ? text : reasons.join(QLatin1Char('\n')));
            if (!reasons.isEmpty()) cell->setBackground(kBadRow);
            m_preview->setItem(i, column, cell);
        };
        put(0, QString::number(r + 1));
        put(1, reasons.isEmpty() ? QStringLiteral("可导入") : QStringLiteral("有误"));
        // Each cell comes from its heading's own sheet column, so columns without a heading are
        // left out and the table has no gaps for them.
        for (int c = 0; c < headings.size(); ++c) put(c + 2, sheet.cell(r, headings[c].column));
    }
    m_preview->setColumnWidth(0, 48);
    m_preview->setColumnWidth(1, 60);
    // The texts of the questions get the room.
    for (int c = 0; c < headings.size(); ++c)
        if (headings[c].text.contains(QStringLiteral("题干"))) m_preview->setColumnWidth(c + 2, 240);
}

bool OwnQuestionsWindow::importPreviewed() {
    // Refused when nothing has been read, and after a successful import, because m_read is reset
    // then.
    if (!m_read) return false;
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        showInfo(QStringLiteral("请填写章节组名称。"), this);
        return false;
    }
    const int good = m_read->questionRows - m_read->badRows;
    if (good <= 0) {
        showInfo(QStringLiteral("这个文件中没有可以导入的题目。"), this);
        return false;
    }
    // Cancelling keeps the preview and m_read, so the candidate can change the title or import
    // later.
    if (m_read->badRows > 0 &&
        askOkCancel(
            QStringLiteral("有 %1 行题目有误，将不导入。是否只导入无误的 %2 行？").arg(m_read->badRows).arg(good)) !=
            kAnswerOk)
        return false;
    sheets::OwnGroup group;
    const bool done = guarded(lcPractice(), this, [&] {
        // The callback runs on this thread while addOwnGroup works. std::max keeps the range
        // non-empty: a total of 0 gives a range of 0 to 1.
        group = sheets::addOwnGroup(m_data.db(), m_read->model, title, [this](int chapters, int total) {
            m_bar->setRange(0, std::max(total, 1));
            m_bar->setValue(chapters);
            setProgress(QStringLiteral("正在导入：第 %1 章，共 %2 章").arg(chapters).arg(total));
        });
    });
    // m_read is kept on failure, so 导入 can be clicked again.
    if (!done) {
        setProgress(QStringLiteral("导入失败，题库没有改变。"));
        return false;
    }
    setProgress(QStringLiteral("已导入 %1 题（%2 章）到“%3 > %4”。")
                    .arg(group.questions)
                    .arg(group.chapters)
                    .arg(sheets::ownRootTitle(), group.title));
    m_import->setEnabled(false);
    // Dropping m_read makes a second click stop at the first check, so the same rows are not added
    // twice. The preview stays on screen.
    m_read.reset();
    guarded(lcPractice(), this, [&] { refreshGroups(); });
    emit ownChaptersChanged();
    return true;
}

bool OwnQuestionsWindow::removeSelectedGroup() {
    QListWidgetItem* row = m_groups->currentItem();
    if (!row) {
        showInfo(QStringLiteral("请先在列表中选择要删除的自编题目。"), this);
        return false;
    }
    // Stored as qlonglong by refreshGroups, so toLongLong gives the id back unchanged.
    const std::int64_t treeId = row->data(kGroupRole).toLongLong();
    if (askOkCancel(QStringLiteral("确定删除自编题目“%1”吗？其中的题目将从题库中删除。")
                        .arg(row->data(kTitleRole).toString())) != kAnswerOk)
        return false;
    bool removed = false;
    // A failing removal returns before the list is refreshed and before any signal.
    if (!guarded(lcPractice(), this, [&] { removed = sheets::removeOwnGroup(m_data.db(), treeId); })) return false;
    guarded(lcPractice(), this, [&] { refreshGroups(); });
    // When removeOwnGroup reports false, the list is still refreshed, but no message or signal
    // follows.
    if (removed) {
        setProgress(QStringLiteral("已删除。"));
        emit ownChaptersChanged();
    }
    return removed;
}

void OwnQuestionsWindow::refreshGroups() {
    m_groups->clear();
    for (const sheets::OwnGroup& g : sheets::ownGroups(m_data.db())) {
        auto* row = new QListWidgetItem(
            QStringLiteral("%1（%2 章，%3 题）").arg(g.title).arg(g.chapters).arg(g.questions), m_groups);
        row->setData(kGroupRole, QVariant::fromValue<qlonglong>(g.treeId));
        row->setData(kTitleRole, g.title);
    }
    // Tied to whether the list has rows, not to a selection. removeSelectedGroup checks
    // currentItem itself.
    m_remove->setEnabled(m_groups->count() > 0);
}

}  // namespace examora::ui
