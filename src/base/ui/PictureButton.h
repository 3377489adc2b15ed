#pragma once

#include <QLabel>
#include <QString>

namespace examora::ui {

// A picture used as a button: it swaps its picture on hover and press and reports a click on release.
// Two ways to name the pictures: three explicit files (missing ones are ignored), or the control's own name
// with a state suffix in the `images` folder, where a file that cannot be loaded is reported as an error and
// the control keeps its previous picture.
class PictureButton final : public QLabel {
    Q_OBJECT
public:
    PictureButton(const QString& objectName, QWidget* parent);
    // A button with the three state pictures `stem`_1.png, `stem`_2.png and `stem`_3.png (stem: a path without
    // the state and the extension).
    static PictureButton* fromStem(const QString& objectName, const QString& stem, QWidget* parent);

    void setStatePictures(const QString& normal, const QString& hover, const QString& pressed);
    // Hover pictures named after the control: `_2.jpg` on enter, `_3.jpg` on press, `_1` + leaveSuffix on leave.
    void setNamedPictures(const QString& imagesFolder, const QString& leaveSuffix);
    // The pressed look of the message box: the picture moves one pixel right and down while pressed.
    void setPressShift(bool shift) { m_pressShift = shift; }
    // A file of the `images` folder shown on leave in place of the named one, for a button whose picture tells a
    // state (the maximise button of a maximised window); empty gives the named picture back.
    void setLeavePicture(const QString& fileName) { m_leavePicture = fileName; }
    // Replaces the picture by a file of the `images` folder (reported when it cannot be loaded).
    bool loadNamedFile(const QString& fileName);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class State { Normal, Hover, Pressed };
    void show(State state);
    bool loadReported(const QString& path);

    QString m_files[3];
    QString m_imagesFolder;
    QString m_leaveSuffix;
    QString m_leavePicture;
    bool m_named = false;
    bool m_pressShift = false;
    bool m_down = false;
};

}  // namespace examora::ui
