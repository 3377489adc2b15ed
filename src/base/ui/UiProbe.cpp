#include "UiProbe.h"

#include "base/BaseLogging.h"
#include "browser/ui/PageView.h"
#include "pages/PageContract.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace examora::ui {

namespace {

const QString kNone = QStringLiteral("none");

QString boxText(const QRect& box) {
    return QStringLiteral("%1 %2 %3 %4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

// A window can be clicked once the system shows it and it has faded in.
bool onScreen(const QWidget* window) {
    return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed() &&
           window->windowOpacity() >= 1.0;
}

// A part is named by its object name, or by its class when it has none (the system's own message box).
bool named(const QObject* o, const QString& name) {
    const QString own = o->objectName();
    return own.isEmpty() ? name == QLatin1String(o->metaObject()->className()) : own == name;
}

QWidget* findWindow(const QString& name) {
    QWidget* active = QApplication::activeWindow();
    if (active && named(active, name) && active->isVisible()) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (named(w, name) && w->isVisible()) return w;
    return nullptr;
}

// The named widget of a window that is shown (several parts of a window may share a name; hidden ones do not
// count); the window itself for an empty name.
template <typename T = QWidget>
T* findPart(const QString& window, const QString& name) {
    QWidget* top = findWindow(window);
    if (!top) return nullptr;
    if (name.isEmpty()) return qobject_cast<T*>(top);
    for (T* w : top->findChildren<T*>())
        if (named(w, name) && w->isVisible()) return w;
    return nullptr;
}

// The part of a widget's rectangle r (in its own coordinates) that shows, in screen coordinates.
QRect screenBox(const QWidget* w, const QRect& r) {
    const QRect shown = r.intersected(w->rect());
    if (shown.isEmpty()) return {};
    return {w->mapToGlobal(shown.topLeft()), shown.size()};
}

// The first item whose text starts with text; for an empty text, the first item with none below it.
QModelIndex findItem(const QAbstractItemModel* model, const QModelIndex& parent, const QString& text) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex i = model->index(row, column, parent);
            const bool fits =
                text.isEmpty() ? !model->hasChildren(i) : i.data(Qt::DisplayRole).toString().startsWith(text);
            if (fits) return i;
        }
        const QModelIndex found = findItem(model, model->index(row, 0, parent), text);
        if (found.isValid()) return found;
    }
    return {};
}

// The element's box in the page, brought into sight first when it lies outside; null when there is no such
// element or it takes no room.
QString elementBoxScript(const QString& selector) {
    return QStringLiteral(
               "(function(s){var e;try{e=document.querySelector(s);}catch(x){return null;}if(!e)return null;"
               "var r=e.getBoundingClientRect();if(r.width<=0||r.height<=0)return null;"
               "if(r.left<0||r.top<0||r.right>innerWidth||r.bottom>innerHeight){"
               "e.scrollIntoView({block:'center',inline:'nearest'});r=e.getBoundingClientRect();}"
               "return [r.left,r.top,r.width,r.height];})(") +
           pages::jsString(selector) + QStringLiteral(")");
}

QString valueScript(const QString& selector) {
    return QStringLiteral(
               "(function(s){var e;try{e=document.querySelector(s);}catch(x){return null;}"
               "return e===null?null:e.getAttribute('value');})(") +
           pages::jsString(selector) + QStringLiteral(")");
}

}  // namespace

UiProbe::UiProbe(QObject* parent) : QObject(parent) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &UiProbe::onConnection);
}

bool UiProbe::listen(const QString& socketPath) {
    QLocalServer::removeServer(socketPath);
    if (m_server.listen(socketPath)) return true;
    qCWarning(lcBase).noquote() << "the test probe cannot listen on" << QDir::toNativeSeparators(socketPath) << ":"
                                << m_server.errorString();
    return false;
}

UiProbe* UiProbe::startFromEnvironment(QObject* parent) {
    const QString path = qEnvironmentVariable(kEnvironmentVariable);
    if (path.isEmpty()) return nullptr;
    auto* probe = new UiProbe(parent);
    if (probe->listen(path)) return probe;
    delete probe;
    return nullptr;
}

void UiProbe::onConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine() || socket->property("asked").toBool()) return;
            socket->setProperty("asked", true);
            const QString line = QString::fromUtf8(socket->readLine()).remove(u'\n').remove(u'\r');
            answer(socket, line.split(u'\t'));
        });
    }
}

void UiProbe::answer(QLocalSocket* socket, const QStringList& request) {
    // Each socket gets one answer, the first of the page's reply and the time limit.
    auto replied = std::make_shared<bool>(false);
    QPointer<QLocalSocket> to(socket);
    auto reply = [to, replied](const QString& text) {
        if (*replied || !to) return;
        *replied = true;
        to->write(text.toUtf8() + '\n');
        to->flush();
        to->disconnectFromServer();
    };
    const QString verb = request.value(0);
    const int fields = request.size();

    if (verb == QLatin1String("widget") && (fields == 2 || fields == 3)) {
        QWidget* w = findPart(request[1], request.value(2));
        if (!w || !w->isEnabled() || !onScreen(w->window())) return reply(kNone);
        const QRect box = screenBox(w, w->rect());
        return reply(box.isEmpty() ? kNone : boxText(box));
    }
    if (verb == QLatin1String("property") && fields == 4) {
        QWidget* w = findPart(request[1], request[2]);
        if (!w) return reply(kNone);
        const QVariant v = w->property(request[3].toUtf8().constData());
        return reply(v.isValid() ? v.toString() : kNone);
    }
    if (verb == QLatin1String("item") && fields == 4) {
        auto* view = findPart<QAbstractItemView>(request[1], request[2]);
        if (!view || !view->model() || !onScreen(view->window())) return reply(kNone);
        const QModelIndex item = findItem(view->model(), view->rootIndex(), request[3]);
        if (!item.isValid()) return reply(kNone);
        view->scrollTo(item);
        const QRect box = screenBox(view->viewport(), view->visualRect(item));
        return reply(box.isEmpty() ? kNone : boxText(box));
    }
    if ((verb == QLatin1String("element") || verb == QLatin1String("value")) && fields == 4) {
        QPointer<browser::PageView> view = findPart<browser::PageView>(request[1], request[2]);
        if (!view || !onScreen(view->window())) return reply(kNone);
        QTimer::singleShot(kPageWaitMs, socket, [reply] { reply(kNone); });
        if (verb == QLatin1String("value")) {
            view->runPageScript(valueScript(request[3]),
                                [reply](const QVariant& value) { reply(value.isNull() ? kNone : value.toString()); });
            return;
        }
        view->runPageScript(elementBoxScript(request[3]), [view, reply](const QVariant& result) {
            const QVariantList r = result.toList();
            if (!view || r.size() != 4) return reply(kNone);
            // Page pixels are the view's own at 100%; the zoom scales them.
            const double zoom = view->page()->zoomFactor();
            const QRectF inPage(r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble());
            const QRect box = screenBox(view, QRectF(inPage.topLeft() * zoom, inPage.size() * zoom).toRect());
            reply(box.isEmpty() ? kNone : boxText(box));
        });
        return;
    }
    reply(QStringLiteral("error: not a request: ") + request.join(u' '));
}

}  // namespace examora::ui
