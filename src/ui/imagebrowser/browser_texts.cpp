/*
 * Produces the caption and the shortened path line for a picture, and sorts file lists in natural
 * Czech order.
 */
#include "ui/imagebrowser/browser_texts.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

QString BrowserCaption(const QString& aFile) {
  return QFileInfo(aFile).fileName();
}

// Folders are taken from the end while the result stays within aLength. The last folder is always
// kept, even when it alone is longer. Example: "/home/ana/Obrazky/Kvetiny/ruze.png" with aLength
// 12: "Kvetiny/" has 8 characters and is kept; "Obrazky/Kvetiny/" has 16, so the result is
// "…/Kvetiny/ruze.png".
QString BrowserShortPath(const QString& aFile, int aLength) {
  const QFileInfo info(aFile);
  QStringList parts =
      QDir::fromNativeSeparators(info.absolutePath()).split(u'/', Qt::SkipEmptyParts);
  QString tail;
  bool cut = false;
  while (!parts.isEmpty()) {
    const QString next = parts.takeLast() + u'/' + tail;
    if (next.size() > aLength && !tail.isEmpty()) {
      cut = true;
      break;
    }
    tail = next;
  }
  return (cut ? QStringLiteral("…/") : QStringLiteral("/")) + tail + info.fileName();
}

void SortNaturally(QStringList& aFiles) {
  QCollator collator(QLocale(QLocale::Czech, QLocale::CzechRepublic));
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // The stable sort keeps names that compare equal in their input order.
  std::stable_sort(aFiles.begin(), aFiles.end(),
                   [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}
