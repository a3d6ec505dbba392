// Reads arbitrary bytes as an HTTP request to the preview server: the request
// line, header lines, a blank line and the body. The handler name, the
// parameters, the parts of a multipart body and the file the URI names are
// taken apart as the server does; no file name may leave the web folder.
#include "web/web_paths.h"
#include "web/web_query.h"

#include <QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  const QByteArray request(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  qsizetype headEnd = request.indexOf("\r\n\r\n");
  const qsizetype bodyAt = headEnd < 0 ? request.size() : headEnd + 4;
  if (headEnd < 0) headEnd = request.size();
  const QByteArray head = request.left(headEnd);
  const QByteArray body = request.mid(bodyAt);
  const QList<QByteArray> words = head.left(head.indexOf('\n')).simplified().split(' ');
  if (words.size() < 2) return 0;
  const QString uri = QString::fromUtf8(words[1]);

  const QString name = WebProcName(uri);
  QStringList params;
  ParseWebParams(uri, name.size(), body, params);
  if (SplitMultipart(body).size() > 256) std::abort();

  static const QString root = QStringLiteral("/srv/kaleno-web");
  const QString decoded = QUrl::fromPercentEncoding(uri.toUtf8());
  const QString joined = JoinWebPath(root, decoded);
  if (!joined.isEmpty() &&
      (!joined.startsWith(root + u'/') || joined.split(u'/').contains(QStringLiteral(".."))))
    std::abort();
  return 0;
}
