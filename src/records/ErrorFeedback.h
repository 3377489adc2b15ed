#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace examora {
class Database;
}

namespace examora::records {

// A report on a faulty question: which question (its id and ItemKind), the ten fault categories and a free text.
struct FeedbackReport {
    static constexpr int kCategories = 10;
    // Column names of the categories, in the order of the window's check boxes (left column, then right).
    static const std::array<const char*, kCategories> kColumns;

    std::int64_t levelId = 0;
    int levelType = 0;
    std::array<bool, kCategories> flags{};
    QString content;
};

// Where reports are sent. The values live in one place (feedbackServer() in ErrorFeedback.cpp); they never
// reach a page or the log.
struct FeedbackServer {
    QString odbcDriver;  // the ODBC driver's registered name
    QString host;
    int port = 0;
    QString catalog;
    QString user;
    QString password;
    int timeoutSeconds = 10;

    QString connectionString() const;
};

// Where the report comes from, sent with it.
struct FeedbackOrigin {
    QString lei = QStringLiteral("医药高级");
    QString xueke;      // the product title
    QString firstRow1;  // the chapter last opened for practice, empty if none
};

inline const QString kFeedbackSentMessage = QStringLiteral("错题反馈成功！");
inline const QString kFeedbackFailedMessage = QStringLiteral("错题反馈失败！");

// The product's feedback server.
FeedbackServer productionFeedbackServer();

// The earlier report on the question, when there is exactly one.
std::optional<FeedbackReport> loadLocalFeedback(Database& db, std::int64_t levelId, int levelType);
// Keeps the report in the bank: the one earlier row is overwritten, otherwise a row is added.
void saveLocalFeedback(Database& db, const FeedbackReport& report);

// Inserts or updates the report on the server; every value is bound. Blocking: returns false with the reason
// in `error` on any failure.
bool sendRemoteFeedback(const FeedbackServer& server, const FeedbackReport& report, const FeedbackOrigin& origin,
                        QString* error = nullptr);

// sendRemoteFeedback on a worker thread: waits at most the server's time limit while the caller's event loop keeps
// running, so the window stays painted. A send still under way at the limit counts as failed and is cancelled:
// its transaction is rolled back whenever the worker gets that far, so a report shown as failed never reaches
// the server later (one already committing is waited for, up to twice the limit). The program's end waits a
// few seconds at most for cancelled sends still blocked on the network.
bool sendRemoteFeedbackWithin(const FeedbackServer& server, const FeedbackReport& report, const FeedbackOrigin& origin,
                              QString* error = nullptr);

// The same without waiting: `done` is called on the thread of `context` (which must have an event loop) once the
// send has ended or passed its time limit (then cancelled as above), and never once `context` is gone.
void sendRemoteFeedbackLater(const FeedbackServer& server, const FeedbackReport& report, const FeedbackOrigin& origin,
                             QObject* context, std::function<void(bool ok, const QString& error)> done);

// The question as the feedback window shows it: text and options without the answer, no action bar, no
// handlers. Kinds without options (6, 8) show the question alone.
QString feedbackQuestionBody(Database& db, std::int64_t levelId, int itemKind);

}  // namespace examora::records
