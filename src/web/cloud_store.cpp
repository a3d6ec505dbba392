/*
 * Serves a folder tree as a small storage service behind a web server prefix. Install registers
 * Handle, which may first apply a test fault taken from the root's fault file, then routes the URL
 * after the prefix to a listing, a stored-file read or a write. Each path built from request data
 * passes through ValidName and AreaFolder, which canonicalises ROOT/data/CODE/file and refuses
 * anything outside the root. When RequireSignedWrites has been called, Write checks an Ed25519
 * signature, records the first non-administrator key for a name in a hidden ".NAME.key" file and
 * refuses later writers with another key. Handle reads fSigned and fFaults on each request, so
 * RequireSignedWrites and EnableFaults affect only requests handled after they are called.
 */
#include "web/cloud_store.h"

#include "web/web_server.h"

#include "base/compressed_text.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/evp.h>

#include <memory>

namespace {

// A fault chosen for one request: an empty Kind means no fault, and Arg is the optional third word
// of the line, 0 when absent or not a number.
struct TFault {
  QString Kind;
  int Arg = 0;
};

TFault FaultFor(const QString& aRoot, const QString& aUri) {
  QFile file(aRoot + QString::fromLatin1(TCloudStore::kFaultFile));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
  for (const QByteArray& raw : lines) {
    const QStringList words = QString::fromUtf8(raw).trimmed().split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2) continue;
    const QString& pattern = words[0];
    // A trailing "*" turns the pattern into a prefix; otherwise the whole URI, query included,
    // must be equal.
    const bool match =
        pattern.endsWith(u'*') ? aUri.startsWith(pattern.chopped(1)) : aUri == pattern;
    // Kind is lowercased so "STALL" and "stall" select the same fault.
    if (match) return {words[1].toLower(), words.size() > 2 ? words[2].toInt() : 0};
  }
  return {};
}

// The listing's value of a stored file: "DEL" for a deleted one, otherwise
// "STAMP,NAME,OFFICE": STAMP the first 14 characters of its FILEDATE line
// (the file's own time when it has none), NAME its FILENAME and OFFICE the
// sender's office from the FILEDATE line (",,OFFICE" after the stamp), both
// percent-encoded so that neither holds a comma, "=" or a line break.
QByteArray ListedValueOf(const QString& aFileName) {
  QFile file(aFileName);
  QByteArray stamp, name, office;
  if (file.open(QIODevice::ReadOnly)) {
    // Only the first 2048 bytes are searched, so FILEDATE or FILENAME lines beyond them are not
    // seen.
    const QByteArray head = file.read(2048);
    // A text that trims to "!" is the deletion marker Write stores; the cheap startsWith test
    // spares trimming every other head.
    if (head.startsWith('!') && head.trimmed() == "!") return "DEL";
    for (QByteArray line : head.split('\n')) {
      if (line.endsWith('\r')) line.chop(1);
      if (line.startsWith("FILEDATE=")) {
        // split always yields at least one element, so parts[0] exists even for "FILEDATE=" alone.
        // For "FILEDATE=A,B,C" the stamp is the first 14 characters of A and the office is C,
        // decoded here and encoded again below.
        const QList<QByteArray> parts = line.mid(9).trimmed().split(',');
        stamp = parts[0].left(14);
        if (parts.size() >= 3) office = QUrl::fromPercentEncoding(parts[2]).toUtf8();
      } else if (line.startsWith("FILENAME=")) {
        name = line.mid(9);
      }
    }
  }
  // Without a FILEDATE line the stamp is the file's modification time in UTC, in the same 14-digit
  // form.
  if (stamp.isEmpty())
    stamp = QFileInfo(aFileName)
                .lastModified()
                .toUTC()
                .toString(QStringLiteral("yyyyMMddHHmmss"))
                .toLatin1();
  // No trailing commas are added when both name and office are missing.
  if (name.isEmpty() && office.isEmpty()) return stamp;
  // Percent-encoding removes commas, "=" and line breaks from both fields, so the value stays one
  // line of exactly three comma-separated fields.
  return stamp + ',' + name.toPercentEncoding() + ',' + office.toPercentEncoding();
}

// Keys that do not decode to 32 bytes and signatures that do not decode to 64 fail before OpenSSL
// is called. Ed25519 takes no digest, hence the null digest arguments, and the unique_ptrs free
// key and context on every path.
bool VerifyEd25519(const QByteArray& aData, const QByteArray& aSignature, const QByteArray& aKey) {
  const QByteArray raw = QByteArray::fromBase64(aKey);
  const QByteArray signature = QByteArray::fromBase64(aSignature);
  if (raw.size() != 32 || signature.size() != 64) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(raw.constData()), 32),
      &EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  return key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                          64, reinterpret_cast<const unsigned char*>(aData.constData()),
                          size_t(aData.size())) == 1;
}

} // namespace

// InputStreams[0] is the whole body, so the search starts at 1; each later entry's first holds a
// part's header, searched case-insensitively for name="aName", and the first match wins.
QByteArray FormField(const TQueryInfo& aQuery, const char* aName) {
  const QString wanted = QStringLiteral("name=\"%1\"").arg(QLatin1String(aName));
  for (qsizetype i = 1; i < aQuery.InputStreams.size(); ++i)
    if (aQuery.InputStreams[i].first.contains(wanted, Qt::CaseInsensitive))
      return aQuery.InputStreams[i].second;
  return {};
}

// canonicalFilePath is empty for a missing root, which leaves fRoot empty so AreaFolder refuses
// every code. The trailing '/' keeps AreaFolder's prefix test from accepting a sibling such as
// ROOT-other.
TCloudStore::TCloudStore(const QString& aRoot) {
  fRoot = QFileInfo(aRoot).canonicalFilePath();
  if (!fRoot.isEmpty() && !fRoot.endsWith(u'/')) fRoot += u'/';
}

// Keys are trimmed and empty entries dropped, so a blank line of the list never counts as an
// administrator's key.
void TCloudStore::RequireSignedWrites(QList<QByteArray> aAdminKeys, const QString& aApprovalArea) {
  fSigned = true;
  fAdminKeys = std::move(aAdminKeys);
  for (QByteArray& key : fAdminKeys) key = key.trimmed();
  fAdminKeys.removeAll(QByteArray());
  fApprovalArea = aApprovalArea;
}

// The handler captures this, so the store must outlive the server's use of it.
void TCloudStore::Install(TWebServer& aServer, const QString& aPrefix) {
  fPrefix = aPrefix;
  aServer.SetPrefixProc(aPrefix, [this](TQueryInfo& aQuery, quintptr) { Handle(aQuery); });
}

bool TCloudStore::ValidName(const QString& aName) {
  if (aName.isEmpty() || aName == u"." || aName == u".." || aName.size() > 200) return false;
  // A line break or "=" would forge entries of the listing.
  for (QChar c : aName)
    if (c.unicode() < 32 || c == u'/' || c == u'\\' || c == u'=') return false;
  return true;
}

// canonicalFilePath resolves links and is empty when the folder does not exist, so an unknown code
// fails, and a link leading out of the root fails the prefix test. Example: code "abc" gives
// ROOT/data/abc/file/.
QString TCloudStore::AreaFolder(const QString& aCode) const {
  if (fRoot.isEmpty() || !ValidName(aCode)) return {};
  const QString folder = fRoot + QStringLiteral("data/") + aCode + QStringLiteral("/file");
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty() || !canonical.startsWith(fRoot)) return {};
  return canonical + u'/';
}

void TCloudStore::Handle(TQueryInfo& aQuery) const {
  // Each refusal below just returns, so it answers status 200 with the body "FAILED".
  aQuery.Status = 200;
  aQuery.ContentType = QStringLiteral("text/plain; charset=utf-8");
  aQuery.OutputText = "FAILED";
  const TFault fault = fFaults ? FaultFor(fRoot, aQuery.URL) : TFault{};
  // A stall blocks this thread for 0 to 120000 ms and then answers normally.
  if (fault.Kind == u"stall") QThread::msleep(std::clamp(fault.Arg, 0, 120000));
  // Dispatch passes a prefix handler's 500 or 503 on and turns other codes besides 200, 302 and
  // 404 into 400.
  if (fault.Kind == u"status") {
    aQuery.Status = fault.Arg;
    aQuery.OutputText.clear();
    return;
  }
  if (fault.Kind == u"html") {
    aQuery.ContentType = QStringLiteral("text/html");
    aQuery.OutputText = "<html><body><h1>Údržba</h1></body></html>";
    return;
  }

  // Assumes the URL begins with the prefix. Example: "/cloud/files.php?dir=data/abc" gives path
  // "files.php" and dir "data/abc", listing the code "abc".
  const QUrl url(aQuery.URL.mid(fPrefix.size()));
  const QString path = url.path(QUrl::FullyDecoded);
  if (path.isEmpty()) {
    const QString dir = QUrlQuery(url).queryItemValue(QStringLiteral("dir"), QUrl::FullyDecoded);
    if (dir.startsWith(u"data/")) Listing(dir.mid(5), aQuery, fault.Kind == u"count", false);
  } else if (path == u"files.php") {
    const QString dir = QUrlQuery(url).queryItemValue(QStringLiteral("dir"), QUrl::FullyDecoded);
    if (dir.startsWith(u"data/")) Listing(dir.mid(5), aQuery, fault.Kind == u"count", true);
  } else if (path == u"write.php") {
    Write(aQuery);
  } else {
    // Only exactly data/CODE/file/NAME names a stored file; every other path is 404.
    const QStringList parts = path.split(u'/');
    if (parts.size() == 4 && parts[0] == u"data" && parts[2] == u"file")
      StoredFile(parts[1], parts[3], aQuery);
    else
      aQuery.Status = 404;
  }
  // Applied after the answer is built: a 10-byte answer goes out as 5 bytes.
  if (fault.Kind == u"truncate") aQuery.OutputText.truncate(aQuery.OutputText.size() / 2);
}

void TCloudStore::Listing(const QString& aCode, TQueryInfo& aQuery, bool bWrongCount,
                          bool bWithContent) const {
  const QString area = AreaFolder(aCode);
  if (area.isEmpty()) return;
  // Names come sorted; dot names, among them the ".NAME.key" owner files, are dropped next.
  QStringList names = QDir(area).entryList(QDir::Files, QDir::Name);
  names.removeIf([](const QString& aName) { return aName.startsWith(u'.'); });
  // The count fault raises count by one without adding a line.
  QByteArray text = "[data/" + aCode.toUtf8() +
                    "]\r\ncount=" + QByteArray::number(names.size() + (bWrongCount ? 1 : 0)) +
                    "\r\n";
  for (const QString& name : names) {
    text += "/file/" + name.toUtf8() + '=';
    if (bWithContent) {
      // STAMP,LENGTH,TEXT: a record travels inside the listing; it is one line
      // of Base64, and anything else is listed empty rather than breaking the
      // listing's lines.
      const QFileInfo info(area + name);
      QByteArray content;
      QFile file(info.filePath());
      // A file over kMaxListedContent is not read, so it is listed with length 0.
      if (info.size() <= kMaxListedContent && file.open(QIODevice::ReadOnly))
        content = file.readAll();
      if (content.contains('\n') || content.contains('\r')) content.clear();
      // Here the stamp is the modification time, not the FILEDATE line. Example: a 4-byte text
      // "abcd" gives "/file/NAME=STAMP,4,abcd".
      text += info.lastModified().toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
              ',' + QByteArray::number(content.size()) + ',' + content;
    } else {
      text += ListedValueOf(area + name);
    }
    text += "\r\n";
  }
  aQuery.OutputText = text;
}

void TCloudStore::StoredFile(const QString& aCode, const QString& aName, TQueryInfo& aQuery) const {
  const QString area = AreaFolder(aCode);
  QFile file(area + aName);
  // Any failure answers 404 with an empty body rather than "FAILED"; a found file is read whole
  // into memory.
  if (area.isEmpty() || !ValidName(aName) || !file.open(QIODevice::ReadOnly)) {
    aQuery.Status = 404;
    aQuery.OutputText.clear();
    return;
  }
  aQuery.OutputText = file.readAll();
}

void TCloudStore::Write(TQueryInfo& aQuery) const {
  // The raw field value is both the target and, in signed mode, the first part of the signed text.
  const QByteArray target = FormField(aQuery, "filename");
  const QStringList parts = QString::fromUtf8(target).split(u'/');
  // Names beginning with "." are the service's own (never listed).
  if (parts.size() != 4 || parts[0] != u"data" || parts[2] != u"file" || !ValidName(parts[3]) ||
      parts[3].startsWith(u'.'))
    return;
  const QString area = AreaFolder(parts[1]);
  if (area.isEmpty()) return;
  const QByteArray content = FormField(aQuery, "content");
  // An empty content is refused; deletion is written as "!".
  if (content.isEmpty()) return;
  if (fSigned) {
    const QByteArray key = FormField(aQuery, "key").trimmed();
    // The signature covers the filename value, one line feed and the content exactly as received.
    if (!VerifyEd25519(target + '\n' + content, FormField(aQuery, "signature").trimmed(), key))
      return;
    const bool admin = fAdminKeys.contains(key);
    // Only non-administrator writes to the approval area that are not deletions are inspected;
    // content that fails to decompress within 16 times kMaxListedContent is refused.
    if (!admin && parts[1] == fApprovalArea && content.trimmed() != "!") {
      QByteArray record;
      try {
        record = DecompressTextToBytes(QString::fromLatin1(content), kMaxListedContent * 16);
      } catch (const std::exception&) {
        return;
      }
      if (record.contains("<Schvaleno")) return; // approval is the administrator's
    }
    // The owner file is a dot name, so listings never show it and Write never accepts it as a
    // target.
    const QString keyFile = area + u'.' + parts[3] + QStringLiteral(".key");
    QFile owner(keyFile);
    // An existing owner locks the name to its key unless the writer is an administrator. With no
    // owner, a non-administrator becomes the owner before the content is stored; an
    // administrator's write creates no owner file.
    if (owner.open(QIODevice::ReadOnly)) {
      if (owner.readAll().trimmed() != key && !admin) return;
    } else if (!admin) {
      QSaveFile first(keyFile);
      if (!first.open(QIODevice::WriteOnly) || first.write(key) != key.size() || !first.commit())
        return;
    }
  }
  // QSaveFile replaces the file only on commit, so a failed write leaves the old text; only full
  // success answers "OK".
  QSaveFile file(area + parts[3]);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
    return;
  aQuery.OutputText = "OK";
}
