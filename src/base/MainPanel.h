#pragma once

#include <QString>

namespace examora {

// The function the main window shows (its main_function_type). The record views carry the RecordKind they list.
enum class MainPanel : int {
    Collections = 1,
    Notes = 2,
    ErrorBook = 3,
    SearchHits = 4,
    ChapterPractice = 9,
    Home = 99,
};

// The panel's code as the shell has always written it: "99" home, "9" chapter practice, "1" to "4" record views.
inline QString mainPanelCode(MainPanel panel) { return QString::number(static_cast<int>(panel)); }

}  // namespace examora
