// Two data folders synchronised through the storage service, and the faults a
// pass must survive without losing or resurrecting files.
#include "net/cloud_sync.h"

#include "cloud_test_support.h"

#include <QDateTime>
#include <QDirIterator>
#include <QRandomGenerator>

namespace {

// This fixture runs TCloudSync for sides A, B and C, each in its own folder under one temporary
// directory, against the test service. Each side keeps its record of known files in its own
// folder.
class CloudSync : public TCloudServiceFixture {
protected:
  void SetUp() override {
    TCloudServiceFixture::SetUp();
    ASSERT_TRUE(fData.isValid());
  }
  // Data paths are inside the temporary directory, so no test touches a real data folder.
  QString Data(const QString& aSide) const { return fData.path() + u'/' + aSide; }
  // With no retries and no pause between requests, failing passes end quickly. Each side gets its
  // own office name, which later appears in the names of conflict copies.
  TCloudSync::TOptions Options(const QString& aSide) const {
    QDir().mkpath(Data(aSide));
    TCloudSync::TOptions options;
    options.Base = Base();
    options.Code = QString::fromLatin1(kCode);
    options.Folders = TCloudFolders::InDataFolder(Data(aSide));
    options.KnownFilesFolder = Data(aSide);
    options.Office = QStringLiteral("kancelář ") + aSide;
    options.Http.CaFile = TestCertificates().Ca;
    options.Http.IdleTimeoutS = 5;
    options.Http.Retries = 0;
    options.RequestPauseMs = 0;
    return options;
  }
  // aIdleS shortens the HTTP idle timeout for the stall tests. aOpen tells the pass which local
  // files count as open, and aMessages receives its progress texts.
  std::unique_ptr<TCloudSync> Sync(const QString& aSide, int aIdleS = 5,
                                   std::function<bool(const QString&)> aOpen = {},
                                   std::function<void(const QString&)> aMessages = {}) const {
    TCloudSync::TOptions options = Options(aSide);
    options.Http.IdleTimeoutS = aIdleS;
    options.IsFileOpen = std::move(aOpen);
    options.Progress = std::move(aMessages);
    return std::make_unique<TCloudSync>(options);
  }
  // Stores aBytes in the area as another installation would, under the name
  // aHash gives (the file's own by default), as FILENAME aName dated aDate.
  QString Store(const QString& aName, const QByteArray& aBytes, const QDateTime& aDate,
                const QString& aHash = {}) const {
    TCloudFile file;
    file.FileName = aName;
    // An explicit aHash lets a test store a text under a name that does not match its content.
    file.Hash = aHash.isEmpty() ? CloudFileHash(aBytes, aName) : aHash;
    file.Size = aBytes.size();
    file.Modified = aDate;
    // Area names have the form <hash>.<size>.cloudFile.
    const QString name = QStringLiteral("%1.%2.cloudFile").arg(file.Hash).arg(file.Size);
    Put(AreaFile(name), CloudFileText(file, aBytes));
    return name;
  }
  // Lists the copies set aside next to aFile, which are named aFile~ followed by any suffix,
  // sorted by name.
  static QStringList Aside(const QString& aFile) {
    const QFileInfo info(aFile);
    return QDir(info.absolutePath()).entryList({info.fileName() + "~*"}, QDir::Files, QDir::Name);
  }
  // Writes a file of aSide with its modification time aAgeS seconds ago.
  static QByteArray Put(const QString& aFile, const QByteArray& aBytes, int aAgeS = 600) {
    QDir().mkpath(QFileInfo(aFile).absolutePath());
    QFile file(aFile);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
    file.flush(); // a later flush would set the time again
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-aAgeS),
                     QFileDevice::FileModificationTime);
    return aBytes;
  }
  static QByteArray Read(const QString& aFile) {
    QFile file(aFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Files of one repeated byte make their content easy to tell apart in the checks.
  static QByteArray Bytes(char aFill, int aSize) { return QByteArray(aSize, aFill); }
  // Counts the texts in the area of kCode straight from the service's folder, without asking the
  // service.
  qsizetype AreaCount() const {
    return QDir(fRoot + "data/" + kCode + "/file").entryList(QDir::Files).size();
  }

  QTemporaryDir fData;
};

TEST_F(CloudSync, PassTellsWhatItIsDoing) {
  Put(Data("A/Images/ruze.png"), Bytes('p', 3000));
  QStringList sent, received;
  // A sends and B receives, in separate passes, so each side's progress messages can be compared
  // on their own.
  Sync("A", 5, {}, [&](const QString& aText) { sent << aText; })->RunPass();
  Sync("B", 5, {}, [&](const QString& aText) { received << aText; })->RunPass();
  const QString name = CloudFileHash(Bytes('p', 3000), "ruze.png") + ".3000.cloudFile";
  // The code appears only masked, and the size is printed with a space between thousands.
  EXPECT_EQ(sent, (QStringList{"Načteno 1 souborů", "Synchronizace: abcd...",
                               "Příprava souboru: ruze.png (3 000 B)",
                               "Nahrávání souboru: ruze.png (3 000 B)",
                               "Synchronizace dokončena: 0 úprav 0 změn, 1 lokálně, 1 nahráno"}));
  // Only B's third and fourth messages and its last one are checked.
  ASSERT_GE(received.size(), 4);
  EXPECT_EQ(received[2], "Synchronizace změny 1 / 1");
  EXPECT_EQ(received[3], "Stahování souboru 1 / 1: " + name + " (3 000 B)");
  EXPECT_TRUE(received.last().startsWith("Synchronizace dokončena: "));
}

TEST_F(CloudSync, TwoFoldersShareFilesAndADeletion) {
  const QByteArray picture = Put(Data("A/Images/kvety/ruze.png"), Bytes('p', 3000));
  const QByteArray notice = Put(Data("A/Vzory/novak.kaleno"), Bytes('n', 2000));
  const QByteArray design = Put(Data("A/Template/sablona.kaleno"), Bytes('t', 1000));
  const QByteArray catalogue = Put(Data("A/Katalogy/vzory.katalog"), Bytes('k', 1200));
  Put(Data("A/Images/tiny.png"), Bytes('x', 32)); // too small to travel
  auto a = Sync("A");
  auto b = Sync("B");

  // tiny.png is left out, so four files travel and the area holds four texts.
  TCloudSyncReport sent = a->RunPass();
  EXPECT_TRUE(sent.ListingOk);
  EXPECT_EQ(sent.Sent.size(), 4);
  EXPECT_EQ(AreaCount(), 4);

  const TCloudSyncReport got = b->RunPass();
  EXPECT_EQ(got.Received.size(), 4);
  EXPECT_TRUE(got.Sent.isEmpty());
  // The subfolder kvety is not kept on the other side: the picture lands directly in B/Images.
  EXPECT_EQ(Read(Data("B/Images/ruze.png")), picture);
  EXPECT_EQ(Read(Data("B/Vzory/novak.kaleno")), notice); // travelled as a sample, not a template
  EXPECT_EQ(Read(Data("B/Template/sablona.kaleno")), design);
  EXPECT_EQ(Read(Data("B/Katalogy/vzory.katalog")), catalogue);
  // The receiving side sets the file's modification time to the sender's, to the second.
  EXPECT_EQ(QFileInfo(Data("B/Images/ruze.png")).lastModified().toSecsSinceEpoch(),
            QFileInfo(Data("A/Images/kvety/ruze.png")).lastModified().toSecsSinceEpoch());
  ASSERT_TRUE(b->FindFile("ruze.png"));
  // FindFile reports B's record for the name, with status OK after the download.
  EXPECT_EQ(b->FindFile("ruze.png")->Status, "OK");

  // Nothing changed: nothing travels either way.
  sent = a->RunPass();
  EXPECT_TRUE(sent.Sent.isEmpty() && sent.Received.isEmpty());
  // The summary of a pass that found nothing to do.
  EXPECT_EQ(sent.Summary, "žádné změny");

  // A deletion on one side moves the file aside on the other.
  const QString received = QFileInfo(Data("B/Images/ruze.png")).canonicalFilePath();
  // DeleteFile moves A's file aside with a ~ suffix instead of removing it, and B's next pass then
  // moves its own copy aside too.
  ASSERT_TRUE(a->DeleteFile(Data("A/Images/kvety/ruze.png")));
  EXPECT_TRUE(QFileInfo::exists(Data("A/Images/kvety/ruze.png~")));
  const TCloudSyncReport removed = b->RunPass();
  // Deleted lists canonical paths, so the path was taken before the file was moved.
  EXPECT_EQ(removed.Deleted, QStringList{received});
  EXPECT_FALSE(QFileInfo::exists(Data("B/Images/ruze.png")));
  EXPECT_EQ(Read(Data("B/Images/ruze.png~")), picture);
  // The known files name no code and are the owner's only.
  const QString known = b->KnownFilesFile();
  EXPECT_FALSE(Read(known).contains(kCode));
  EXPECT_EQ(QFile::permissions(known) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(CloudSync, NothingIsSentWithoutAWholeListing) {
  Put(Data("B/Images/a.png"), Bytes('a', 500));
  const QByteArray listing = "/cloud/?dir=data/" + QByteArray(kCode);
  const struct {
    const char* Fault;
  } faults[] = {{"status 500"}, {"status 404"}, {"html"}, {"count"}, {"truncate"}, {"stall 2500"}};
  for (const auto& f : faults) {
    // The fault applies only to the listing request of this area.
    SetFaults(listing + ' ' + f.Fault + '\n');
    auto b = Sync("B", 1);
    const TCloudSyncReport report = b->RunPass();
    EXPECT_FALSE(report.ListingOk) << f.Fault;
    EXPECT_TRUE(report.Sent.isEmpty()) << f.Fault;
    // B's picture is never sent while the listing is incomplete.
    EXPECT_EQ(AreaCount(), 0) << f.Fault;
  }
  // An unknown area answers "FAILED": nothing is sent there either.
  SetFaults("");
  // Removing the area's folder makes the service answer FAILED for the listing.
  QDir(fRoot + "data/" + kCode).removeRecursively();
  EXPECT_FALSE(Sync("B")->RunPass().ListingOk);
}

TEST_F(CloudSync, ANewerLocalFileIsNeverReplaced) {
  // A's picture is older but larger; B's cropped copy of the same name is newer.
  Put(Data("A/Images/foto.jpg"), Bytes('o', 4000), 3600);
  const QByteArray cropped = Put(Data("B/Images/foto.jpg"), Bytes('c', 1500), 60);
  Sync("A")->RunPass();
  // A's copy was written 3600 s ago and B's 60 s ago. B's is newer, so B keeps it and sends it in
  // place of A's.
  const TCloudSyncReport b = Sync("B")->RunPass();
  EXPECT_TRUE(b.Received.isEmpty());
  EXPECT_EQ(Read(Data("B/Images/foto.jpg")), cropped);
  EXPECT_EQ(b.Sent.size(), 1); // the newer copy travels instead

  // The other way round the older local file is replaced and kept aside.
  const TCloudSyncReport a = Sync("A")->RunPass();
  EXPECT_EQ(a.Received.size(), 1) << a.Summary.toStdString() << a.Failed.join(',').toStdString()
                                  << a.KeptLocal.join(',').toStdString();
  // A's older copy is replaced, and its bytes stay in foto.jpg~.
  EXPECT_EQ(Read(Data("A/Images/foto.jpg")), cropped);
  EXPECT_EQ(Read(Data("A/Images/foto.jpg~")), Bytes('o', 4000));

  // A new installation takes the newest of the two versions and no other.
  const TCloudSyncReport c = Sync("C")->RunPass();
  // C receives only one version, and since it had no file of its own nothing is set aside.
  EXPECT_EQ(c.Received.size(), 1);
  EXPECT_EQ(Read(Data("C/Images/foto.jpg")), cropped);
  EXPECT_FALSE(QFileInfo::exists(Data("C/Images/foto.jpg~")));
}

TEST_F(CloudSync, DeletionsActOnlyOnFilesKnownAsSynchronised) {
  const QByteArray shared = Put(Data("A/Images/spolecny.png"), Bytes('s', 800));
  auto a = Sync("A");
  // Both sides record the picture as synchronised before B edits it.
  a->RunPass();
  auto b = Sync("B");
  b->RunPass();
  // B edits its copy after synchronising; C has the same picture but never synchronised it.
  Put(Data("B/Images/spolecny.png"), Bytes('e', 800), 10);
  Put(Data("C/Images/spolecny.png"), shared);
  ASSERT_TRUE(a->DeleteFile(Data("A/Images/spolecny.png")));
  const TCloudSyncReport c = Sync("C")->RunPass();
  // C's copy was never recorded as synchronised, so the deletion does not touch it.
  EXPECT_TRUE(c.Deleted.isEmpty());
  EXPECT_TRUE(c.Sent.isEmpty()); // and it does not bring the deleted picture back
  EXPECT_EQ(Read(Data("C/Images/spolecny.png")), shared);
  EXPECT_TRUE(b->RunPass().Deleted.isEmpty());
  // B's copy no longer matches what was deleted, so B keeps its edit.
  EXPECT_EQ(Read(Data("B/Images/spolecny.png")), Bytes('e', 800));
}

TEST_F(CloudSync, DamagedOrHostileDownloadsWriteNothingOutside) {
  TCloudFile file;
  file.FileName = QStringLiteral("x.png");
  file.Category = QStringLiteral("Images");
  file.Modified = QDateTime::currentDateTimeUtc().addSecs(-60);
  const QByteArray bytes = Bytes('h', 700);
  file.Hash = CloudFileHash(bytes, file.FileName);
  file.Size = bytes.size();
  // Stores a text whose FILENAME is replaced by aFileName and whose area name matches the hash of
  // aContent under that name. The category and date come from file.
  auto store = [&](const QString& aFileName, const QByteArray& aContent) {
    QByteArray text = CloudFileText(file, aContent);
    text.replace("FILENAME=x.png", "FILENAME=" + aFileName.toUtf8());
    const QString name = QStringLiteral("%1.%2.cloudFile")
                             .arg(CloudFileHash(aContent, aFileName))
                             .arg(aContent.size());
    Put(AreaFile(name), text);
    return name;
  };
  const QString climbing = store("../../../utek.png", bytes);
  store("..", Bytes('d', 600));
  store("...\\..\\jinam.png", Bytes('j', 650));
  const QString cut = store("cely.png", Bytes('c', 5000));
  store("otevreny.png", Bytes('o', 900));
  // Only the download of cely.png is cut short.
  SetFaults("/cloud/data/" + QByteArray(kCode) + "/file/" + cut.toUtf8() + " truncate\n");

  // The callback reports otevreny.png as open, so the pass must not write it.
  const TCloudSyncReport report = Sync("B", 5, [](const QString& aFile) {
                                    return aFile.endsWith(u"/otevreny.png");
                                  })->RunPass();
  EXPECT_TRUE(report.ListingOk);
  EXPECT_EQ(Read(Data("B/Images/utek.png")), bytes); // the last component only
  // The name with backslashes also keeps only its last component.
  EXPECT_TRUE(QFileInfo::exists(Data("B/Images/jinam.png")));
  EXPECT_FALSE(QFileInfo::exists(Data("B/Images/cely.png")));
  EXPECT_EQ(report.Failed.size(), 3); // "..", the cut text and the open file
  // Nothing anywhere but in the picture folder.
  QStringList written;
  QDirIterator it(fData.path(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) written << it.next().mid(fData.path().size());
  // Known-files records are the only other files allowed.
  written.removeIf([](const QString& f) { return f.endsWith(u".known"); });
  written.sort();
  EXPECT_EQ(written, (QStringList{"/B/Images/jinam.png", "/B/Images/utek.png"}));
  Q_UNUSED(climbing);
}

TEST_F(CloudSync, RunsInTheBackgroundAndLogsTheCodeOnlyMasked) {
  Put(Data("A/Images/a.png"), Bytes('a', 500));
  // The stall on the listing keeps the pass running long enough for the second Start to be
  // refused.
  SetFaults("/cloud/?dir=data/" + QByteArray(kCode) + " stall 600\n");
  const QString previous = QDir::currentPath();
  // The pass writes debug.log in the current directory, so the test runs inside the temporary
  // folder with an empty log there.
  ASSERT_TRUE(QDir::setCurrent(fData.path()));
  Put("debug.log", "");
  auto a = Sync("A");
  TCloudSyncThread thread(*a);
  // The callback runs on the pass's thread, so its result goes through an atomic.
  std::atomic<int> sent{-1};
  ASSERT_TRUE(
      thread.Start([&](const TCloudSyncReport& aReport) { sent = int(aReport.Sent.size()); }));
  EXPECT_FALSE(thread.Start({})); // one pass at a time
  thread.Wait();
  QDir::setCurrent(previous);
  EXPECT_EQ(sent.load(), 1);
  EXPECT_FALSE(thread.Running());
  const QByteArray log = Read(fData.path() + "/debug.log");
  EXPECT_TRUE(log.contains("abcd... Synchronizace dokon")) << log.constData();
  // The log names the code only masked.
  EXPECT_FALSE(log.contains(kCode));
}

TEST_F(CloudSync, FilesAreNamedByTheirWholeContent) {
  // Many pictures of one size: under the earlier sum-based names a good part
  // of them shared a name, and those never travelled.
  constexpr int kPictures = 300;
  QSet<QString> earlierNames;
  QRandomGenerator random(36);
  for (int i = 0; i < kPictures; ++i) {
    QByteArray bytes(100, '\0');
    for (char& c : bytes) c = char(random.bounded(256));
    Put(Data(QStringLiteral("A/Images/p%1.png").arg(i)), bytes);
    // LegacyCloudFileHash gives each picture its name under the earlier scheme, so the collisions
    // can be counted.
    earlierNames.insert(LegacyCloudFileHash(bytes));
  }
  // This checks the premise: at least two pictures share an earlier-form name.
  ASSERT_LT(earlierNames.size(), kPictures);
  auto a = Sync("A");
  // Every picture is sent under its own name, and all of them reach B.
  EXPECT_EQ(a->RunPass().Sent.size(), kPictures);
  EXPECT_EQ(AreaCount(), kPictures);
  auto b = Sync("B");
  EXPECT_EQ(b->RunPass().Received.size(), kPictures);
  EXPECT_EQ(QDir(Data("B/Images")).entryList(QDir::Files).size(), kPictures);
  // 128 bits of SHA-256 over the lower-case name, a zero byte and the content.
  EXPECT_EQ(CloudFileHash("x", "X.png"), "63f04c71cf052063902365b071ae27f9");

  // The same bytes under two names are two files, and both travel.
  const QByteArray sample = Put(Data("A/Vzory/vzor.kaleno"), Bytes('v', 700));
  Put(Data("A/Parte/dvorak.kaleno"), sample);
  // vzor.kaleno and dvorak.kaleno hold the same bytes but hash differently, because the name is
  // part of the hash.
  EXPECT_EQ(a->RunPass().Sent.size(), 2);
  b->RunPass();
  EXPECT_EQ(Read(Data("B/Parte/dvorak.kaleno")), sample);
  EXPECT_EQ(Read(Data("B/Vzory/vzor.kaleno")), sample);

  // One digit changed in a notice: another name, and the other office gets it.
  const QByteArray notice = "<Kaleno><Text LineHeight=\"-1\">" + QByteArray(300, 'n') + "</Text>";
  QByteArray edited = notice;
  edited.replace("\"-1\"", "\"-4\"");
  EXPECT_NE(CloudFileHash(notice, "novak.kaleno"), CloudFileHash(edited, "novak.kaleno"));
  Put(Data("A/Template/novak.kaleno"), notice, 600);
  a->RunPass();
  b->RunPass();
  // The edit is dated later than the first version (60 s ago against 600 s), so it replaces B's
  // copy.
  Put(Data("A/Template/novak.kaleno"), edited, 60);
  EXPECT_EQ(a->RunPass().Sent.size(), 1);
  EXPECT_EQ(b->RunPass().Received.size(), 1);
  EXPECT_EQ(Read(Data("B/Template/novak.kaleno")), edited);
  // Once everything is sent, the next pass finds nothing to do.
  EXPECT_EQ(a->RunPass().Summary, "žádné změny");
}

TEST_F(CloudSync, AreasWrittenUnderTheEarlierNamesStayUsable) {
  const QByteArray old = Bytes('o', 2500);
  const QByteArray other = Bytes('x', 2500);
  const QDateTime date = QDateTime::currentDateTimeUtc().addSecs(-3600);
  // stara.png is stored under an earlier-form name that matches its content, so it is accepted.
  Store("stara.png", old, date, LegacyCloudFileHash(old));
  // A text whose content does not match its earlier-form name is refused.
  Store("podvrh.png", other, date, LegacyCloudFileHash(Bytes('q', 2500)));
  auto b = Sync("B");
  const TCloudSyncReport first = b->RunPass();
  EXPECT_EQ(Read(Data("B/Images/stara.png")), old);
  EXPECT_FALSE(QFileInfo::exists(Data("B/Images/podvrh.png")));
  // podvrh.png, whose content does not match its name, is the one failure.
  EXPECT_EQ(first.Failed.size(), 1);
  // The pass ends with the file listed under its true content as well.
  EXPECT_TRUE(QFileInfo::exists(AreaFile(CloudFileHash(old, "stara.png") + ".2500.cloudFile")));
  const TCloudSyncReport second = b->RunPass();
  // The second pass finds the file already in place under both names, so nothing travels.
  EXPECT_TRUE(second.Sent.isEmpty() && second.Received.isEmpty());
  // A new installation takes it once, not once per name.
  const TCloudSyncReport c = Sync("C")->RunPass();
  EXPECT_EQ(Read(Data("C/Images/stara.png")), old);
  // No set-aside copy means C wrote the file only once.
  EXPECT_TRUE(Aside(Data("C/Images/stara.png")).isEmpty());
  EXPECT_TRUE(c.Sent.isEmpty());
}

TEST_F(CloudSync, ADeletionRetiresEveryVersionInEveryOffice) {
  const QByteArray first = Put(Data("A/Vzory/novak.kaleno"), Bytes('1', 2000), 600);
  auto a = Sync("A");
  auto b = Sync("B");
  a->RunPass();
  b->RunPass();
  // B edits the notice and sends the edit; A, not yet knowing it, deletes the notice.
  const QByteArray second = Put(Data("B/Vzory/novak.kaleno"), Bytes('2', 2000), 60);
  EXPECT_EQ(b->RunPass().Sent.size(), 1);
  ASSERT_TRUE(a->DeleteFile(Data("A/Vzory/novak.kaleno")));
  // Two rounds show the deletion holds: neither side gets the file back, including B's later edit.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(a->RunPass().Received.isEmpty()) << round;
    b->RunPass();
    EXPECT_FALSE(QFileInfo::exists(Data("A/Vzory/novak.kaleno"))) << round;
    EXPECT_FALSE(QFileInfo::exists(Data("B/Vzory/novak.kaleno"))) << round;
  }
  // Set aside, never destroyed; a new installation does not bring it back either.
  EXPECT_EQ(Read(Data("A/Vzory/novak.kaleno~")), first);
  EXPECT_EQ(Read(Data("B/Vzory/novak.kaleno~")), second);
  const TCloudSyncReport c = Sync("C")->RunPass();
  EXPECT_TRUE(c.Received.isEmpty());
  // C never receives the deleted notice.
  EXPECT_FALSE(QFileInfo::exists(Data("C/Vzory/novak.kaleno")));
}

TEST_F(CloudSync, DatesFromTheNetworkAreNoLaterThanTheirArrival) {
  // A record dated tomorrow gets the time it arrived, and a later edit elsewhere still wins.
  Store("zitra.kaleno", Bytes('z', 900), QDateTime::currentDateTimeUtc().addDays(1));
  auto b = Sync("B");
  b->RunPass();
  const QDateTime arrived = QFileInfo(Data("B/Template/zitra.kaleno")).lastModified();
  // The arrival time, not the future date in the text, becomes the file's time.
  EXPECT_LE(arrived, QDateTime::currentDateTimeUtc().addSecs(2));
  Store("zitra.kaleno", Bytes('e', 900), QDateTime::currentDateTimeUtc().addSecs(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  b->RunPass();
  // The later text replaces the first one, even though the first was dated a day ahead, because
  // the first kept only its arrival time.
  EXPECT_EQ(Read(Data("B/Template/zitra.kaleno")), Bytes('e', 900));
}

TEST_F(CloudSync, DownloadsLandOnlyInTheSynchronisedFolders) {
  // B's own Library.xml must survive, although a file of the same name is in the area.
  const QByteArray library =
      Put(Data("B/Library.xml"), "<Library>vlastní</Library>" + Bytes('l', 50));
  const QDateTime date = QDateTime::currentDateTimeUtc().addSecs(-60);
  Store("Library.xml", Bytes('L', 800), date);
  Store("Knihovna.library", Bytes('K', 800), date);
  Store("kaleno.ini", Bytes('i', 800), date);
  auto b = Sync("B");
  const TCloudSyncReport first = b->RunPass();
  // Library.xml, Knihovna.library and kaleno.ini are each refused, so they are never written.
  EXPECT_EQ(first.Failed.size(), 3);
  EXPECT_EQ(Read(Data("B/Library.xml")), library);
  QStringList written;
  QDirIterator it(Data("B"), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) written << QFileInfo(it.next()).fileName();
  written.removeIf([](const QString& f) { return f.endsWith(u".known"); });
  // Apart from the known-files records, B holds only its own Library.xml.
  EXPECT_EQ(written, QStringList{"Library.xml"});
  // Refused once, not asked for again.
  const TCloudSyncReport second = b->RunPass();
  EXPECT_TRUE(second.Failed.isEmpty()) << second.Failed.join(u' ').toStdString();
}

TEST_F(CloudSync, SavedNoticesTravelWithoutTheirAddressLists) {
  const QByteArray notice = Put(Data("A/Parte/2026/novak.kaleno"), Bytes('p', 3000));
  // The address list beside the notice is never sent.
  Put(Data("A/Parte/2026/novak.adresy.csv"), "Jana Nová;Lipová 3;Brno\n" + Bytes('a', 100));
  EXPECT_EQ(Sync("A")->RunPass().Sent.size(), 1);
  const TCloudSyncReport b = Sync("B")->RunPass();
  EXPECT_EQ(b.Received.size(), 1);
  // The notice lands in Parte without its subfolder, and not in Template or Vzory.
  EXPECT_EQ(Read(Data("B/Parte/novak.kaleno")), notice);
  EXPECT_FALSE(QFileInfo::exists(Data("B/Template/novak.kaleno")));
  EXPECT_FALSE(QFileInfo::exists(Data("B/Vzory/novak.kaleno")));
  // The address list does not arrive, because it never left A.
  EXPECT_FALSE(QFileInfo::exists(Data("B/Parte/novak.adresy.csv")));
}

TEST_F(CloudSync, ANoticeChangedInTwoOfficesKeepsBoth) {
  Put(Data("A/Template/sablona.kaleno"), Bytes('0', 1500), 3600);
  auto a = Sync("A");
  auto b = Sync("B");
  a->RunPass();
  b->RunPass();
  // A conflict copy is named after the file, with the office whose version it holds and that
  // version's local modification time in brackets.
  auto copyName = [](const QString& aSide, const QDateTime& aTime) {
    return QStringLiteral("sablona (kancelář %1, %2).kaleno")
        .arg(aSide, aTime.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
  };
  // Both edit; A's older edit arrives at B, whose own is newer.
  const QByteArray fromA = Put(Data("A/Template/sablona.kaleno"), Bytes('a', 1500), 600);
  const QByteArray fromB = Put(Data("B/Template/sablona.kaleno"), Bytes('b', 1500), 120);
  a->RunPass();
  const QString keptA = Data("B/Template/") +
                        copyName("A", QFileInfo(Data("A/Template/sablona.kaleno")).lastModified());
  TCloudSyncReport report = b->RunPass();
  // Conflicts lists the kept copy by canonical path. B keeps its own newer edit under the original
  // name.
  EXPECT_EQ(report.Conflicts, QStringList{QFileInfo(keptA).canonicalFilePath()});
  EXPECT_TRUE(report.Summary.contains(u"ponechány obě verze")) << report.Summary.toStdString();
  EXPECT_EQ(Read(Data("B/Template/sablona.kaleno")), fromB);
  EXPECT_EQ(Read(keptA), fromA);
  // A then receives B's version, which replaces A's under the original name.
  a->RunPass();
  EXPECT_EQ(Read(Data("A/Template/sablona.kaleno")), fromB);

  // Both edit again; now the edit from A is the newer one.
  const QByteArray fromB2 = Put(Data("B/Template/sablona.kaleno"), Bytes('c', 1500), 90);
  const QDateTime timeB2 = QFileInfo(Data("B/Template/sablona.kaleno")).lastModified();
  const QByteArray fromA2 = Put(Data("A/Template/sablona.kaleno"), Bytes('d', 1500), 30);
  a->RunPass();
  report = b->RunPass();
  // This time B's own older edit is set aside, named after B and dated with its own time.
  const QString keptB = Data("B/Template/") + copyName("B", timeB2);
  EXPECT_EQ(report.Conflicts, QStringList{QFileInfo(keptB).canonicalFilePath()});
  EXPECT_EQ(Read(Data("B/Template/sablona.kaleno")), fromA2);
  EXPECT_EQ(Read(keptB), fromB2);
  // The kept copy travels to the other office under its own name.
  a->RunPass();
  EXPECT_EQ(Read(Data("A/Template/") + copyName("B", timeB2)), fromB2);
}

TEST_F(CloudSync, OnlyTheLastFewSetAsideCopiesAreKept) {
  auto a = Sync("A");
  auto b = Sync("B");
  for (int i = 0; i < 6; ++i) {
    // In each round A writes a newer picture, filled with 'a' to 'f', and B receives it, setting
    // its previous picture aside.
    Put(Data("A/Images/foto.png"), Bytes(char('a' + i), 900), 600 - i * 60);
    a->RunPass();
    b->RunPass();
  }
  EXPECT_EQ(Read(Data("B/Images/foto.png")), Bytes('f', 900));
  const QStringList aside = Aside(Data("B/Images/foto.png"));
  // Only three set-aside copies remain: the most recent older versions, filled with c, d and e.
  EXPECT_EQ(aside.size(), 3) << aside.join(u' ').toStdString();
  QList<QByteArray> kept;
  for (const QString& f : aside) kept << Read(Data("B/Images/") + f);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (QList<QByteArray>{Bytes('c', 900), Bytes('d', 900), Bytes('e', 900)}));
}

TEST_F(CloudSync, AFailedListingSaysWhy) {
  Put(Data("B/Images/a.png"), Bytes('a', 500));
  // Without the test authority, for another host, out of date.
  TCloudSync::TOptions system = Options("B");
  // Without the test CA file, the authority that signed the service's certificate is not trusted.
  system.Http.CaFile.clear();
  EXPECT_EQ(TCloudSync(system).RunPass().Summary,
            "úložiště se neprokázalo platným certifikátem: certifikát služby vydala neznámá "
            "certifikační autorita");
  const struct {
    TCert Cert;
    const char* Cause;
  } certs[] = {{TCert::WrongHost, "certifikát patří jinému serveru, než je zadaná adresa"},
               {TCert::Expired, "platnost certifikátu služby vypršela"}};
  for (const auto& c : certs) {
    // Start restarts the service with the chosen certificate.
    Start(c.Cert);
    EXPECT_EQ(Sync("B")->RunPass().Summary,
              QStringLiteral("úložiště se neprokázalo platným certifikátem: ") + c.Cause)
        << int(c.Cert);
  }
  // Nobody listening, and an address that is not https.
  const TCloudSync::TOptions gone = Options("B");
  TCloudSync::TOptions plain = Options("B");
  plain.Base = QStringLiteral("http://192.0.2.1/cloud/");
  // gone keeps the right address, but the server is stopped before it is used.
  fServer->Stop();
  EXPECT_EQ(TCloudSync(gone).RunPass().Summary, "úložiště není dostupné");
  // An address that does not start with https is refused before any request is made.
  EXPECT_EQ(TCloudSync(plain).RunPass().Summary, "adresa úložiště musí začínat https://");
  EXPECT_EQ(AreaCount(), 0);
}

TEST_F(CloudSync, TheServiceReadsItsFaultFileOnlyWhenAsked) {
  SetFaults("/cloud/* status 500\n");
  EXPECT_FALSE(Sync("B")->RunPass().ListingOk);
  // With faults disabled, the same fault file is ignored and the listing succeeds.
  fStore->EnableFaults(false);
  EXPECT_TRUE(Sync("B")->RunPass().ListingOk);
}

TEST(CloudCode, OnlyCodesOfTheAgreedForm) {
  // Valid codes have 24 to 40 characters. 23 or 41 characters fail, and so does a dot, hyphen,
  // slash or space at the end.
  EXPECT_TRUE(ValidCloudCode(QString(24, u'a')));
  EXPECT_TRUE(ValidCloudCode(QString(40, u'Z')));
  for (const QString& bad :
       {QString(23, u'a'), QString(41, u'a'), QString(23, u'a') + u'.', QString(23, u'a') + u'-',
        QString(23, u'a') + u'/', QString(23, u'a') + u' '})
    EXPECT_FALSE(ValidCloudCode(bad)) << bad.toStdString();
}

} // namespace
