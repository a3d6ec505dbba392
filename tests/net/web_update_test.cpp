// The update check against the release service: only a signed, newer package
// is installed, and an installation either completes or leaves every file as
// it was.
#include "net/web_update.h"

#include "cloud_test_support.h"

#include "web/web_services.h"

#include "base/compressed_text.h"

#include <QDirIterator>

namespace {

class WebUpdate : public TCloudServiceFixture {
protected:
  void SetUp() override {
    TCloudServiceFixture::SetUp();
    // The services get a release credential, and the upload test sets this same literal in
    // KALENO_RELEASE_TOKEN to publish successfully, so the two must change together.
    fServices = std::make_unique<TWebServices>(fRoot, QStringLiteral("tajne-heslo-vydani"));
    fServices->Install(*fServer);
    fKeys = fRoot + "keys/";
    QDir().mkpath(fKeys);
    // Two keys are made: release.key signs the good packages, and other.key gives a well-formed
    // signature from the wrong key. Only the public half of release.key reaches the client,
    // through Options.
    ASSERT_TRUE(RunOpenssl({"genpkey", "-algorithm", "ed25519", "-out", "release.key"}, fKeys));
    ASSERT_TRUE(RunOpenssl({"genpkey", "-algorithm", "ed25519", "-out", "other.key"}, fKeys));
    // The public key is written as text, and Options reads it as Latin-1 into PublicKey.
    ASSERT_TRUE(
        RunOpenssl({"pkey", "-in", "release.key", "-pubout", "-out", "release.pub"}, fKeys));
    fInstall = fRoot + "install/";
    QDir().mkpath(fInstall);
    // The old installation has exactly these two files and no fonts.conf. ExpectUntouched checks
    // for exactly this state.
    Put(fInstall + "kaleno", "old program");
    Put(fInstall + "manual.xml", "old manual");
    // A successful install sets this flag, and it is reached through a function returning a
    // reference, so it is reset here and in TearDown. A value left true would fail ExpectUntouched
    // in the next test.
    UpdateDownloadingFlag() = false;
  }
  void TearDown() override {
    UpdateDownloadingFlag() = false;
    TCloudServiceFixture::TearDown();
  }
  // A fatal ASSERT inside this helper only returns from the helper, and the calling test goes on.
  // That is how gtest treats assertions in void helpers.
  static void Put(const QString& aFile, const QByteArray& aBytes) {
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
  }
  static QByteArray Read(const QString& aFile) {
    QFile file(aFile);
    // An unreadable file yields "<missing>", so a failed comparison prints a visible value instead
    // of matching empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // A package of the new program, the new manual and a file the old version lacks.
  QByteArray Package(const QString& aVersion) {
    const QString source = fRoot + "build-" + aVersion + "/";
    QDir().mkpath(source);
    // The program content carries the version, so the installed file shows which package landed.
    Put(source + "kaleno", "new program " + aVersion.toUtf8());
    Put(source + "manual.xml", "new manual");
    Put(source + "fonts.conf", "new file");
    TXmlTransfer package;
    QString error;
    // This is EXPECT rather than ASSERT because the helper returns a value. A failed build still
    // returns whatever Compress gives, and the test goes on.
    EXPECT_TRUE(
        BuildReleasePackage({source + "kaleno", source + "manual.xml", source + "fonts.conf"}, {},
                            aVersion, package, &error))
        << error.toStdString();
    return package.Compress();
  }
  void Serve(const QByteArray& aPackage, const QByteArray& aSignature,
             const QString& aVersion = QStringLiteral("2.0.0.0")) {
    // The release is stored under the fixture root with the given signature, and the tests rely on
    // the services from SetUp answering from this store.
    TUpdateStore store(fRoot + "update", {});
    ASSERT_TRUE(store.StoreRelease("Kaleno", aVersion, aSignature, aPackage));
  }
  TUpdateOptions Options() const {
    TUpdateOptions options;
    options.Base = Base().chopped(QStringLiteral("cloud/").size());
    options.Version = QStringLiteral("Release.1.0.0.0");
    QFile key(fKeys + "release.pub");
    EXPECT_TRUE(key.open(QIODevice::ReadOnly));
    options.PublicKey = QString::fromLatin1(key.readAll());
    options.InstallFolder = fInstall;
    // The client trusts the test CA. With no retries, an unreachable server fails at once.
    options.Http.CaFile = TestCertificates().Ca;
    options.Http.Retries = 0;
    return options;
  }
  QString Key(const char* aName) const { return fKeys + QString::fromLatin1(aName); }
  QStringList Leftovers() const {
    QStringList found;
    // Only files ending in ".~webtmp" directly in the install folder are counted. A refused or
    // failed update must leave none.
    QDirIterator it(fInstall, {"*.~webtmp"}, QDir::Files);
    while (it.hasNext()) found << it.next();
    return found;
  }
  void ExpectUntouched() const {
    EXPECT_EQ(Read(fInstall + "kaleno"), "old program");
    EXPECT_EQ(Read(fInstall + "manual.xml"), "old manual");
    EXPECT_FALSE(QFileInfo::exists(fInstall + "fonts.conf"));
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    // No refused or failed update may ask for the restart.
    EXPECT_FALSE(UpdateDownloadingFlag().load());
  }

  std::unique_ptr<TWebServices> fServices;
  QString fKeys, fInstall;
};

TEST_F(WebUpdate, SignedNewerReleaseIsInstalledWhole) {
  const QByteArray package = Package("2.0.0.0");
  Serve(package, SignRelease(package, Key("release.key")));
  // The old program gets an owner execute bit, so the later check shows the new file keeps it.
  QFile::setPermissions(fInstall + "kaleno",
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const TUpdateOutcome outcome = DownloadNewVersion(Options());
  ASSERT_EQ(outcome.Kind, TUpdateOutcome::Installed) << outcome.Message.toStdString();
  EXPECT_EQ(outcome.Version, "2.0.0.0");
  EXPECT_EQ(Read(fInstall + "kaleno"), "new program 2.0.0.0");
  EXPECT_EQ(Read(fInstall + "manual.xml"), "new manual");
  EXPECT_EQ(Read(fInstall + "fonts.conf"), "new file");
  EXPECT_TRUE(QFileInfo(fInstall + "kaleno").permissions() & QFile::ExeOwner);
  EXPECT_TRUE(UpdateDownloadingFlag().load()); // the program restarts next

  // The running copy is now as new as the release: nothing more to do.
  UpdateDownloadingFlag() = false;
  // With the running version equal to the served release, the check reports NoUpdate and installs
  // nothing.
  TUpdateOptions again = Options();
  again.Version = QStringLiteral("2.0.0.0");
  EXPECT_EQ(DownloadNewVersion(again).Kind, TUpdateOutcome::NoUpdate);
  // This deletes the ".~webtmp" copies the swap left behind.
  DeleteUpdateLeftovers(fInstall);
  EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(WebUpdate, BadReleasesAreRefusedAndChangeNothing) {
  const QByteArray good = Package("2.0.0.0");
  const QByteArray older = Package("0.9.0.0");
  QByteArray tampered = good;
  // The middle byte is set to 'B' if it was 'A' and to 'A' otherwise, so it always changes. The
  // signature of the untouched package then no longer matches.
  tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
  const struct {
    const char* What;
    QByteArray Package, Signature;
  } cases[] = {
      {"unsigned", good, ""},
      {"tampered after signing", tampered, SignRelease(good, Key("release.key"))},
      {"signed by another key", good, SignRelease(good, Key("other.key"))},
      {"signature of garbage", good, "bm90IGEgc2lnbmF0dXJl"},
      // A signed old release offered as new must not take the program back.
      {"older signed release", older, SignRelease(older, Key("release.key"))},
      {"signed but not a package",
       "bm90IGEgcGFja2FnZQ==", SignRelease("bm90IGEgcGFja2FnZQ==", Key("release.key"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case serves its own package and signature. Nothing is installed, so every case starts
    // from the old files.
    Serve(c.Package, c.Signature);
    const TUpdateOutcome outcome = DownloadNewVersion(Options());
    EXPECT_EQ(outcome.Kind, TUpdateOutcome::Refused) << outcome.Message.toStdString();
    // A refusal must keep the old contents, add no fonts.conf, leave no temporary file and not
    // raise the restart flag.
    ExpectUntouched();
  }
}

TEST_F(WebUpdate, FailedRenamePutsEveryFileBack) {
  const QByteArray package = Package("2.0.0.0");
  Serve(package, SignRelease(package, Key("release.key")));
  // Each position of the swap fails once: moving the old manual aside, placing
  // the new manual, placing the file the old version lacked.
  for (int failAt : {3, 4, 5}) {
    SCOPED_TRACE(failAt);
    TUpdateOptions options = Options();
    // The counter is new for each position. The renames before failAt succeed, so each case fails
    // partway through the swap, and every earlier step must be undone.
    int renames = 0;
    options.Rename = [&](const QString& aFrom, const QString& aTo) {
      // Returning false stands for a failed rename. All later renames, including those that put
      // files back, go to QFile::rename.
      if (++renames == failAt) return false;
      return QFile::rename(aFrom, aTo);
    };
    const TUpdateOutcome outcome = DownloadNewVersion(options);
    // The result is Failed, not Refused, because the package itself was valid and signed.
    EXPECT_EQ(outcome.Kind, TUpdateOutcome::Failed);
    ExpectUntouched();
  }
}

TEST_F(WebUpdate, PackagedInstallationIsOnlyTold) {
  const QByteArray package = Package("2.0.0.0");
  Serve(package, SignRelease(package, Key("release.key")));
  TUpdateOptions options = Options();
  // UserOwns answers false for every path, standing for an installation the user may not write.
  // The release is then only reported as Available with its version, and no file changes.
  options.UserOwns = [](const QString&) { return false; };
  const TUpdateOutcome outcome = DownloadNewVersion(options);
  EXPECT_EQ(outcome.Kind, TUpdateOutcome::Available);
  EXPECT_TRUE(outcome.Message.contains("2.0.0.0"));
  ExpectUntouched();
}

TEST_F(WebUpdate, ReleaseUploadNeedsTheCredential) {
  const QByteArray package = Package("2.0.0.0");
  const QByteArray signature = SignRelease(package, Key("release.key"));
  THttpOptions http;
  http.CaFile = TestCertificates().Ca;
  const QString base = Options().Base;
  QString message;
  // Both an empty token and a wrong one must be rejected. The NoUpdate that follows shows that
  // neither upload stored a release.
  for (const char* token : {"", "spatne-heslo"}) {
    qputenv("KALENO_RELEASE_TOKEN", token);
    EXPECT_FALSE(PublishRelease(base, "Kaleno", "2.0.0.0", package, signature, http, &message));
  }
  EXPECT_EQ(DownloadNewVersion(Options()).Kind, TUpdateOutcome::NoUpdate);

  // This token equals the credential given to the services in SetUp, so the upload succeeds.
  qputenv("KALENO_RELEASE_TOKEN", "tajne-heslo-vydani");
  EXPECT_TRUE(PublishRelease(base, "Kaleno", "2.0.0.0", package, signature, http, &message))
      << message.toStdString();
  // The variable is removed so later tests do not inherit it.
  qunsetenv("KALENO_RELEASE_TOKEN");
  // The release published through the upload is the one the client then downloads and installs.
  EXPECT_EQ(DownloadNewVersion(Options()).Kind, TUpdateOutcome::Installed);
}

TEST_F(WebUpdate, NoServiceNamedOrNoneAnsweringIsNeverNothingNewer) {
  // Nothing newer only when the service said so.
  EXPECT_EQ(DownloadNewVersion(Options()).Kind, TUpdateOutcome::NoUpdate);
  TUpdateOptions none = Options();
  // An empty Base gives Unreachable with its own message, never NoUpdate.
  none.Base.clear();
  const TUpdateOutcome unnamed = DownloadNewVersion(none);
  EXPECT_EQ(unnamed.Kind, TUpdateOutcome::Unreachable);
  EXPECT_TRUE(unnamed.Message.contains(u"není zadána")) << unnamed.Message.toStdString();
  TUpdateOptions gone = Options();
  // With the server stopped and no retries, the outcome is Unreachable with the fixed message, and
  // the old program stays.
  fServer->Stop();
  gone.Http.Retries = 0;
  const TUpdateOutcome silent = DownloadNewVersion(gone);
  EXPECT_EQ(silent.Kind, TUpdateOutcome::Unreachable);
  EXPECT_EQ(silent.Message, "Služba aktualizací není dostupná.");
  EXPECT_EQ(Read(fInstall + "kaleno"), "old program");
}

TEST_F(WebUpdate, TheRestartStartsTheNewVersionWhichClearsTheLeftovers) {
  const QByteArray package = Package("2.0.0.0");
  Serve(package, SignRelease(package, Key("release.key")));
  ASSERT_EQ(DownloadNewVersion(Options()).Kind, TUpdateOutcome::Installed);
  // What the system reports as the running program after the swap: the old
  // file under its new name. The restart starts the installed file instead.
  QStringList aside = Leftovers();
  // Only the leftover whose name starts with "kaleno." is kept, which is the old program moved
  // aside. Exactly one is expected.
  aside.removeIf([](const QString& f) { return !QFileInfo(f).fileName().startsWith(u"kaleno."); });
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(Read(aside.first()), "old program");
  // For the moved-aside copy, InstalledProgramPath gives "kaleno" in the same folder, which now
  // holds the new program.
  EXPECT_EQ(QFileInfo(InstalledProgramPath(aside.first())).fileName(), "kaleno");
  EXPECT_EQ(Read(InstalledProgramPath(aside.first())), "new program 2.0.0.0");
  // Each of these paths comes back as given, including one shaped like a moved-aside name under
  // /x.
  for (const QString& path : {QStringLiteral("/opt/kaleno/kaleno"), QStringLiteral("/x/a.~webtmp"),
                              QStringLiteral("/x/kaleno.123.~webtmp")})
    EXPECT_EQ(InstalledProgramPath(path), path);
  DeleteUpdateLeftovers(fInstall);
  EXPECT_TRUE(Leftovers().isEmpty());
}

TEST(TransferPackage, ListsFirstOfEqualNamesAndRefusesPathsOut) {
  QTemporaryDir dir;
  const QString f = dir.path() + u'/';
  for (const char* name : {"a.txt", "b.txt"}) {
    QFile file(f + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(name) + " bytes");
  }
  TXmlTransfer package;
  // Names compare without case. "X" after "x" is ignored, and the package lists only "x" with the
  // bytes of a.txt.
  ASSERT_TRUE(package.AddFile("x", f + "a.txt"));
  ASSERT_TRUE(package.AddFile("X", f + "b.txt")); // same name without case: ignored
  // A source file that does not exist makes AddFile return false.
  EXPECT_FALSE(package.AddFile("y", f + "missing.txt"));
  package.SetVersion("3.0");
  TXmlTransfer read;
  // A round trip through Compress and DeCompress keeps the version and the file list.
  ASSERT_TRUE(read.DeCompress(package.Compress()));
  EXPECT_EQ(read.Version(), "3.0");
  EXPECT_EQ(read.ListFiles(), QStringList{"x"});
  ASSERT_TRUE(read.GetFile("x", f + "out.txt"));
  QFile out(f + "out.txt");
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "a.txt bytes");

  // Names in a package are reduced to their last component; "." and ".." refused.
  const QString content = CompressStringToText("abc");
  // This builds a package by hand with any srcFileName, without going through AddFile, to feed
  // InstallPackage names it would not produce.
  auto handMade = [&](const char* aSource) {
    return CompressStringToText("<Files version=\"3.0\"><File fileName=\"x\" srcFileName=\"" +
                                QByteArray(aSource) + "\" size=\"3\">" + content.toLatin1() +
                                "</File></Files>")
        .toLatin1();
  };
  // Only InstallFolder is set, because InstallPackage is called directly, with no download or
  // signature check.
  TUpdateOptions options;
  options.InstallFolder = f + "install/inner";
  QDir().mkpath(options.InstallFolder);
  TXmlTransfer outward;
  // "../../escaped.txt" is reduced to "escaped.txt" and installed inside the install folder.
  // Nothing is written two levels up.
  ASSERT_TRUE(outward.DeCompress(handMade("../../escaped.txt")));
  EXPECT_EQ(InstallPackage(outward, options).Kind, TUpdateOutcome::Installed);
  EXPECT_TRUE(QFileInfo::exists(f + "install/inner/escaped.txt"));
  EXPECT_FALSE(QFileInfo::exists(f + "escaped.txt"));
  TXmlTransfer dots;
  ASSERT_TRUE(dots.DeCompress(handMade("..")));
  // ".." has no usable last component, so the whole package is refused.
  EXPECT_EQ(InstallPackage(dots, options).Kind, TUpdateOutcome::Refused);
}

} // namespace
