// Two data folders synchronised through the storage service, and the faults a
// pass must survive without losing or resurrecting files.
#include "net/cloud_sync.h"

#include "cloud_test_support.h"

#include <QDateTime>
#include <QDirIterator>

namespace {

class CloudSync : public TCloudServiceFixture {
protected:
  void SetUp() override {
    TCloudServiceFixture::SetUp();
    ASSERT_TRUE(fData.isValid());
  }
  QString Data(const QString& aSide) const { return fData.path() + u'/' + aSide; }
  std::unique_ptr<TCloudSync> Sync(const QString& aSide, int aIdleS = 5,
                                   std::function<bool(const QString&)> aOpen = {},
                                   std::function<void(const QString&)> aMessages = {}) const {
    QDir().mkpath(Data(aSide));
    TCloudSync::TOptions options;
    options.Base = Base();
    options.Code = QString::fromLatin1(kCode);
    options.Folders = TCloudFolders::InDataFolder(Data(aSide));
    options.KnownFilesFolder = Data(aSide);
    options.Http.CaFile = TestCertificates().Ca;
    options.Http.IdleTimeoutS = aIdleS;
    options.Http.Retries = 0;
    options.RequestPauseMs = 0;
    options.IsFileOpen = std::move(aOpen);
    options.Progress = std::move(aMessages);
    return std::make_unique<TCloudSync>(options);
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
  static QByteArray Bytes(char aFill, int aSize) { return QByteArray(aSize, aFill); }
  qsizetype AreaCount() const {
    return QDir(fRoot + "data/" + kCode + "/file").entryList(QDir::Files).size();
  }

  QTemporaryDir fData;
};

TEST_F(CloudSync, PassTellsWhatItIsDoing) {
  Put(Data("A/Images/ruze.png"), Bytes('p', 3000));
  QStringList sent, received;
  Sync("A", 5, {}, [&](const QString& aText) { sent << aText; })->RunPass();
  Sync("B", 5, {}, [&](const QString& aText) { received << aText; })->RunPass();
  const QString name = CloudFileHash(Bytes('p', 3000)) + ".3000.cloudFile";
  EXPECT_EQ(sent, (QStringList{"Načteno 1 souborů", "Synchronizace: abcd...",
                               "Příprava souboru: ruze.png (3 000 B)",
                               "Nahrávání souboru: ruze.png (3 000 B)",
                               "Synchronizace dokončena: 0 úprav 0 změn, 1 lokálně, 1 nahráno"}));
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

  TCloudSyncReport sent = a->RunPass();
  EXPECT_TRUE(sent.ListingOk);
  EXPECT_EQ(sent.Sent.size(), 4);
  EXPECT_EQ(AreaCount(), 4);

  const TCloudSyncReport got = b->RunPass();
  EXPECT_EQ(got.Received.size(), 4);
  EXPECT_TRUE(got.Sent.isEmpty());
  EXPECT_EQ(Read(Data("B/Images/ruze.png")), picture);
  EXPECT_EQ(Read(Data("B/Vzory/novak.kaleno")), notice); // travelled as a sample, not a template
  EXPECT_EQ(Read(Data("B/Template/sablona.kaleno")), design);
  EXPECT_EQ(Read(Data("B/Katalogy/vzory.katalog")), catalogue);
  EXPECT_EQ(QFileInfo(Data("B/Images/ruze.png")).lastModified().toSecsSinceEpoch(),
            QFileInfo(Data("A/Images/kvety/ruze.png")).lastModified().toSecsSinceEpoch());
  ASSERT_TRUE(b->FindFile("ruze.png"));
  EXPECT_EQ(b->FindFile("ruze.png")->Status, "OK");

  // Nothing changed: nothing travels either way.
  sent = a->RunPass();
  EXPECT_TRUE(sent.Sent.isEmpty() && sent.Received.isEmpty());
  EXPECT_EQ(sent.Summary, "žádné změny");

  // A deletion on one side moves the file aside on the other.
  const QString received = QFileInfo(Data("B/Images/ruze.png")).canonicalFilePath();
  ASSERT_TRUE(a->DeleteFile(Data("A/Images/kvety/ruze.png")));
  EXPECT_TRUE(QFileInfo::exists(Data("A/Images/kvety/ruze.png~")));
  const TCloudSyncReport removed = b->RunPass();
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
    SetFaults(listing + ' ' + f.Fault + '\n');
    auto b = Sync("B", 1);
    const TCloudSyncReport report = b->RunPass();
    EXPECT_FALSE(report.ListingOk) << f.Fault;
    EXPECT_TRUE(report.Sent.isEmpty()) << f.Fault;
    EXPECT_EQ(AreaCount(), 0) << f.Fault;
  }
  // An unknown area answers "FAILED": nothing is sent there either.
  SetFaults("");
  QDir(fRoot + "data/" + kCode).removeRecursively();
  EXPECT_FALSE(Sync("B")->RunPass().ListingOk);
}

TEST_F(CloudSync, ANewerLocalFileIsNeverReplaced) {
  // A's picture is older but larger; B's cropped copy of the same name is newer.
  Put(Data("A/Images/foto.jpg"), Bytes('o', 4000), 3600);
  const QByteArray cropped = Put(Data("B/Images/foto.jpg"), Bytes('c', 1500), 60);
  Sync("A")->RunPass();
  const TCloudSyncReport b = Sync("B")->RunPass();
  EXPECT_TRUE(b.Received.isEmpty());
  EXPECT_EQ(Read(Data("B/Images/foto.jpg")), cropped);
  EXPECT_EQ(b.Sent.size(), 1); // the newer copy travels instead

  // The other way round the older local file is replaced and kept aside.
  const TCloudSyncReport a = Sync("A")->RunPass();
  EXPECT_EQ(a.Received.size(), 1) << a.Summary.toStdString() << a.Failed.join(',').toStdString()
                                  << a.KeptLocal.join(',').toStdString();
  EXPECT_EQ(Read(Data("A/Images/foto.jpg")), cropped);
  EXPECT_EQ(Read(Data("A/Images/foto.jpg~")), Bytes('o', 4000));

  // A new installation takes the newest of the two versions and no other.
  const TCloudSyncReport c = Sync("C")->RunPass();
  EXPECT_EQ(c.Received.size(), 1);
  EXPECT_EQ(Read(Data("C/Images/foto.jpg")), cropped);
  EXPECT_FALSE(QFileInfo::exists(Data("C/Images/foto.jpg~")));
}

TEST_F(CloudSync, DeletionsActOnlyOnFilesKnownAsSynchronised) {
  const QByteArray shared = Put(Data("A/Images/spolecny.png"), Bytes('s', 800));
  auto a = Sync("A");
  a->RunPass();
  auto b = Sync("B");
  b->RunPass();
  // B edits its copy after synchronising; C has the same picture but never synchronised it.
  Put(Data("B/Images/spolecny.png"), Bytes('e', 800), 10);
  Put(Data("C/Images/spolecny.png"), shared);
  ASSERT_TRUE(a->DeleteFile(Data("A/Images/spolecny.png")));
  const TCloudSyncReport c = Sync("C")->RunPass();
  EXPECT_TRUE(c.Deleted.isEmpty());
  EXPECT_TRUE(c.Sent.isEmpty()); // and it does not bring the deleted picture back
  EXPECT_EQ(Read(Data("C/Images/spolecny.png")), shared);
  EXPECT_TRUE(b->RunPass().Deleted.isEmpty());
  EXPECT_EQ(Read(Data("B/Images/spolecny.png")), Bytes('e', 800));
}

TEST_F(CloudSync, DamagedOrHostileDownloadsWriteNothingOutside) {
  TCloudFile file;
  file.FileName = QStringLiteral("x.png");
  file.Category = QStringLiteral("Images");
  file.Modified = QDateTime::currentDateTimeUtc().addSecs(-60);
  const QByteArray bytes = Bytes('h', 700);
  file.Hash = CloudFileHash(bytes);
  file.Size = bytes.size();
  auto store = [&](const QString& aFileName, const QByteArray& aContent) {
    QByteArray text = CloudFileText(file, aContent);
    text.replace("FILENAME=x.png", "FILENAME=" + aFileName.toUtf8());
    const QString name =
        QStringLiteral("%1.%2.cloudFile").arg(CloudFileHash(aContent)).arg(aContent.size());
    Put(AreaFile(name), text);
    return name;
  };
  const QString climbing = store("../../../utek.png", bytes);
  store("..", Bytes('d', 600));
  store("...\\..\\jinam.png", Bytes('j', 650));
  const QString cut = store("cely.png", Bytes('c', 5000));
  store("otevreny.png", Bytes('o', 900));
  SetFaults("/cloud/data/" + QByteArray(kCode) + "/file/" + cut.toUtf8() + " truncate\n");

  const TCloudSyncReport report = Sync("B", 5, [](const QString& aFile) {
                                    return aFile.endsWith(u"/otevreny.png");
                                  })->RunPass();
  EXPECT_TRUE(report.ListingOk);
  EXPECT_EQ(Read(Data("B/Images/utek.png")), bytes); // the last component only
  EXPECT_TRUE(QFileInfo::exists(Data("B/Images/jinam.png")));
  EXPECT_FALSE(QFileInfo::exists(Data("B/Images/cely.png")));
  EXPECT_EQ(report.Failed.size(), 3); // "..", the cut text and the open file
  // Nothing anywhere but in the picture folder.
  QStringList written;
  QDirIterator it(fData.path(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) written << it.next().mid(fData.path().size());
  written.removeIf([](const QString& f) { return f.endsWith(u".known"); });
  written.sort();
  EXPECT_EQ(written, (QStringList{"/B/Images/jinam.png", "/B/Images/utek.png"}));
  Q_UNUSED(climbing);
}

TEST_F(CloudSync, RunsInTheBackgroundAndLogsTheCodeOnlyMasked) {
  Put(Data("A/Images/a.png"), Bytes('a', 500));
  SetFaults("/cloud/?dir=data/" + QByteArray(kCode) + " stall 600\n");
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(fData.path()));
  Put("debug.log", "");
  auto a = Sync("A");
  TCloudSyncThread thread(*a);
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
  EXPECT_FALSE(log.contains(kCode));
}

TEST(CloudCode, OnlyCodesOfTheAgreedForm) {
  EXPECT_TRUE(ValidCloudCode(QString(24, u'a')));
  EXPECT_TRUE(ValidCloudCode(QString(40, u'Z')));
  for (const QString& bad :
       {QString(23, u'a'), QString(41, u'a'), QString(23, u'a') + u'.', QString(23, u'a') + u'-',
        QString(23, u'a') + u'/', QString(23, u'a') + u' '})
    EXPECT_FALSE(ValidCloudCode(bad)) << bad.toStdString();
}

} // namespace
