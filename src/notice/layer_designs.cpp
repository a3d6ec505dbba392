// The designs offered for a layer of the notice (see layer_designs.h).
#include "notice/layer_designs.h"

#include "base/debug_log.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

const TLayerDesigns::TDesign& TLayerDesigns::Design(const QString& aFile) {
  const QFileInfo info(aFile);
  TDesign& d = fDesigns[aFile];
  // An entry is reused only while both size and time still match. A new entry's default Size of -1
  // forces the first read, even for a missing file, whose size reads as 0.
  if (d.Size == info.size() && d.Modified == info.lastModified()) return d;
  // The entry is reset before loading, so a file that now fails loses its old layers and stays
  // Loaded false. Its size and time are still recorded, so it is not read again until it changes.
  d = TDesign();
  d.Size = info.size();
  d.Modified = info.lastModified();
  try {
    TKalenoDrawer drawer;
    if (drawer.LoadFromFile(aFile)) {
      d.Loaded = true;
      d.Landscape = drawer.InnerWidth() > drawer.InnerHeight();
      // Only layers 0 to 31 fit the 32-bit mask; items with any other LayerIndex add nothing.
      for (const TDrawObject* item : drawer.DrawList())
        if (item->LayerIndex >= 0 && item->LayerIndex < 32) d.Layers |= 1u << item->LayerIndex;
    }
  } catch (...) {
    DebugLogCurrentException(u"LayerDesigns.Design.EXCEPTION");
  }
  return d;
}

QStringList TLayerDesigns::Files(const QString& aFolder, int aLayer, bool bLandscape) {
  QStringList files;
  // Layers outside 1 to 9 and an empty folder give an empty list without scanning.
  if (aFolder.isEmpty() || aLayer < 1 || aLayer > 9) return files;
  QDirIterator it(aFolder, {QStringLiteral("*.kaleno")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const TDesign& d = Design(file);
    if (d.Loaded && d.Landscape == bLandscape && (d.Layers & (1u << aLayer))) files << file;
  }
  // The choosers show the names, so they are in the order of the names.
  std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
    const int byName = QFileInfo(a).completeBaseName().compare(QFileInfo(b).completeBaseName(),
                                                               Qt::CaseInsensitive);
    // Equal base names, such as the same file name in two subfolders, fall back to the full path,
    // so the order is fixed.
    return byName != 0 ? byName < 0 : a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return files;
}

TLayerDesigns& SharedLayerDesigns() {
  // A single function-local instance, built on the first call and kept for the program's life.
  static TLayerDesigns designs;
  return designs;
}
