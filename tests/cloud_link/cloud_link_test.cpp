// The program's cloud link: the editor timer's schedule, the status line's
// text, the pause between passes, the code field of the settings, and two
// data folders that meet through the storage service and delete through the
// file manager's view of the link.
#include "notice/cloud_link.h"
#include "notice/notice_settings.h"

#include "base/settings_store.h"
#include "net/web_service_address.h"

#include "../net/cloud_test_support.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <filesystem>

namespace {

TEST(CloudTimerSchedule, StartsOnChangeOrAfterQuietTicksThenWaits) {
  struct TStep {
    quint64 Signature;
    bool Starts;
  };
  // The first look only learns the signature; 30 quiet ticks start a pass;
  // after a start, 60 ticks pass before even a change counts.
  TCloudTimerSchedule schedule;
  int tick = 0;
  std::vector<TStep> steps;
  for (int i = 1; i < 30; ++i) steps.push_back({1, false});
  steps.push_back({1, true}); // tick 30
  for (int i = 0; i < 60; ++i) steps.push_back({quint64(2 + i), false});
  steps.push_back({200, true}); // a change after the wait
  steps.push_back({200, false});
  for (const TStep& step : steps) {
    ++tick;
    EXPECT_EQ(schedule.Tick(step.Signature), step.Starts) << "tick " << tick;
  }
  // A change starts at once once the wait is over; SetDue starts at the next tick.
  for (int i = 0; i < 61; ++i) schedule.Tick(200);
  EXPECT_TRUE(schedule.Tick(201));
  EXPECT_FALSE(schedule.Tick(201));
  schedule.SetDue();
  EXPECT_TRUE(schedule.Tick(201));
}

TEST(CloudStatusLine, ShowsAMessageForAMinute) {
  const QDateTime at(QDate(2026, 5, 4), QTime(10, 20, 30));
  struct TCase {
    QString Message;
    int AgeS;
    QString Expected;
  } cases[] = {
      {"Synchronizace dokončena: žádné změny", 0, "10:20:30: Synchronizace dokončena: žádné změny"},
      {"a\r\nb\nc", 59, "10:20:30: a, b, c"},
      {"Synchronizace: abcd...", 60, ""},
      {"", 0, ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CloudStatusLine(c.Message, at, at.addSecs(c.AgeS)), c.Expected) << c.AgeS;
}

TEST(CloudStatusLine, HistoryKeepsTheNewestFirstWithinItsLimit) {
  QString history;
  for (int i = 0; i < 2000; ++i)
    history = PrependCloudHistory(history, QString::number(i) + " zpráva");
  EXPECT_LE(history.size(), 8192);
  EXPECT_TRUE(history.startsWith("1999 zpráva\r\n1998 zpráva")) << history.left(40).toStdString();
}

TEST(CloudPause, PassesAreThreeMinutesApart) {
  const QDateTime now(QDate(2026, 5, 4), QTime(10, 0, 0));
  const auto until = CloudPausedUntil(CloudTimeText(now.addSecs(-120)), now);
  ASSERT_TRUE(until);
  EXPECT_EQ(until->toString("HH:mm"), "10:01");
  for (const QString& last : {CloudTimeText(now.addSecs(-180)), QString(), QString("nesmysl"),
                              CloudTimeText(now.addSecs(3600))})
    EXPECT_FALSE(CloudPausedUntil(last, now)) << last.toStdString();
}

TEST(CloudSettings, TheCodeFieldTakesOnlyValidCodesAndNeverTheMask) {
  using E = TNoticeSettings::TCloudCodeEntry;
  const QString code = "ABCDEFGHIJKLMNOPQRSTUVWX";
  TNoticeSettings s;
  struct TCase {
    QString Field;
    E Entry;
    QString Code;
  } cases[] = {
      {code, E::Set, code},
      {QString(24, QChar(0x2022)), E::Unchanged, code}, // the masked text shown back
      {"kratky", E::Invalid, code},
      {code.left(23) + ".", E::Invalid, code},
      {"", E::Cleared, ""},
      {"", E::Unchanged, ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(s.EnterCloudCode(c.Field), c.Entry) << c.Field.toStdString();
    EXPECT_EQ(s.eCloudCode, c.Code) << c.Field.toStdString();
  }
}

TEST(CloudSettings, StoredOwnerOnlyAndTakenFromTheCommandLine) {
  QTemporaryDir config;
  qputenv("KALENO_CONFIG_DIR", config.path().toUtf8());
  const QString code = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  TNoticeSettings s;
  s.SetDefaults(config.path());
  EXPECT_EQ(s.ApplyCommandLine({code + ".", config.path() + "/chybi.xml"}), QStringList());
  EXPECT_EQ(s.ApplyCommandLine({code, QString()}), QStringList{"cloud"});
  ASSERT_TRUE(s.DoSaveRegistry("X_Options"));
  // A masked field text never overwrites the stored code.
  s.eCloudCode = s.MaskedCloudCode();
  ASSERT_TRUE(s.DoSaveRegistry("X_Options"));
  TSettingsStore store;
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::status(store.FileName().toStdString()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  TNoticeSettings read;
  read.LoadOptionsFromIni(store, "X_Options");
  EXPECT_EQ(read.eCloudCode, code);
  EXPECT_EQ(read.CloudCodeHistory(), QStringList{code});
  qunsetenv("KALENO_CONFIG_DIR");
}

TEST(CloudSettings, TheHistoryKeepsEachCodeOnceNewestFirstAndBounded) {
  TNoticeSettings s;
  auto code = [](int i) {
    return QString("kod%1abcdefghijklmnopqrstuvw").arg(i, 2, 10, QChar('0'));
  };
  for (int i = 0; i < 14; ++i) s.EnterCloudCode(code(i));
  s.EnterCloudCode(code(5));  // used again: moves to the front
  s.EnterCloudCode("kratky"); // refused: not remembered
  s.EnterCloudCode("");       // cleared: the history stays
  const QStringList history = s.CloudCodeHistory();
  ASSERT_EQ(history.size(), TNoticeSettings::kCloudCodeHistoryLimit);
  EXPECT_EQ(history.front(), code(5));
  EXPECT_EQ(history[1], code(13));
  EXPECT_EQ(history.count(code(5)), 1);
  EXPECT_FALSE(history.contains(code(3))); // the oldest fell out
}

TEST(CloudSettings, OneServiceAddressWithTheEarlierCloudAddressMovedIntoIt) {
  QTemporaryDir config;
  qputenv("KALENO_CONFIG_DIR", config.path().toUtf8());
  qunsetenv("KALENO_WEB_SERVICE");
  qunsetenv("KALENO_WEB_SERVICE_CA");
  // No address is built in: nothing is contacted until one is named.
  EXPECT_EQ(WebServiceAddress(), "");
  EXPECT_EQ(CloudAddress(), "");
  EXPECT_EQ(GalleryAddress(), "");
  {
    TSettingsStore old;
    old.WriteString("X_Options", "eCloudServer.InnerText", "https://nas.local:8443/cloud/");
    old.WriteString("X_Options", "eCloudCaFile.InnerText", "/etc/nas-ca.crt");
    ASSERT_TRUE(old.Sync());
  }
  TNoticeSettings s;
  s.DoLoadRegistry("X_Options");
  EXPECT_EQ(CloudAddress(), "https://nas.local:8443/cloud/");
  EXPECT_EQ(GalleryAddress(), "https://nas.local:8443/gallery/");
  EXPECT_EQ(WebServiceCaFile(), "/etc/nas-ca.crt");
  EXPECT_FALSE(TSettingsStore().ValueExists("X_Options", "eCloudServer.InnerText"));
  // A stored address wins over an old value met later; clearing it leaves none.
  {
    TSettingsStore old;
    old.WriteString("Y_Options", "eCloudServer.InnerText", "https://jinde/cloud/");
  }
  s.DoLoadRegistry("Y_Options");
  EXPECT_EQ(WebServiceAddress(), "https://nas.local:8443/");
  ASSERT_TRUE(SetWebServiceSettings("", ""));
  EXPECT_EQ(WebServiceAddress(), "");
  EXPECT_EQ(WebServiceCaFile(), "");
  qunsetenv("KALENO_CONFIG_DIR");
}

class CloudLink : public TCloudServiceFixture {
protected:
  QString Data(const QString& aSide) const { return fData.path() + u'/' + aSide; }
  std::unique_ptr<TCloudLink> Link(const QString& aSide) {
    QDir().mkpath(Data(aSide));
    auto link = std::make_unique<TCloudLink>();
    link->SetFirstPassDelayMs(0);
    TCloudLinkConfig config;
    config.Code = QString::fromLatin1(kCode);
    config.Server = Base();
    config.CaFile = TestCertificates().Ca;
    config.Folders = TCloudFolders::InDataFolder(Data(aSide));
    config.DataFolder = Data(aSide);
    EXPECT_TRUE(link->Configure(config));
    EXPECT_FALSE(link->Configure(config));
    return link;
  }
  // One pass, waited for while the service (on this thread's loops) answers.
  QStringList Pass(TCloudLink& aLink, const QString& aSide) {
    QFile::remove(Data(aSide) + "/last.cloud"); // the three minutes are not waited here
    QStringList messages;
    auto connection =
        QObject::connect(&aLink, &TCloudLink::Message,
                         [&](const QString& aText, const QDateTime&) { messages << aText; });
    EXPECT_TRUE(aLink.Process());
    EXPECT_FALSE(aLink.Process()); // one pass at a time
    QElapsedTimer timer;
    timer.start();
    while (aLink.Running() && timer.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    QObject::disconnect(connection);
    EXPECT_FALSE(aLink.Running());
    return messages;
  }
  static void Put(const QString& aFile, const QByteArray& aBytes) {
    QDir().mkpath(QFileInfo(aFile).absolutePath());
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
    file.flush();
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-600),
                     QFileDevice::FileModificationTime);
  }

  QTemporaryDir fData;
};

TEST_F(CloudLink, TwoDataFoldersShareANoticeAndADeletionThroughTheFileManagersView) {
  auto a = Link("A");
  auto b = Link("B");
  const QString notice = Data("A/Vzory/novak.kaleno");
  Put(notice, QByteArray(2000, 'n'));

  const QStringList sent = Pass(*a, "A");
  EXPECT_TRUE(sent.contains(QString("Synchronizace: abcd..."))) << sent.join('|').toStdString();
  EXPECT_TRUE(sent.contains(QString("Nahrávání souboru: novak.kaleno (2 000 B)")));
  EXPECT_EQ(sent.last(), "Synchronizace dokončena: 0 úprav 0 změn, 1 lokálně, 1 nahráno");
  for (const QString& m : sent) EXPECT_FALSE(m.contains(kCode)) << m.toStdString();

  // A second pass within three minutes only says when the next one runs.
  ASSERT_TRUE(a->Process());
  while (a->Running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(a->LastMessage().startsWith("Synchronizace dokončena: pozastavena do "));

  const QStringList received = Pass(*b, "B");
  const QString arrived = Data("B/Vzory/novak.kaleno");
  ASSERT_TRUE(QFileInfo::exists(arrived)) << received.join('|').toStdString();
  TLinkedCloudStatus viewB(*b);
  EXPECT_EQ(viewB.FileStatus(arrived), "OK");
  EXPECT_EQ(viewB.FileStatus(Data("B/Vzory/neni.kaleno")), "?");

  // A file the area does not hold is the file manager's own business.
  const QString local = Data("B/Template/jen-tady.kaleno");
  Put(local, QByteArray(100, 'l'));
  EXPECT_FALSE(viewB.DeleteFile(local, [](const QString&) { return true; }));

  // Deleting in B's file manager marks it in the area; A moves its copy aside.
  int changes = 0;
  viewB.FOnChange = [&] { ++changes; };
  QString movedAway;
  const std::optional<bool> deleted = viewB.DeleteFile(arrived, [&](const QString& aFile) {
    movedAway = aFile;
    return QFile::rename(aFile, aFile + ".zaloha");
  });
  ASSERT_TRUE(deleted);
  EXPECT_TRUE(*deleted);
  EXPECT_EQ(movedAway, arrived);
  QCoreApplication::processEvents();
  EXPECT_GE(changes, 1);
  EXPECT_EQ(Pass(*a, "A").last(), "Synchronizace dokončena: 1 úprav 1 změn, 1 lokálně, 0 nahráno");
  EXPECT_FALSE(QFileInfo::exists(notice));
  EXPECT_TRUE(QFileInfo::exists(notice + "~"));
}

TEST_F(CloudLink, AReplacementInTheFileManagerRetiresTheOldContentEverywhere) {
  auto a = Link("A");
  auto b = Link("B");
  const QString picture = Data("A/Images/ruze.png");
  Put(picture, QByteArray(3000, 'o'));
  Pass(*a, "A");
  Pass(*b, "B");
  const QString arrived = Data("B/Images/ruze.png");
  ASSERT_TRUE(QFileInfo::exists(arrived));

  // B overwrites its copy through the file manager's view.
  const QByteArray fresh(4000, 'n');
  TLinkedCloudStatus viewB(*b);
  QString replaced;
  const std::optional<bool> ok = viewB.ReplaceFile(arrived, [&](const QString& aFile) {
    replaced = aFile;
    QFile file(aFile);
    return file.open(QIODevice::WriteOnly) && file.write(fresh) == fresh.size();
  });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(*ok);
  EXPECT_EQ(replaced, arrived);
  EXPECT_EQ(viewB.FileStatus(arrived), "LF"); // new content, not yet sent
  // The area holds the old content as deleted.
  QFile old(AreaFile(CloudFileHash(QByteArray(3000, 'o'), "ruze.png") + ".3000.cloudFile"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "!");

  Pass(*b, "B"); // sends the new content
  const QStringList messages = Pass(*a, "A");
  QFile got(picture);
  ASSERT_TRUE(got.open(QIODevice::ReadOnly)) << messages.join('|').toStdString();
  EXPECT_EQ(got.readAll(), fresh);
  EXPECT_TRUE(QFileInfo::exists(picture + "~")); // the old content kept aside

  // A file the area does not hold is the caller's alone.
  const QString local = Data("B/Images/jen-tady.png");
  Put(local, QByteArray(100, 'l'));
  EXPECT_FALSE(viewB.ReplaceFile(local, [](const QString&) { return true; }));
}

TEST_F(CloudLink, AnInvalidCodeOrNoServerLeavesTheLinkOff) {
  TCloudLink link;
  TCloudLinkConfig config;
  config.Code = "kratky";
  config.Server = Base();
  link.Configure(config);
  EXPECT_FALSE(link.Active());
  EXPECT_FALSE(link.Process());
  config.Code = QString::fromLatin1(kCode);
  config.Server.clear();
  link.Configure(config);
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(TUnlinkedCloud().FileStatus("x"), "nepropojeno");
}

} // namespace
