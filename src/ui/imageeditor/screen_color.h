// The colour of one pixel of the screen, wherever it is: another window, the
// desktop, or this program's own windows as they are shown (filters included).
#pragma once

#include <QColor>
#include <QPoint>

#include <optional>

// The colour at the global position aGlobal, read from the screen under it;
// where the platform does not let the program read the screen, from the
// program's own window there. nullopt when neither can be read.
std::optional<QColor> ScreenColorAt(QPoint aGlobal);
