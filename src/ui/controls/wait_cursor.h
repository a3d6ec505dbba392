// TWaitCursor: the busy cursor for as long as the object lives (nests, and is
// taken back on every way out of the scope).
#pragma once

#include <QApplication>

class TWaitCursor {
public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};
