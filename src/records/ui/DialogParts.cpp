#include "DialogParts.h"

#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/PictureButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace examora::ui {

namespace {
QString dialogImages() { return base::appPath(base::appFolder(), QStringLiteral("images")); }
}  // namespace

void setDialogBackground(QWidget* window, const QString& picture) {
    auto* back = new QLabel(window);
    back->setObjectName(QStringLiteral("Img_Back"));
    back->setGeometry(0, 0, window->width(), window->height());
    back->setScaledContents(true);
    back->setPixmap(QPixmap(dialogImages() + QLatin1Char('/') + picture));
    back->lower();
}

PictureButton* dialogButton(QWidget* window, const QString& name, const QString& stem, QRect where) {
    auto* b = new PictureButton(name, window);
    b->setGeometry(where);
    b->setScaledContents(true);
    const QString stemPath = dialogImages() + QLatin1Char('/') + stem;
    b->setStatePictures(stemPath + QStringLiteral("_1.png"), stemPath + QStringLiteral("_2.png"),
                        stemPath + QStringLiteral("_3.png"));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace examora::ui
