/*
 * A label that acts as a three-state button. Enter, leave, press and release pick Normal, Hover or
 * Pressed, and show() loads the matching picture. The picture comes either from three explicit
 * files, where failures are skipped silently, or from object-named files in an images folder,
 * loaded through loadReported, which logs and reports failures. m_down remembers a press seen by
 * this button, so a later left-button release inside emits clicked(). m_pressShift moves the label
 * one pixel down-right while it is down.
 */
#include "PictureButton.h"

#include "ErrorReport.h"
#include "base/BaseLogging.h"

#include <QDir>
#include <QEnterEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>

namespace examora::ui {

PictureButton::PictureButton(const QString& objectName, QWidget* parent) : QLabel(parent) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setScaledContents(true);
}

PictureButton* PictureButton::fromStem(const QString& objectName, const QString& stem, QWidget* parent) {
    auto* button = new PictureButton(objectName, parent);
    button->setStatePictures(stem + QStringLiteral("_1.png"), stem + QStringLiteral("_2.png"),
                             stem + QStringLiteral("_3.png"));
    return button;
}

void PictureButton::setStatePictures(const QString& normal, const QString& hover, const QString& pressed) {
    // Leaving named mode means the show() call below reads m_files.
    m_named = false;
    m_files[0] = normal;
    m_files[1] = hover;
    m_files[2] = pressed;
    show(State::Normal);
}

void PictureButton::setNamedPictures(const QString& imagesFolder, const QString& leaveSuffix) {
    m_named = true;
    m_imagesFolder = imagesFolder;
    m_leaveSuffix = leaveSuffix;
    // The design-time picture: quietly absent when the folder lacks it.
    QPixmap p(QDir(m_imagesFolder).filePath(objectName() + QStringLiteral("_1") + leaveSuffix));
    if (!p.isNull()) setPixmap(p);
}

bool PictureButton::loadReported(const QString& path) {
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        const QString shown = QDir::toNativeSeparators(path);
        // The reader's own words go to the log; the candidate is told which picture and what to do.
        qCWarning(lcBase()).noquote() << "picture" << shown << "not loaded:" << reader.errorString();
        reportError(QStringLiteral("无法加载图片 %1，请重新安装本程序。").arg(shown), this);
        return false;
    }
    setPixmap(QPixmap::fromImage(image));
    return true;
}

bool PictureButton::loadNamedFile(const QString& fileName) {
    return loadReported(QDir(m_imagesFolder).filePath(fileName));
}

void PictureButton::show(State state) {
    if (m_named) {
        if (state == State::Normal && !m_leavePicture.isEmpty()) {
            loadNamedFile(m_leavePicture);
            return;
        }
        // Indexed by State: Hover (1) gives _2.jpg and Pressed (2) gives _3.jpg; the empty first
        // entry is not read, because Normal builds _1 plus the leave suffix.
        static const QString suffixes[] = {QString(), QStringLiteral("_2.jpg"), QStringLiteral("_3.jpg")};
        const QString suffix =
            state == State::Normal ? QStringLiteral("_1") + m_leaveSuffix : suffixes[static_cast<int>(state)];
        loadNamedFile(objectName() + suffix);
        return;
    }
    const QString& file = m_files[static_cast<int>(state)];
    if (file.isEmpty()) return;
    QPixmap p(file);
    if (!p.isNull()) setPixmap(p);
}

void PictureButton::enterEvent(QEnterEvent* event) {
    show(State::Hover);
    QLabel::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    // Leaving while pressed undoes the shift here, so the release that follows, with m_down false,
    // does not move the label back a second time.
    if (m_down && m_pressShift) move(pos() - QPoint(1, 1));
    m_down = false;
    show(State::Normal);
    QLabel::leaveEvent(event);
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    if (!m_down && m_pressShift) move(pos() + QPoint(1, 1));
    m_down = true;
    show(State::Pressed);
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasDown = m_down;
    if (m_down && m_pressShift) move(pos() - QPoint(1, 1));
    m_down = false;
    event->accept();
    // A release without a press seen by this button changes no picture and emits nothing.
    if (!wasDown) return;
    const bool inside = rect().contains(event->position().toPoint());
    show(inside ? State::Hover : State::Normal);
    if (inside && event->button() == Qt::LeftButton) emit clicked();
}

}  // namespace examora::ui
