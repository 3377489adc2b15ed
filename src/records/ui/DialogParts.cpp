/*
 * Builds the shared dialog pieces from pictures in the images folder under the program folder: a
 * stretched background label lowered beneath the other children, and picture buttons placed at
 * given rectangles.
 */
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
    // Sized once from the window's size at the time of the call, so the window needs its final
    // size first.
    back->setGeometry(0, 0, window->width(), window->height());
    back->setScaledContents(true);
    back->setPixmap(QPixmap(dialogImages() + QLatin1Char('/') + picture));
    back->lower();
}

PictureButton* dialogButton(QWidget* window, const QString& name, const QString& stem, QRect where) {
    auto* b = PictureButton::fromStem(name, dialogImages() + QLatin1Char('/') + stem, window);
    b->setGeometry(where);
    return b;
}

}  // namespace examora::ui
