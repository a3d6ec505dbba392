/*
 * Builds a file name under the web root from a decoded relative path, then resolves it on disk. It
 * accepts the name only when its canonical form is a regular file under the canonical root.
 */
#include "web/web_paths.h"

#include <QFileInfo>

QString JoinWebPath(const QString& aRoot, QStringView aRelative) {
  if (aRoot.isEmpty() || aRelative.contains(QChar(0))) return {};
  QString result = aRoot.endsWith(u'/') ? aRoot : aRoot + u'/';
  bool any = false;
  // Both '/' and '\' split segments, so "a\..\b" is rejected just like "a/../b".
  for (QStringView segment : aRelative.split(QChar(u'/'))) {
    for (QStringView piece : segment.split(QChar(u'\\'))) {
      if (piece.isEmpty() || piece == u".") continue;
      if (piece == u"..") return {};
      if (any) result += u'/';
      result += piece;
      any = true;
    }
  }
  return any ? result : QString();
}

QString ResolveWebFile(const QString& aRoot, QStringView aRelative, const QString& aCanonicalRoot) {
  const QString joined = JoinWebPath(aRoot, aRelative);
  if (joined.isEmpty()) return {};
  const QFileInfo info(joined);
  const QString canonical = info.canonicalFilePath();
  if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) return {};
  const QString root =
      aCanonicalRoot.isEmpty() ? QFileInfo(aRoot).canonicalFilePath() : aCanonicalRoot;
  if (root.isEmpty()) return {};
  const QString prefix = root.endsWith(u'/') ? root : root + u'/';
  // Comparing with root plus '/' keeps a sibling such as /web2/x from matching the root /web.
  return canonical.startsWith(prefix) ? canonical : QString();
}
