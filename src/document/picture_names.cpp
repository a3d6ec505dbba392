/*
 * Decides whether a picture name is read directly as a file, and renames an embedded picture. A
 * rename also renames every drawing item and the background name that resolve to that picture. The
 * store is then rebuilt in its old order.
 */
#include "document/picture_names.h"

#include "document/draw_object.h"
#include "document/ruzoza_drawer.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

bool IsPictureFilePath(const QString& aName) {
  const QString name = aName.trimmed();
  return !name.isEmpty() && !name.contains(QChar(0)) && QDir::isAbsolutePath(name) &&
         QFileInfo(name).isFile();
}

bool RenameEmbeddedPicture(TCustomRuzozaDrawer& aDrawer, const QString& aName,
                           const QString& aNewName) {
  TPictureStore& store = aDrawer.FPictureStore;
  const int at = store.IndexOf(aName);
  const QString name = aNewName.trimmed();
  // A name containing '%' is refused. The clash check skips the picture itself, so a change of
  // case alone is allowed.
  if (at < 0 || name.isEmpty() || name.contains(u'%')) return false;
  for (int i = 0; i < store.Count(); ++i)
    if (i != at && store.At(i).Name.trimmed().compare(name, Qt::CaseInsensitive) == 0) return false;
  // Matching goes through IndexOf, so an item naming "foto.jpg" that resolves to the stored
  // "foto.png" is renamed too.
  const auto shows = [&](const QString& aShown) {
    return !aShown.trimmed().isEmpty() && !aShown.contains(u'%') && store.IndexOf(aShown) == at;
  };
  for (TDrawObject* item : aDrawer.DrawList())
    if (shows(item->ImageName)) item->ImageName = name;
  if (shows(aDrawer.fBackgroundImageName)) aDrawer.fBackgroundImageName = name;
  // The store keeps its entries as read; it is filled again in the same order.
  std::vector<TEmbeddedPicture> pictures;
  for (int i = 0; i < store.Count(); ++i) pictures.push_back(store.At(i));
  pictures[size_t(at)].Name = name;
  // The store offers no in-place rename, so it is emptied and refilled through Add in the same
  // order.
  store.Clear();
  for (TEmbeddedPicture& picture : pictures) store.Add(std::move(picture));
  return true;
}
