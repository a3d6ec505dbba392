/*
 * Signs, packages and installs releases and runs the background update check. DownloadNewVersion
 * asks the service through UpdateUrl with download=0, then fetches the package (1) and its
 * signature (2), verifies the Ed25519 signature, unpacks the package with TXmlTransfer, rejects
 * any version not newer than the running one and hands the package to InstallPackage.
 * InstallPackage writes every file beside its target before swapping any, and undoes everything
 * through cleanUp when a step fails. TWebUpdateThread calls DownloadNewVersion repeatedly on its
 * own thread, and UpdateDownloadingFlag is shared with other code while a release is fetched.
 */
#include "net/web_update.h"

#include "net/cloud_endpoints.h"

#include "base/app_version.h"
#include "base/compressed_text.h"
#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/unique_names.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// Passed as the limit to both decompression calls and compared with the file size in
// DeCompressFromFile.
constexpr qint64 kMaxPackage = 256 * 1024 * 1024;
// Marks both freshly written files and moved-aside originals; InstalledProgramPath and
// DeleteUpdateLeftovers recognise leftovers by this suffix.
constexpr const char* kTempExt = ".~webtmp";

// These deleters let unique_ptr free the OpenSSL objects on every early return.
struct TPkeyDeleter {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct TMdDeleter {
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct TBioDeleter {
  void operator()(BIO* p) const { BIO_free(p); }
};
using TPkey = std::unique_ptr<EVP_PKEY, TPkeyDeleter>;

// Text containing "BEGIN" is parsed as a PEM public key of any type, and callers check the type.
// Any other text must be Base64 decoding to exactly 32 bytes, which are taken as a raw Ed25519
// key. Returns null on any failure.
TPkey PublicKeyOf(const QString& aText) {
  const QByteArray text = aText.trimmed().toLatin1();
  if (text.contains("BEGIN")) {
    std::unique_ptr<BIO, TBioDeleter> bio(BIO_new_mem_buf(text.constData(), int(text.size())));
    return TPkey(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  }
  const QByteArray raw = QByteArray::fromBase64(text);
  if (raw.size() != 32) return nullptr;
  return TPkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                           reinterpret_cast<const unsigned char*>(raw.constData()),
                                           size_t(raw.size())));
}

// Installing is allowed only on paths that exist, belong to the effective user and are writable; a
// file owned by another user fails the check.
bool DefaultUserOwns(const QString& aPath) {
  const QFileInfo info(aPath);
  return info.exists() && info.ownerId() == uint(geteuid()) && info.isWritable();
}

// std::rename does not work across file systems, which is why the temporary files are written into
// the target's own folder.
bool DefaultRename(const QString& aFrom, const QString& aTo) {
  return std::rename(QFile::encodeName(aFrom).constData(), QFile::encodeName(aTo).constData()) == 0;
}

QString UpdateUrl(const TUpdateOptions& aOptions, int aDownload) {
  return aOptions.Base +
         QStringLiteral("update/index.php?program=%1&version=%2&download=%3")
             .arg(QString::fromLatin1(QUrl::toPercentEncoding(aOptions.Program)),
                  QString::fromLatin1(QUrl::toPercentEncoding(
                      aOptions.Version.isEmpty() ? ProgramVersion() : aOptions.Version)))
             .arg(aDownload);
}

TUpdateOutcome Outcome(TUpdateOutcome::TKind aKind, const QString& aVersion,
                       const QString& aMessage) {
  TUpdateOutcome outcome;
  outcome.Kind = aKind;
  outcome.Version = aVersion;
  outcome.Message = aMessage;
  return outcome;
}

} // namespace

// The function-local static gives one flag per process, initialised on first use.
std::atomic<bool>& UpdateDownloadingFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}

// Returned as PEM, so PublicKeyOf takes its "BEGIN" branch.
QString DefaultReleasePublicKey() {
  return QStringLiteral("-----BEGIN PUBLIC KEY-----\n"
                        "MCowBQYDK2VwAyEAynhrZFQUtejU/Og5baSnehy4qJU3/cBs5W9/9O/OScE=\n"
                        "-----END PUBLIC KEY-----\n");
}

// Accepts only an Ed25519 key and a signature that decodes to exactly 64 bytes. Ed25519 is
// verified in one shot with no digest, so all of aData is passed at once. Any OpenSSL failure
// yields false.
bool VerifyReleaseSignature(const QByteArray& aData, const QByteArray& aSignature,
                            const QString& aPublicKey) {
  const TPkey key = PublicKeyOf(aPublicKey);
  const QByteArray signature = QByteArray::fromBase64(aSignature.trimmed());
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519 || signature.size() != 64) return false;
  std::unique_ptr<EVP_MD_CTX, TMdDeleter> ctx(EVP_MD_CTX_new());
  return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                          size_t(signature.size()),
                          reinterpret_cast<const unsigned char*>(aData.constData()),
                          size_t(aData.size())) == 1;
}

// Reads at most 64 KiB of the key file as unencrypted PEM, since no password callback is given,
// and refuses any key that is not Ed25519. The 64-byte signature comes back as Base64, the form
// VerifyReleaseSignature expects.
QByteArray SignRelease(const QByteArray& aData, const QString& aKeyFile, QString* aError) {
  auto fail = [&](const QString& aText) {
    if (aError) *aError = aText;
    return QByteArray();
  };
  QFile file(aKeyFile);
  if (!file.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("nelze přečíst „%1“").arg(aKeyFile));
  const QByteArray pem = file.read(64 * 1024);
  std::unique_ptr<BIO, TBioDeleter> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
  const TPkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
    return fail(QStringLiteral("not an Ed25519 private key: ") + aKeyFile);
  std::unique_ptr<EVP_MD_CTX, TMdDeleter> ctx(EVP_MD_CTX_new());
  unsigned char signature[64];
  size_t length = sizeof signature;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &length,
                     reinterpret_cast<const unsigned char*>(aData.constData()),
                     size_t(aData.size())) != 1)
    return fail(QStringLiteral("signing failed"));
  return QByteArray(reinterpret_cast<const char*>(signature), qsizetype(length)).toBase64();
}

namespace {

// Loads the key the same way SignRelease does, but silently: an unreadable file, bad PEM or a key
// that is not Ed25519 all give null.
TPkey PrivateKeyOf(const QString& aKeyFile) {
  QFile file(aKeyFile);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray pem = file.read(64 * 1024);
  std::unique_ptr<BIO, TBioDeleter> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
  TPkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) key.reset();
  return key;
}

} // namespace

// A usable existing key is kept, and an existing file that is not one is refused rather than
// overwritten, so only a missing file leads to a new key.
bool EnsureSigningKey(const QString& aKeyFile, QString* aError) {
  if (PrivateKeyOf(aKeyFile)) return true;
  auto fail = [&](const QString& aText) {
    if (aError) *aError = aText;
    return false;
  };
  if (QFileInfo::exists(aKeyFile)) return fail(QStringLiteral("not an Ed25519 key: ") + aKeyFile);
  EVP_PKEY* made = nullptr;
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
      EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &made) != 1)
    return fail(QStringLiteral("klíč nelze vytvořit"));
  const TPkey key(made);
  std::unique_ptr<BIO, TBioDeleter> bio(BIO_new(BIO_s_mem()));
  if (!bio ||
      PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    return fail(QStringLiteral("klíč nelze zapsat"));
  char* data = nullptr;
  // data points into the BIO's own buffer and stays valid only while bio lives, which covers the
  // write below.
  const long length = BIO_get_mem_data(bio.get(), &data);
  QDir().mkpath(QFileInfo(aKeyFile).absolutePath());
  // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
  // partial key at aKeyFile. The owner-only permissions stop other users from reading the private
  // key.
  QSaveFile file(aKeyFile);
  if (!file.open(QIODevice::WriteOnly))
    return fail(QStringLiteral("nelze zapsat „%1“").arg(aKeyFile));
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(data, length);
  return file.commit() || fail(QStringLiteral("nelze zapsat „%1“").arg(aKeyFile));
}

// Derives the public half from the stored private key; the length check makes sure exactly 32 raw
// bytes are encoded.
QByteArray SigningPublicKey(const QString& aKeyFile) {
  const TPkey key = PrivateKeyOf(aKeyFile);
  unsigned char raw[32];
  size_t length = sizeof raw;
  if (!key || EVP_PKEY_get_raw_public_key(key.get(), raw, &length) != 1 || length != 32) return {};
  return QByteArray(reinterpret_cast<const char*>(raw), 32).toBase64();
}

// --- package ---

TXmlTransfer::TXmlTransfer() {
  // Each package starts with an open "Files" root, so AddFile nests each "File" element under it.
  fXml.OpenSection(QStringLiteral("Files"));
}

// Reads the whole file into memory, compresses it to text and stores it as the element's value,
// with "size" recording the uncompressed byte count that GetFile checks later. A blank name, an
// unreadable file or empty compressed text returns false and adds nothing.
bool TXmlTransfer::AddFile(const QString& aName, const QString& aSourceFile) {
  QFile file(aSourceFile);
  if (aName.trimmed().isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  const QString text = CompressStringToText(bytes, true);
  if (text.isEmpty()) return false;
  PElement elem = fXml.OpenSection(QStringLiteral("File"));
  fXml.AppendAttribute(QStringLiteral("fileName"), aName);
  fXml.AppendAttribute(QStringLiteral("srcFileName"), QFileInfo(aSourceFile).fileName());
  fXml.AppendAttribute(QStringLiteral("size"), qint64(bytes.size()));
  XmlSetRawValue(elem, text);
  fXml.CloseSection();
  return true;
}

bool TXmlTransfer::AddFile(const QString& aSourceFile) {
  return AddFile(QFileInfo(aSourceFile).fileName(), aSourceFile);
}

// Works on a copy loaded from the saved XML, so the version attribute is added without changing
// fXml.
QByteArray TXmlTransfer::Compress() const {
  TXmlData copy;
  copy.LoadFromString(fXml.SaveToString());
  if (PElement root = copy.RootSection()) {
    copy.OpenExistingSection(root);
    if (!fVersion.isEmpty()) copy.AppendAttribute(QStringLiteral("version"), fVersion);
  }
  return CompressStringToText(copy.SaveToString(), true).toLatin1();
}

// The text is first parsed into a separate TXmlData, and fXml is replaced only when parsing
// succeeds and the root is named "Files" (in any case), so a bad package leaves the current
// content as it was. Decompression is limited to kMaxPackage, and any exception it throws is
// turned into false.
bool TXmlTransfer::DeCompress(const QByteArray& aText) {
  if (aText.trimmed().isEmpty()) return false;
  QByteArray xml;
  try {
    xml = DecompressTextToBytes(QString::fromLatin1(aText), kMaxPackage);
  } catch (...) {
    return false;
  }
  TXmlData read;
  if (!read.LoadFromString(xml) || !read.RootSection() ||
      XmlElementName(read.RootSection()).compare(u"Files", Qt::CaseInsensitive) != 0)
    return false;
  fXml.Clear();
  fXml.LoadFromString(xml);
  fVersion = XmlReadString(fXml.RootSection(), u"version");
  return true;
}

bool TXmlTransfer::DeCompressFromFile(const QString& aFileName) {
  QFile file(aFileName);
  // The size check runs before readAll, so an oversized file is never read into memory.
  return file.open(QIODevice::ReadOnly) && file.size() <= kMaxPackage && DeCompress(file.readAll());
}

// Skips elements that are not "File" and entries with a blank name or value. Of names that differ
// only in case, just the first is kept, matching Find, which also returns the first match.
QStringList TXmlTransfer::ListFiles() const {
  QStringList names;
  const TElement* root = fXml.RootSection();
  for (const TElement* e = root ? root->FirstElement() : nullptr; e; e = e->NextElement()) {
    if (XmlElementName(e).compare(u"File", Qt::CaseInsensitive) != 0) continue;
    const QString name = XmlReadString(e, u"fileName");
    if (name.trimmed().isEmpty() || XmlElementValue(e).trimmed().isEmpty()) continue;
    if (!names.contains(name, Qt::CaseInsensitive)) names << name;
  }
  return names;
}

const TElement* TXmlTransfer::Find(const QString& aName) const {
  const TElement* root = fXml.RootSection();
  for (const TElement* e = root ? root->FirstElement() : nullptr; e; e = e->NextElement())
    if (XmlElementName(e).compare(u"File", Qt::CaseInsensitive) == 0 &&
        XmlReadString(e, u"fileName").compare(aName, Qt::CaseInsensitive) == 0)
      return e;
  return nullptr;
}

QString TXmlTransfer::SourceName(const QString& aName) const {
  const TElement* e = Find(aName);
  return e ? XmlReadString(e, u"srcFileName") : QString();
}

// An existing destination is removed first, and if that fails nothing is written. A missing "size"
// reads as -1, which no file size can equal, so such an entry always fails. On any failure the
// partly written destination is deleted.
bool TXmlTransfer::GetFile(const QString& aName, const QString& aDestination) const {
  if (aName.trimmed().isEmpty() || aDestination.trimmed().isEmpty()) return false;
  if (QFileInfo::exists(aDestination) && !QFile::remove(aDestination)) return false;
  const TElement* e = Find(aName);
  if (!e || XmlElementValue(e).trimmed().isEmpty()) return false;
  const qint64 size = XmlReadInt64(e, u"size", -1);
  QFile out(aDestination);
  bool ok = out.open(QIODevice::WriteOnly);
  try {
    ok = ok && DecompressText(XmlElementValue(e), &out, kMaxPackage);
  } catch (...) {
    ok = false;
  }
  // flush runs before size so that buffered bytes are counted; a size mismatch rejects truncated
  // or padded output.
  ok = ok && out.flush() && out.size() == size;
  out.close();
  if (!ok) QFile::remove(aDestination);
  return ok;
}

// Lines of aListFile are trimmed and kept only when they name an existing regular file, so blank
// or stale lines are skipped without error, while any file in aFiles that cannot be added fails
// the whole build. The version is set only after every file was added.
bool BuildReleasePackage(const QStringList& aFiles, const QString& aListFile,
                         const QString& aVersion, TXmlTransfer& aPackage, QString* aError) {
  auto fail = [&](const QString& aText) {
    if (aError) *aError = aText;
    return false;
  };
  if (aVersion.trimmed().isEmpty())
    return fail(QStringLiteral("Program has version info missing!"));
  QStringList files = aFiles;
  if (!aListFile.isEmpty()) {
    QFile list(aListFile);
    if (!list.open(QIODevice::ReadOnly))
      return fail(QStringLiteral("File %1 does not exists!").arg(aListFile));
    for (const QByteArray& line : list.readAll().split('\n')) {
      const QString name = QString::fromUtf8(line).trimmed();
      if (!name.isEmpty() && QFileInfo(name).isFile()) files << name;
    }
  }
  if (files.isEmpty()) return fail(QStringLiteral("Program name is missing!"));
  for (const QString& file : files)
    if (!aPackage.AddFile(file)) return fail(QStringLiteral("File %1 does not exists!").arg(file));
  aPackage.SetVersion(aVersion.trimmed());
  return true;
}

// --- installation ---

TUpdateOutcome InstallPackage(const TXmlTransfer& aPackage, const TUpdateOptions& aOptions) {
  const QString folder =
      WithDelimiter(aOptions.InstallFolder.isEmpty() ? ProgramFolder() : aOptions.InstallFolder);
  // Tests can supply Rename and UserOwns; otherwise std::rename and the effective-user ownership
  // check are used.
  const auto rename = aOptions.Rename ? aOptions.Rename : DefaultRename;
  const auto owns = aOptions.UserOwns ? aOptions.UserOwns : DefaultUserOwns;
  const QString version = aPackage.Version();

  // Per-file rollback state: Fresh is the temporary path of the new file and Old is where the
  // original was moved. Moved and Placed record which renames have happened, so cleanUp undoes
  // only those.
  struct TStep {
    QString Name, Target, Fresh, Old;
    bool Moved = false, Placed = false;
  };
  std::vector<TStep> steps;
  for (const QString& name : aPackage.ListFiles()) {
    // An empty name from NetworkFileName refuses the whole package before anything is written.
    const QString file = NetworkFileName(aPackage.SourceName(name));
    if (file.isEmpty())
      return Outcome(TUpdateOutcome::Refused, version,
                     QStringLiteral("Balíček aktualizace obsahuje neplatný název souboru."));
    steps.push_back({name, folder + file, {}, {}});
  }
  if (steps.empty())
    return Outcome(TUpdateOutcome::Refused, version,
                   QStringLiteral("Balíček aktualizace neobsahuje žádné soubory."));

  // The folder and every existing target must all be owned; a single foreign file turns the result
  // into Available and nothing is written.
  bool owned = owns(folder);
  for (const TStep& step : steps)
    if (QFileInfo::exists(step.Target) && !owns(step.Target)) owned = false;
  if (!owned)
    return Outcome(TUpdateOutcome::Available, version,
                   QStringLiteral("Je k dispozici nová verze programu Kaleno %1. Program je "
                                  "nainstalován pro celý počítač, aktualizaci proveďte "
                                  "správcem balíčků.")
                       .arg(version));

  // Rolls back in three passes. Placed new files are taken off their targets, renamed back to
  // Fresh where an original was moved aside and removed otherwise. Originals are then renamed back
  // in reverse order. Finally every Fresh file is deleted. Moved stays set when restoring an
  // original fails.
  auto cleanUp = [&] {
    for (TStep& step : steps) {
      if (step.Placed && !step.Old.isEmpty()) {
        // The new file goes back to its temporary name, the old one returns.
        rename(step.Target, step.Fresh);
        step.Placed = false;
      } else if (step.Placed) {
        QFile::remove(step.Target);
        step.Placed = false;
      }
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
      if (it->Moved && rename(it->Old, it->Target)) it->Moved = false;
    for (const TStep& step : steps)
      if (!step.Fresh.isEmpty()) QFile::remove(step.Fresh);
  };

  // 1. Every file whole beside its target.
  for (TStep& step : steps) {
    // Example: the target "/opt/k/kaleno" gets "/opt/k/kaleno.<unique>.~webtmp", in the same
    // folder so the later rename stays within one file system.
    step.Fresh = step.Target + u'.' + UniqueName() + QLatin1String(kTempExt);
    if (!aPackage.GetFile(step.Name, step.Fresh)) {
      cleanUp();
      return Outcome(TUpdateOutcome::Refused, version,
                     QStringLiteral("Soubor %1 z balíčku aktualizace je poškozený.")
                         .arg(QFileInfo(step.Target).fileName()));
    }
    // Copies the original's permissions, such as the executable bit, onto the new file before it
    // takes the original's place.
    if (QFileInfo::exists(step.Target))
      QFile::setPermissions(step.Fresh, QFileInfo(step.Target).permissions());
  }
  // 2. The swap; any failure puts every file back.
  for (TStep& step : steps) {
    if (QFileInfo::exists(step.Target)) {
      step.Old = step.Target + u'.' + UniqueName() + QLatin1String(kTempExt);
      // Old is cleared on failure so cleanUp does not try to move a file back from a name that was
      // never created.
      if (!rename(step.Target, step.Old)) {
        step.Old.clear();
        cleanUp();
        return Outcome(TUpdateOutcome::Failed, version,
                       QStringLiteral("Aktualizace se nepodařila, program zůstává v původní "
                                      "verzi."));
      }
      step.Moved = true;
    }
    // If this rename fails after the original was moved aside, cleanUp renames the original back,
    // because Moved is already set.
    if (!rename(step.Fresh, step.Target)) {
      cleanUp();
      return Outcome(TUpdateOutcome::Failed, version,
                     QStringLiteral("Aktualizace se nepodařila, program zůstává v původní verzi."));
    }
    step.Placed = true;
  }
  TUpdateOutcome outcome =
      Outcome(TUpdateOutcome::Installed, version,
              QStringLiteral("Program byl aktualizován na novou verzi a bude restartován."));
  // Files lists every replaced target for the caller.
  for (const TStep& step : steps) outcome.Files << step.Target;
  return outcome;
}

TUpdateOutcome DownloadNewVersion(const TUpdateOptions& aOptions) {
  std::atomic<bool>& downloading = UpdateDownloadingFlag();
  // Nothing is asked of a service nobody named.
  if (aOptions.Base.trimmed().isEmpty())
    return Outcome(TUpdateOutcome::Unreachable, {},
                   QStringLiteral("Adresa internetových služeb není zadána, aktualizace "
                                  "programu se nevyhledávají."));
  const THttpClient client(aOptions.Http);
  // download=0 only asks. Only a 200 answer counts as an answer from the service; if GetOk rejects
  // it or its body is not "ok" in any case, the default outcome NoUpdate is returned without
  // touching the flag.
  const THttpResult asked = client.Get(UpdateUrl(aOptions, 0));
  if (asked.TlsRefused)
    return Outcome(TUpdateOutcome::Unreachable, {},
                   QStringLiteral("Služba aktualizací se neprokázala platným certifikátem: ") +
                       TlsFaultText(asked.Tls));
  // Only an answer of the service counts as "nothing newer".
  if (asked.Status != 200)
    return Outcome(TUpdateOutcome::Unreachable, {},
                   QStringLiteral("Služba aktualizací není dostupná."));
  if (!asked.GetOk() || QString::fromUtf8(asked.Body).compare(u"ok", Qt::CaseInsensitive) != 0)
    return {};
  // From here every return passes through end, which clears the flag unless the outcome is
  // Installed and logs every outcome except NoUpdate.
  downloading = true;
  auto end = [&](TUpdateOutcome aOutcome) {
    if (aOutcome.Kind != TUpdateOutcome::Installed) downloading = false;
    if (aOutcome.Kind != TUpdateOutcome::NoUpdate)
      DebugLogFmt(u"WebUpdateThread", QStringLiteral("%1 %2"), aOutcome.Version, aOutcome.Message);
    return aOutcome;
  };
  try {
    // Package and signature are both fetched in full before any check; if either fetch fails the
    // result is NoUpdate, with no log entry.
    const THttpResult package = client.Get(UpdateUrl(aOptions, 1));
    const THttpResult signature = client.Get(UpdateUrl(aOptions, 2));
    if (!package.GetOk() || !signature.GetOk()) return end({});
    const QString key =
        aOptions.PublicKey.trimmed().isEmpty() ? DefaultReleasePublicKey() : aOptions.PublicKey;
    // The signature covers the compressed package bytes exactly as received, so it is checked
    // before anything is decompressed.
    if (!VerifyReleaseSignature(package.Body, signature.Body, key))
      return end(Outcome(TUpdateOutcome::Refused, {},
                         QStringLiteral("Aktualizace nemá platný podpis, nebyla nainstalována.")));
    TXmlTransfer transfer;
    if (!transfer.DeCompress(package.Body))
      return end(Outcome(TUpdateOutcome::Refused, {},
                         QStringLiteral("Balíček aktualizace je poškozený.")));
    // A signed but older release must not take the program back.
    const QString running = aOptions.Version.isEmpty() ? ProgramVersion() : aOptions.Version;
    // A comparison of zero or less, meaning equal or older, refuses; only a strictly newer version
    // reaches InstallPackage.
    if (CompareVersionTexts(transfer.Version(), running) <= 0)
      return end(Outcome(TUpdateOutcome::Refused, transfer.Version(),
                         QStringLiteral("Nabízená aktualizace není novější než tato verze.")));
    return end(InstallPackage(transfer, aOptions));
  } catch (...) {
    DebugLogCurrentException(u"WebUpdateThread.Execute");
    return end(Outcome(TUpdateOutcome::Failed, {}, QStringLiteral("Aktualizace se nepodařila.")));
  }
}

// Requires a program name and the token from the environment. The token is sent only as a Bearer
// header added to a copy of aHttp. Success needs an OK result and the body "ok" after trimming;
// otherwise the message gives the status and either the client's error or the first 200 bytes of
// the body.
bool PublishRelease(const QString& aBase, const QString& aProgram, const QString& aVersion,
                    const QByteArray& aPackage, const QByteArray& aSignature,
                    const THttpOptions& aHttp, QString* aMessage) {
  auto say = [&](const QString& aText, bool aOk) {
    if (aMessage) *aMessage = aText;
    return aOk;
  };
  if (aProgram.trimmed().isEmpty()) return say(QStringLiteral("Program name is missing!"), false);
  const QString token = qEnvironmentVariable("KALENO_RELEASE_TOKEN").trimmed();
  if (token.isEmpty())
    return say(QStringLiteral("KALENO_RELEASE_TOKEN is not set: no credential to upload with."),
               false);
  THttpOptions http = aHttp;
  http.ExtraHeaders << "Authorization: Bearer " + token.toUtf8();
  const THttpClient client(http);
  const THttpResult result = client.PostForm(
      aBase + QStringLiteral("update/index.php?store=%1&version=%2")
                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(aProgram)),
                       QString::fromLatin1(QUrl::toPercentEncoding(aVersion.trimmed()))),
      {{QStringLiteral("data"), aPackage}, {QStringLiteral("signature"), aSignature}});
  if (result.Ok() &&
      QString::fromUtf8(result.Body).trimmed().compare(u"ok", Qt::CaseInsensitive) == 0)
    return say(QStringLiteral("Version updated!"), true);
  return say(
      QStringLiteral("Upload refused: status %1 %2")
          .arg(result.Status)
          .arg(result.Error.isEmpty() ? QString::fromUtf8(result.Body.left(200)) : result.Error),
      false);
}

// Example: "/opt/k/kaleno.0123456789ABCDEF0123456789ABCDEF.~webtmp" gives "/opt/k/kaleno". The
// part after the last dot must be exactly 32 digits or uppercase A–F, and the remaining path must
// end in a file name; otherwise the path comes back unchanged.
QString InstalledProgramPath(const QString& aRunningPath) {
  if (!aRunningPath.endsWith(QLatin1String(kTempExt))) return aRunningPath;
  const QString stem = aRunningPath.chopped(qsizetype(qstrlen(kTempExt)));
  const qsizetype dot = stem.lastIndexOf(u'.');
  const QString unique = dot > 0 ? stem.mid(dot + 1) : QString();
  if (unique.size() != 32) return aRunningPath;
  for (QChar c : unique)
    if (!c.isDigit() && (c < u'A' || c > u'F')) return aRunningPath;
  const QString installed = stem.left(dot);
  return QFileInfo(installed).fileName().isEmpty() ? aRunningPath : installed;
}

// Walks subfolders too and matches every file with the suffix, including the Fresh and Old files
// of an installation still in progress.
void DeleteUpdateLeftovers(const QString& aFolder) {
  if (aFolder.isEmpty()) return;
  QDirIterator it(aFolder, {QStringLiteral("*") + QLatin1String(kTempExt)}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) QFile::remove(it.next());
}

// --- the thread ---

TWebUpdateThread::TWebUpdateThread(TUpdateOptions aOptions,
                                   std::function<void(const TUpdateOutcome&)> aDone)
    : fOptions(std::move(aOptions)), fDone(std::move(aDone)) {
  // Wraps the caller's cancel callback so that HTTP requests also stop once Stop sets fStopping.
  // The lambda captures this, so the object must outlive fThread, which the destructor ensures by
  // calling Stop, which joins.
  auto cancelled = fOptions.Http.Cancelled;
  fOptions.Http.Cancelled = [this, cancelled] {
    return fStopping.load() || (cancelled && cancelled());
  };
  // The thread starts last, after fOptions and fDone are set, because Run reads them right away.
  fThread = std::thread([this] { Run(); });
}

TWebUpdateThread::~TWebUpdateThread() {
  Stop();
}

void TWebUpdateThread::CheckNow() {
  std::lock_guard lock(fLock);
  fNow = true;
  fWake.notify_all();
}

// fStopping is atomic so the cancel callback and Run can read it without the lock, and join waits
// until a running request has noticed it. A second call skips join because the thread is no longer
// joinable.
void TWebUpdateThread::Stop() {
  {
    std::lock_guard lock(fLock);
    fStop = true;
    fStopping = true;
    fWake.notify_all();
  }
  if (fThread.joinable()) fThread.join();
}

// The first wait is 500 ms, and later ones are 72000 × 64 = 4,608,000 ms, about 76.8 minutes. The
// predicate also catches a CheckNow or Stop that arrived before the wait began.
void TWebUpdateThread::Run() {
  std::chrono::milliseconds wait(500);
  for (;;) {
    {
      std::unique_lock lock(fLock);
      fWake.wait_for(lock, wait, [this] { return fStop || fNow; });
      if (fStop) return;
      fNow = false;
    }
    const TUpdateOutcome outcome = DownloadNewVersion(fOptions);
    // No outcome is reported once stopping has begun, so fDone is not called during teardown.
    // After an installation the thread ends, since the program is to restart.
    if (fDone && !fStopping) fDone(outcome);
    if (outcome.Kind == TUpdateOutcome::Installed) return;
    wait = std::chrono::milliseconds(72000LL * 64);
  }
}
