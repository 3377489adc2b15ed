#pragma once

#include <QString>

namespace examora::browser {
class PageView;
}

namespace examora::ui {

// The zoom level of the page views of one kind of window ("practice", "exam", ...), kept across runs in the
// file view.ini of the data folder: a view takes the kind's level when it is made, and every change the
// candidate makes in it becomes the kind's level.
void rememberZoom(browser::PageView* view, const QString& kind);

// The stored level of a kind (1 when none is stored), and the file it is kept in.
double storedZoom(const QString& kind);
QString zoomSettingsPath();

}  // namespace examora::ui
