#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace examora::ui {

class PictureButton;

// Pieces the record windows share: the picture behind a dialog, its picture buttons, its place on the screen.

// A picture of the `images` folder stretched over the whole window, behind every control.
void setDialogBackground(QWidget* window, const QString& picture);
// A picture button with the three state pictures <stem>_1/_2/_3.png of the `images` folder.
PictureButton* dialogButton(QWidget* window, const QString& name, const QString& stem, QRect where);
// Centred on the desktop.
void centreDialog(QWidget* window);

}  // namespace examora::ui
