/*
 * Helpers for window tests: a temporary app folder with optional picture folders from the build,
 * screenshots on request, and WindowHooks. WindowHooks stands in for message boxes, error reports
 * and the launcher while recording what the program shows. install() resets the recorded state and
 * points the ui hooks at this object, and uninstall() unsets all three.
 */
#include "GuiFixture.h"

#include "TestSupport.h"
#include "base/AppValues.h"
#include "base/Log.h"
#include "base/ui/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

namespace examora::test {

namespace {
// Copies only the files directly inside from; QFile::copy does not overwrite an existing target.
void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const auto files = QDir(from).entryList(QDir::Files);
    for (const QString& f : files) QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
}
}  // namespace

QString makeWindowTestFolder(const QTemporaryDir& tmp, const QString& bankFile, Pictures pictures) {
    const QString folder = makeAppFolder(tmp, bankFile);
    const QString built = QStringLiteral(EXAMORA_APP_DIR "/");
    // Pictures is a bit set: Program copies both spellings of the images folder, and Questions
    // copies the pictures folder.
    if (static_cast<int>(pictures) & static_cast<int>(Pictures::Program)) {
        copyFolder(built + QStringLiteral("images"), folder + QStringLiteral("images"));
        copyFolder(built + QStringLiteral("Images"), folder + QStringLiteral("Images"));
    }
    if (static_cast<int>(pictures) & static_cast<int>(Pictures::Questions))
        copyFolder(built + QStringLiteral("pictures"), folder + QStringLiteral("pictures"));
    // The log and app values are pointed at the new folder so that the code under test uses it.
    base::Log::setFolder(folder);
    base::appValues().appFolder = folder;
    return folder;
}

void saveShot(QWidget* widget, const char* name) {
    const QString folder = qEnvironmentVariable("EXAMORA_SHOTS");
    // No screenshot is taken unless EXAMORA_SHOTS names a folder.
    if (folder.isEmpty()) return;
    QTest::qWait(500);  // the engine paints a freshly loaded page a moment later
    widget->grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

void WindowHooks::install() {
    messages.clear();
    errors.clear();
    answers.clear();
    answer = ui::kAnswerOk;
    launcher = {};
    ui::setMessageHook([this](ui::MessageKind kind, const QString& text) {
        messages << qMakePair(kind, text);
        // Queued answers are used first, in order, and then answer for every later message; e.g.
        // answers {A, B} reply A, then B, then kAnswerOk unless answer was changed.
        return answers.isEmpty() ? answer : answers.takeFirst();
    });
    ui::setErrorReportHandler([this](const QString& text) { errors << text; });
    ui::setLauncher(&launcher);
}

void WindowHooks::uninstall() {
    ui::setMessageHook({});
    ui::setErrorReportHandler({});
    ui::setLauncher(nullptr);
}

QStringList WindowHooks::messageTexts() const {
    QStringList texts;
    for (const auto& m : messages) texts << m.second;
    return texts;
}

}  // namespace examora::test
