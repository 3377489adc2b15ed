// The page reader over the real engine: reads taken in turn so each sees what the one before left, the reads of
// a replaced page dropped while the reads of the new one go on, and several values read at one moment.

#include "GuiTestMain.h"
#include "base/AppFolder.h"
#include "browser/ui/PageReader.h"
#include "browser/ui/PageView.h"

#include <QtTest>

using namespace examora;
using namespace examora::browser;

namespace {
QString counterPage(const QString& start) {
    return QStringLiteral("<input id=\"count\" value=\"%1\"><input id=\"verdict\" value=\"right\">").arg(start);
}
}  // namespace

class TestPageReader : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reads_inTurn_eachSeesWhatTheLastLeft();
    void replacedPage_dropsItsReads();
    void unansweredRead_dropped_othersGoOn();
    void readValues_data();
    void readValues();

private:
    bool show(const QString& body) {
        m_view->loadQuestionPage(base::appFolder(), body);
        return m_view->waitForLoaded();
    }
    PageView* m_view = nullptr;
    PageReader* m_reader = nullptr;
};

void TestPageReader::init() {
    m_view = new PageView;
    m_view->resize(600, 400);
    m_view->show();
    m_reader = new PageReader(m_view);
}

void TestPageReader::cleanup() {
    delete m_view;
    m_view = nullptr;
}

// Three clicks' reads asked at once: each handler writes the next figure back, as a collect button's caption
// is turned by each click; read together they would all see the first figure.
void TestPageReader::reads_inTurn_eachSeesWhatTheLastLeft() {
    QVERIFY(show(counterPage(QStringLiteral("0"))));
    QStringList events;
    for (int i = 0; i < 3; ++i) {
        m_reader->readValue(QStringLiteral("count"), [this, &events](const std::optional<QString>& v) {
            events << QStringLiteral("read ") + v.value_or(QStringLiteral("-"));
            m_view->setElementValue(QStringLiteral("count"), QString::number(v.value_or(QString()).toInt() + 1));
        });
        if (i == 1) m_reader->inTurn([&events] { events << QStringLiteral("step"); });
    }
    QVERIFY(events.isEmpty());  // answers come from the event loop, never from inside the call
    QCOMPARE(m_reader->pending(), 4);
    QTRY_COMPARE(events.size(), 4);
    QCOMPARE(events, (QStringList{"read 0", "read 1", "step", "read 2"}));
    QCOMPARE(m_view->elementValue(QStringLiteral("count")), std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(m_reader->pending(), 0);
    // Nothing waiting: a step runs at once.
    bool ran = false;
    m_reader->inTurn([&ran] { ran = true; });
    QVERIFY(ran);
}

void TestPageReader::replacedPage_dropsItsReads() {
    QVERIFY(show(counterPage(QStringLiteral("old"))));
    const quint64 generation = m_reader->generation();
    QStringList seen;
    auto note = [&seen](const std::optional<QString>& v) { seen << v.value_or(QStringLiteral("-")); };
    m_reader->readValue(QStringLiteral("count"), note);
    m_reader->readValue(QStringLiteral("count"), note);
    m_view->loadQuestionPage(base::appFolder(), counterPage(QStringLiteral("new")));
    QVERIFY(m_reader->generation() > generation);
    QCOMPARE(m_reader->pending(), 0);
    // A read of the new page, asked while it loads, is answered from it.
    m_reader->readValue(QStringLiteral("count"), note);
    QVERIFY(m_view->waitForLoaded());
    QTRY_COMPARE(seen.size(), 1);
    QTest::qWait(200);
    QCOMPARE(seen, QStringList{QStringLiteral("new")});
}

// The engine is late with an answer (a page script that keeps it busy): the read is dropped once its time is up
// and the reads behind it are answered, rather than all waiting for good.
void TestPageReader::unansweredRead_dropped_othersGoOn() {
    QVERIFY(show(counterPage(QStringLiteral("5"))));
    m_reader->setReadTimeout(300);
    QStringList seen;
    m_reader->read(
        QStringLiteral("(function(){ const t = Date.now(); while (Date.now() - t < 3000) {} return 'late'; })()"),
        [&seen](const QVariant& v) { seen << v.toString(); });
    // The reads behind wait for the engine as long as it is busy: they get the usual time.
    m_reader->inTurn([this] { m_reader->setReadTimeout(PageReader::kReadTimeoutMs); });
    m_reader->readValue(QStringLiteral("count"),
                        [&seen](const std::optional<QString>& v) { seen << v.value_or(QStringLiteral("-")); });
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, 10000);
    QTest::qWait(300);
    QCOMPARE(seen, QStringList{QStringLiteral("5")});
    QCOMPARE(m_reader->pending(), 0);
}

void TestPageReader::readValues_data() {
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("read");
    QTest::newRow("both there") << QStringList{"count", "verdict"} << QStringList{"7", "right"} << true;
    QTest::newRow("one missing") << QStringList{"count", "nowhere"} << QStringList{} << false;
    QTest::newRow("none asked") << QStringList{} << QStringList{} << true;
}

void TestPageReader::readValues() {
    QFETCH(QStringList, ids);
    QVERIFY(show(counterPage(QStringLiteral("7"))));
    bool called = false;
    std::optional<QStringList> got;
    m_reader->readValues(ids, [&](const std::optional<QStringList>& v) {
        called = true;
        got = v;
    });
    QTRY_VERIFY(called);
    QTEST(got.has_value(), "read");
    if (got) QTEST(*got, "values");
}

EXAMORA_GUI_TEST_MAIN(TestPageReader)
#include "tst_pagereader.moc"
