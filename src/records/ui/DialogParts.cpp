#include "DialogParts.h"

#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/PictureButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace examora::ui::dialog {

namespace {
QString images() { return appPath(currentAppFolder(), QStringLiteral("images")); }
}  // namespace

void background(QWidget* window, const QString& picture) {
    auto* back = new QLabel(window);
    back->setObjectName(QStringLiteral("Img_Back"));
    back->setGeometry(0, 0, window->width(), window->height());
    back->setScaledContents(true);
    back->setPixmap(QPixmap(images() + QLatin1Char('/') + picture));
    back->lower();
}

PictureButton* button(QWidget* window, const QString& name, const QString& stem, QRect where) {
    auto* b = new PictureButton(name, window);
    b->setGeometry(where);
    b->setScaledContents(true);
    const QString base = images() + QLatin1Char('/') + stem;
    b->setStatePictures(base + QStringLiteral("_1.png"), base + QStringLiteral("_2.png"), base + QStringLiteral("_3.png"));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}


}  // namespace examora::ui::dialog
