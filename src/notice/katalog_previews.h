// Pictures of catalogue pages for the print dialog: one page rendered as
// printed (its stored values and the KATALOG.* values filled in, mirrored as
// asked), and a cache of such previews shared by worker threads.
//
// What it promises:
// - RenderKatalogPagePicture works on a copy of the page (TKatalogPageCopy),
//   so workers never touch the catalogue; it may run on any thread when the
//   picture lookup may.
// - TKatalogPreviewCache holds at most its limit of pictures in memory (the
//   oldest goes first) and keeps each as a PNG file in its folder, named from
//   the catalogue's file, the page's time of change, the mirroring and the
//   page number, so a page whose file exists is not rendered again. Every
//   member may be called from any thread.
#pragma once

#include "catalog/katalog_print.h"
#include "notice/notice_thumbnails.h"
#include "notice/notice_values.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <deque>
#include <mutex>
#include <vector>

class TKalenoKatalog;

// What rendering one page needs, taken on the catalogue's own thread.
struct TKatalogPageCopy {
  int Number = 0; // page number in the catalogue, from 1
  QByteArray Data;
  double Modified = 0;
  TKatalogInfo Info;
};

// Copies of the catalogue's pages, in page order.
std::vector<TKatalogPageCopy> CopyKatalogPages(const TKalenoKatalog& aKatalog);

// The page as printed, aWidth pixels wide (height by the paper's proportion);
// a null picture when the page cannot be read.
QImage RenderKatalogPagePicture(const TKatalogPageCopy& aPage, TKatalogMirror aMirror,
                                const TThumbnailPictures& aPictures, int aWidth);

class TKatalogPreviewCache {
public:
  // aFolder: where the preview files go (none are written when empty).
  // aKatalogFile: the catalogue's file name, part of every file's name.
  TKatalogPreviewCache(QString aFolder, QString aKatalogFile, int aLimit = 100);

  // The preview, from memory or its file; null when there is none yet.
  QImage Find(const TKatalogPageCopy& aPage, TKatalogMirror aMirror);
  // Keeps a rendered preview (memory and file).
  void Add(const TKatalogPageCopy& aPage, TKatalogMirror aMirror, const QImage& aPicture);
  // Renders the page unless it is cached; the preview (null when unreadable).
  QImage Get(const TKatalogPageCopy& aPage, TKatalogMirror aMirror,
             const TThumbnailPictures& aPictures, int aWidth);
  int InMemory() const;
  QString FileFor(const TKatalogPageCopy& aPage, TKatalogMirror aMirror) const;

private:
  struct TEntry {
    QString Key;
    QImage Picture;
  };
  QString fFolder;
  QString fKatalogKey;
  int fLimit;
  mutable std::mutex fLock;
  std::deque<TEntry> fEntries;
};
