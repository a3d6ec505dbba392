/*
 * Serves and stores program releases, kept as one file per program under fRoot. Handle reads the
 * query behind fPrefix. An upload goes through Authorised and StoreRelease; every other request
 * goes through ReadRelease, which splits the file into version, signature and package.
 * ValidProgram is checked before either of them builds a file name.
 */
#include "web/update_store.h"

#include "base/app_version.h"
#include "web/cloud_store.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/crypto.h>

namespace {

constexpr qint64 kMaxRelease = 512 * 1024 * 1024;

} // namespace

TUpdateStore::TUpdateStore(const QString& aRoot, QString aReleaseToken)
    : fRoot(QDir(aRoot).absolutePath() + u'/'), fToken(aReleaseToken.trimmed().toUtf8()) {}

bool TUpdateStore::ValidProgram(const QString& aName) {
  if (aName.isEmpty() || aName.size() > 64) return false;
  for (QChar c : aName)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_') return false;
  return true;
}

bool TUpdateStore::ReadRelease(const QString& aProgram, TRelease& aRelease) const {
  QFile file(fRoot + aProgram + QStringLiteral(".release"));
  // The name is checked before anything is opened, and files over 512 MiB are not read.
  if (!ValidProgram(aProgram) || !file.open(QIODevice::ReadOnly) || file.size() > kMaxRelease)
    return false;
  const QByteArray all = file.readAll();
  const qsizetype first = all.indexOf('\n');
  const qsizetype second = first < 0 ? -1 : all.indexOf('\n', first + 1);
  // Two line breaks are needed: "2.1", LF, "SIG", LF, "PKG" gives version "2.1", signature "SIG"
  // and package "PKG". The package may hold further line breaks.
  if (second < 0) return false;
  aRelease.Version = QString::fromUtf8(all.left(first)).trimmed();
  aRelease.Signature = all.mid(first + 1, second - first - 1).trimmed();
  aRelease.Package = all.mid(second + 1);
  return !aRelease.Version.isEmpty();
}

bool TUpdateStore::StoreRelease(const QString& aProgram, const QString& aVersion,
                                const QByteArray& aSignature, const QByteArray& aPackage) const {
  const QByteArray version = aVersion.trimmed().toUtf8();
  // Version and signature must stay single lines, or reading would split the file at the wrong
  // place.
  if (!ValidProgram(aProgram) || version.isEmpty() || version.contains('\n') ||
      aSignature.trimmed().contains('\n') || aPackage.isEmpty() || !QDir().mkpath(fRoot))
    return false;
  // QSaveFile writes a temporary file that commit puts in place, so a failed write leaves the old
  // release untouched.
  QSaveFile file(fRoot + aProgram + QStringLiteral(".release"));
  return file.open(QIODevice::WriteOnly) && file.write(version + '\n') > 0 &&
         file.write(aSignature.trimmed() + '\n') >= 0 && file.write(aPackage) == aPackage.size() &&
         file.commit();
}

bool TUpdateStore::Authorised(const TQueryInfo& aQuery) const {
  if (fToken.isEmpty()) return false;
  const QByteArray given = aQuery.Header(u"Authorization").trimmed().toUtf8();
  const QByteArray expected = "Bearer " + fToken;
  // The length check comes first because CRYPTO_memcmp compares a fixed length. The compare itself
  // takes the same time wherever the bytes differ.
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.constData(), expected.constData(), size_t(given.size())) == 0;
}

void TUpdateStore::Handle(TQueryInfo& aQuery) const {
  // The defaults are status 200 and "no", which is the answer to an update check when nothing
  // newer is stored.
  aQuery.Status = 200;
  aQuery.ContentType = QStringLiteral("text/plain; charset=utf-8");
  aQuery.OutputText = "no";
  // The URL is read with the prefix cut off: "/update/index.php?program=a" becomes
  // "index.php?program=a".
  const QUrl url(aQuery.URL.mid(fPrefix.size()));
  const QUrlQuery query(url);
  auto item = [&](const char* aName) {
    return query.queryItemValue(QString::fromLatin1(aName), QUrl::FullyDecoded);
  };
  if (url.path() != u"index.php") {
    aQuery.Status = 404;
    aQuery.OutputText.clear();
    return;
  }
  // The presence of a store item alone selects the upload path, whatever the request method.
  if (query.hasQueryItem(QStringLiteral("store"))) {
    if (!Authorised(aQuery)) {
      aQuery.Status = 403;
      aQuery.OutputText = "refused";
      return;
    }
    const bool ok = StoreRelease(item("store"), item("version"), FormField(aQuery, "signature"),
                                 FormField(aQuery, "data"));
    aQuery.OutputText = ok ? "ok" : "failed";
    return;
  }
  TRelease release;
  const bool known = ReadRelease(item("program"), release);
  const QString download = item("download");
  // An unknown program answers "no" here rather than 404.
  if (download == u"0") {
    // The answer is "ok" only when CompareVersionTexts ranks the stored version above the given
    // one.
    if (known && CompareVersionTexts(release.Version, item("version")) > 0)
      aQuery.OutputText = "ok";
  } else if (!known) {
    aQuery.Status = 404;
    aQuery.OutputText.clear();
  } else if (download == u"1") {
    aQuery.OutputText = release.Package;
  } else if (download == u"2") {
    aQuery.OutputText = release.Signature;
  }
}
