/*
 * Builds the addresses of a cloud area's listing, file and write script from a base address,
 * parses the area listing and posts texts to the write script, signed or unsigned. A listing is a
 * header "[data/<code>]", a "count=N" line and exactly N name=value lines, whose comma-separated
 * values TCloudEntry decodes. Failures return nullopt or false and put an English reason in the
 * optional aError.
 */
#include "net/cloud_endpoints.h"

#include "net/web_update.h"

#include <QUrl>

namespace {

QString Encoded(const QString& aPart) {
  // Percent-encodes everything but unreserved characters, so a slash in a code or name stays
  // inside one path segment.
  return QString::fromLatin1(QUrl::toPercentEncoding(aPart));
}

void SetError(QString* aError, const QString& aText) {
  if (aError) *aError = aText;
}

} // namespace

QString CloudListingUrl(const QString& aBase, const QString& aCode) {
  // aBase is prepended unchanged, so it must already end where the query or path continues.
  return aBase + QStringLiteral("?dir=data/") + Encoded(aCode);
}

QString CloudFileUrl(const QString& aBase, const QString& aCode, const QString& aName) {
  return aBase + QStringLiteral("data/") + Encoded(aCode) + QStringLiteral("/file/") +
         Encoded(aName);
}

QString CloudWriteUrl(const QString& aBase) {
  return aBase + QStringLiteral("write.php");
}

QString CloudTargetPath(const QString& aCode, const QString& aName) {
  return QStringLiteral("data/%1/file/%2").arg(aCode, aName);
}

std::optional<QList<TCloudEntry>> ParseCloudListing(const QByteArray& aBody, const QString& aCode,
                                                    QString* aError) {
  QList<QByteArray> lines = aBody.split('\n');
  // The last line break ends the last entry rather than opening an empty one.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  // An empty body leaves no lines once the trailing break is dropped; a header followed by
  // "count=0" gives an empty list.
  if (lines.size() < 2) {
    SetError(aError, QStringLiteral("no listing"));
    return std::nullopt;
  }
  const QString header = QString::fromUtf8(lines[0]).trimmed();
  if (header.compare(QStringLiteral("[data/%1]").arg(aCode), Qt::CaseInsensitive) != 0) {
    SetError(aError, QStringLiteral("not a listing of the area"));
    return std::nullopt;
  }
  const QList<QByteArray> count = lines[1].split('=');
  bool ok = false;
  const qsizetype n = count.size() == 2 && count[0].trimmed().toLower() == "count"
                          ? count[1].trimmed().toLongLong(&ok)
                          : -1;
  // The count must equal the number of lines after the two header lines: "count=2" with three
  // entries is rejected.
  if (!ok || n < 0 || n != lines.size() - 2) {
    SetError(aError, QStringLiteral("the listing's count does not match its entries"));
    return std::nullopt;
  }
  QList<TCloudEntry> entries;
  entries.reserve(n);
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QString line = QString::fromUtf8(lines[i]);
    const qsizetype eq = line.indexOf(u'=');
    // A line with no '=', or one starting with '=', rejects the whole listing, not just that line.
    if (eq <= 0) {
      SetError(aError, QStringLiteral("a listing entry without a value"));
      return std::nullopt;
    }
    // Name is the text before the first '=', Value is everything after it (further '=' included),
    // and the raw line is kept too.
    entries.append({line.left(eq), line.mid(eq + 1), line});
  }
  return entries;
}

QString TCloudEntry::FileName() const {
  // The second comma field of Value, percent-decoded and cut to its last path part:
  // "3,a%20b.txt,X" gives "a b.txt".
  return NetworkFileName(QUrl::fromPercentEncoding(Value.section(u',', 1, 1).toUtf8()));
}

QString TCloudEntry::Office() const {
  QString office = QUrl::fromPercentEncoding(Value.section(u',', 2, 2).toUtf8()).simplified();
  // simplified() has already folded whitespace controls into single spaces; other control
  // characters are dropped here.
  office.removeIf([](QChar c) { return c.unicode() < 32; });
  return office;
}

std::optional<QList<TCloudEntry>> RequestCloudListing(const THttpClient& aClient,
                                                      const QString& aBase, const QString& aCode,
                                                      QString* aError, THttpResult* aAnswer) {
  const THttpResult answer = aClient.Get(CloudListingUrl(aBase, aCode));
  // Only the status, error and TLS fields are copied out, not the body.
  if (aAnswer) {
    aAnswer->Status = answer.Status;
    aAnswer->Error = answer.Error;
    aAnswer->Tls = answer.Tls;
    aAnswer->TlsRefused = answer.TlsRefused;
  }
  if (!answer.GetOk()) {
    SetError(aError, answer.Error.isEmpty() ? QStringLiteral("status %1").arg(answer.Status)
                                            : answer.Error);
    return std::nullopt;
  }
  return ParseCloudListing(answer.Body, aCode, aError);
}

bool WriteCloudText(const THttpClient& aClient, const QString& aBase, const QString& aCode,
                    const QString& aName, const QByteArray& aContent, QString* aError) {
  const THttpResult answer = aClient.PostForm(
      CloudWriteUrl(aBase), {{QStringLiteral("filename"), CloudTargetPath(aCode, aName).toUtf8()},
                             {QStringLiteral("content"), aContent}});
  // Success needs both an HTTP success and a body that reads "OK" after trimming.
  if (answer.Ok() && answer.Body.trimmed() == "OK") return true;
  SetError(aError, answer.Ok()              ? QStringLiteral("the service refused the write")
                   : answer.Error.isEmpty() ? QStringLiteral("status %1").arg(answer.Status)
                                            : answer.Error);
  return false;
}

bool WriteSignedCloudText(const THttpClient& aClient, const QString& aBase, const QString& aCode,
                          const QString& aName, const QByteArray& aContent, const QString& aKeyFile,
                          QString* aError) {
  if (!EnsureSigningKey(aKeyFile, aError)) return false;
  const QByteArray target = CloudTargetPath(aCode, aName).toUtf8();
  // The signed bytes are the target path, a line break and the content, so the same content under
  // another name gives different signed bytes.
  const QByteArray signature = SignRelease(target + '\n' + aContent, aKeyFile, aError);
  const QByteArray key = SigningPublicKey(aKeyFile);
  if (signature.isEmpty() || key.isEmpty()) return false;
  const THttpResult answer =
      aClient.PostForm(CloudWriteUrl(aBase), {{QStringLiteral("filename"), target},
                                              {QStringLiteral("content"), aContent},
                                              {QStringLiteral("key"), key},
                                              {QStringLiteral("signature"), signature}});
  if (answer.Ok() && answer.Body.trimmed() == "OK") return true;
  SetError(aError, answer.Ok()              ? QStringLiteral("the service refused the write")
                   : answer.Error.isEmpty() ? QStringLiteral("status %1").arg(answer.Status)
                                            : answer.Error);
  return false;
}

QString MaskedCode(const QString& aCode) {
  // The first four characters plus "..."; a code of four or fewer characters appears whole before
  // the dots.
  return aCode.left(4) + QStringLiteral("...");
}

QString NetworkFileName(QString aName) {
  aName.replace(u'\\', u'/');
  // Backslashes count as separators and only the last part is kept: "dir\sub\a.txt" gives "a.txt",
  // while "dir/" gives an empty name.
  aName = aName.mid(aName.lastIndexOf(u'/') + 1).trimmed();
  if (aName == u"." || aName == u"..") return {};
  for (QChar c : aName)
    if (c.unicode() < 32) return {};
  return aName;
}
