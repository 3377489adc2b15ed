#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

namespace picgen {

struct Picture {
    QString name;                       // file name inside images/ and Images/
    QSize size;                         // size as written (the largest entry for .ico)
    QString description;                // one line for PICTURES.md
    std::function<QImage(QSize)> draw;  // called once per size (several times for .ico)
    QList<int> icoSizes;                // .ico only: square sizes of the entries, first one loads by default
};

QList<Picture> catalogue();

}  // namespace picgen
