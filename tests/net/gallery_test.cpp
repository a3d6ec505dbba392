// The gallery of designs against the web service: a notice offered from one
// data folder arrives in another without its personal data, and the listing
// is read defensively.
#include "notice/marketplace.h"

#include "../support/scripted_editor.h"
#include "cloud_test_support.h"

#include "base/compressed_text.h"
#include "base/data_folders.h"
#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "net/cloud_endpoints.h"
#include "net/web_update.h"
#include "notice/document_commands.h"
#include "notice/notice_settings.h"
#include "notice/notice_values.h"
#include "web/web_services.h"

namespace {

// Adds access to value fields by their code to the scripted editor.
struct TEditor : TScriptedEditor {
  using TScriptedEditor::TScriptedEditor;
  // Enters the text as the user would; fails the test when no field has that code.
  void Set(const char* aCode, const QString& aText) {
    TValueField* field = values.FindEditByCode(QString::fromLatin1(aCode));
    ASSERT_TRUE(field) << aCode;
    values.SetText(*field, aText, TTextSource::User);
  }
  QString Get(const char* aCode) {
    TValueField* field = values.FindEditByCode(QString::fromLatin1(aCode));
    // Returns "<no field>" so a missing field differs from an empty one.
    return field ? field->Text : QStringLiteral("<no field>");
  }
};

// Adds the gallery services to the fixture's server, an administrator signing key, and data and
// configuration folders redirected into the test root.
class Gallery : public TCloudServiceFixture {
protected:
  void SetUp() override {
    TCloudServiceFixture::SetUp();
    // The public half of admin.key is passed to the services; the approval test below shows writes
    // signed with this key may approve records.
    ASSERT_TRUE(EnsureSigningKey(fRoot + "admin.key"));
    fServices = std::make_unique<TWebServices>(
        fRoot, QString(), QList<QByteArray>{SigningPublicKey(fRoot + "admin.key")});
    fServices->Install(*fServer);
    // The variables are set before ClearFolderCaches so cached folder paths are computed again
    // from them; TearDown unsets them and clears the caches again so later tests do not keep these
    // paths.
    qputenv("KALENO_DATA_DIR", QFile::encodeName(fRoot + "appdata"));
    qputenv("KALENO_CONFIG_DIR", QFile::encodeName(fRoot + "config"));
    ClearFolderCaches();
    fSettings.ePathParte = fRoot + "Varar";
    fSettings.ePathTemp = fRoot + "auto";
    QDir().mkpath(fSettings.ePathParte);
    QDir().mkpath(fSettings.ePathTemp);
  }
  void TearDown() override {
    qunsetenv("KALENO_DATA_DIR");
    qunsetenv("KALENO_CONFIG_DIR");
    ClearFolderCaches();
    TCloudServiceFixture::TearDown();
  }
  // Each side letter gets its own folder, cache and key, so "A" and "B" behave as two separate
  // installations sharing one service.
  TParteMarketplace::TOptions Options(const QString& aSide) const {
    TParteMarketplace::TOptions options;
    options.Base = Base().chopped(QStringLiteral("cloud/").size()) + "gallery/";
    options.Folder = fRoot + aSide + "/Marketplace";
    options.CacheFile = fRoot + aSide + "/marketplace.list";
    options.KeyFile = fRoot + aSide + "/gallery.key";
    options.Http.CaFile = TestCertificates().Ca;
    // No retries, so a failing request shows up at once.
    options.Http.Retries = 0;
    return options;
  }
  // Makes the parent folders first, so any path under the root can be written.
  static void Put(const QString& aFile, const QByteArray& aBytes) {
    QDir().mkpath(QFileInfo(aFile).absolutePath());
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
  }

  std::unique_ptr<TWebServices> fServices;
  TNoticeSettings fSettings;
};

TEST_F(Gallery, NoticeTravelsWithoutPersonalData) {
  TEditor editor(fSettings);
  // A caption showing the name field makes the notice depend on a personal value.
  auto* text = editor.painter.Add<TTextObject>();
  text->PrimaryCaption = QStringLiteral("%UDAJE.JMENO%");
  text->SetBounds(100, 200, 1500, 300);
  // The name, birth numbers, identity card number and the second person's name and address are all
  // filled in, so the copy can be checked for each.
  editor.Set("UDAJE.JMENO", QStringLiteral("Jan Novák"));
  editor.Set("UDAJE.RODCIS", QStringLiteral("450101/1234"));
  editor.Set("UDAJE.CISLOOP", QStringLiteral("123456789"));
  editor.Set("PARTNER.RODCIS", QStringLiteral("480202/2345"));
  editor.Set("OBJ.JMENO", QStringLiteral("Marie Nováková"));
  editor.Set("OBJ.ADRESA", QStringLiteral("Lipová 5, Brno"));

  const QString out = fRoot + "out/";
  QDir().mkpath(out);
  // SaveGalleryCopy writes the copy to be offered; the checks after loading it below show what it
  // leaves out.
  ASSERT_TRUE(editor.commands->SaveGalleryCopy(out + "A1B2.kaleno"));
  EXPECT_EQ(editor.Get("OBJ.JMENO"), "Marie Nováková"); // the open notice keeps its data
  // Any 2000 bytes serve as the preview image file here.
  Put(out + "A1B2.jpg", QByteArray(2000, 'j'));
  TMarketFile record;
  record.fCaption = QStringLiteral("Modré parte s křížem");
  record.fPopis = QStringLiteral("Jednoduchý modrý rámeček");
  record.fKategorie = QStringLiteral("Křesťanské");
  record.fAutor = QStringLiteral("Pohřební služba Lípa");
  record.fImageFileName = QStringLiteral("A1B2.jpg");
  record.fKalenoFileName = QStringLiteral("A1B2.kaleno");
  record.fDatum = QDateTime::currentDateTime().addDays(-3);
  ASSERT_TRUE(record.SaveToFile(out + "A1B2.galerie"));

  TParteMarketplace sender(Options("A"));
  QStringList steps;
  // The callback records each step name; the expected order shows the notice and preview go up
  // before the record that points at them.
  ASSERT_TRUE(sender.UploadMarketFile(out + "A1B2.galerie", out + "A1B2.jpg", out + "A1B2.kaleno",
                                      [&](const QString& aStep, double) { steps << aStep; }));
  EXPECT_EQ(steps, (QStringList{"1/3 A1B2.kaleno", "2/3 A1B2.jpg", "3/3 A1B2.galerie"}));

  // Side B has an empty folder, so it can learn of the record only through the service's listing.
  TParteMarketplace gallery(Options("B"));
  QString error;
  ASSERT_TRUE(gallery.Refresh(&error)) << error.toStdString();
  ASSERT_EQ(gallery.Files().size(), 1);
  const TMarketFile got = gallery.Files().front();
  EXPECT_EQ(got.fCaption, record.fCaption);
  EXPECT_EQ(got.fAutor, record.fAutor);
  EXPECT_EQ(got.fKalenoFileName, "A1B2.kaleno");
  // Refreshing the listing fetches the record alone, not the preview or the notice file.
  EXPECT_FALSE(got.HasLocalFiles(gallery.Folder()));
  const QDate today = QDate::currentDate();
  EXPECT_EQ(gallery.Filtered(TMarketView::News, {}, {}, today).size(), 1); // preview not yet here
  EXPECT_EQ(gallery.Filtered(TMarketView::Downloaded, {}, {}, today).size(), 0);
  // The search term without diacritics finds "Křesťanské", so matching ignores accents and case.
  EXPECT_EQ(gallery.Filtered(TMarketView::All, QStringLiteral("krestanske"), {}, today).size(), 1);
  EXPECT_EQ(gallery.Filtered(TMarketView::All, QStringLiteral("zelené"), {}, today).size(), 0);

  ASSERT_TRUE(gallery.DownloadFile(TParteMarketplaceFileType::ftImg, got.fImageFileName));
  ASSERT_TRUE(gallery.DownloadFile(TParteMarketplaceFileType::ftKaleno, got.fKalenoFileName));
  // got was copied before the downloads; HasLocalFiles looks in the folder, so it now sees both
  // files.
  EXPECT_TRUE(got.HasLocalFiles(gallery.Folder()));
  EXPECT_EQ(gallery.Filtered(TMarketView::Waiting, {}, {}, today).size(), 0);
  EXPECT_EQ(gallery.Filtered(TMarketView::News, {}, {}, today).size(), 0);

  TEditor other(fSettings);
  // The downloaded notice is opened in a second editor to see what the copy carries.
  ASSERT_TRUE(other.commands->LoadFromFile(got.LocalKalenoFileName(gallery.Folder()), false));
  EXPECT_EQ(other.Get("UDAJE.JMENO"), "Josef Dvořák"); // a sample in place of the person
  // Each personal field filled in before saving comes back empty.
  for (const char* code :
       {"UDAJE.RODCIS", "UDAJE.CISLOOP", "PARTNER.RODCIS", "OBJ.JMENO", "OBJ.ADRESA"})
    EXPECT_EQ(other.Get(code), "") << code;

  // A new record chooses among the categories and authors of the records here.
  TParteMarketplace offering(Options("B"));
  // A fresh marketplace knows no categories until LoadRecords reads the records already stored on
  // side B, which needs no listing request.
  EXPECT_TRUE(offering.Kategorie().isEmpty());
  offering.LoadRecords();
  EXPECT_EQ(offering.Kategorie(), QStringList{"Křesťanské"});
  EXPECT_EQ(offering.Autory(), QStringList{"Pohřební služba Lípa"});
  EXPECT_EQ(offering.ListingRequests(), 0);

  // A second refresh within the minute takes the cached listing.
  const int asked = gallery.ListingRequests();
  ASSERT_TRUE(gallery.Refresh());
  EXPECT_EQ(gallery.ListingRequests(), asked);
  // An expired cache is asked for once and replaced, not asked for at every refresh.
  {
    QFile cache(Options("B").CacheFile);
    // Opening for append leaves the content as is; the modification time is set 120 s back, older
    // than the one-minute life of the cache.
    ASSERT_TRUE(cache.open(QIODevice::Append));
    cache.setFileTime(QDateTime::currentDateTime().addSecs(-120),
                      QFileDevice::FileModificationTime);
  }
  ASSERT_TRUE(gallery.Refresh());
  ASSERT_TRUE(gallery.Refresh());
  // Only the first of the two refreshes fetched the listing; it rewrote the cache, so the second
  // found it fresh.
  EXPECT_EQ(gallery.ListingRequests(), asked + 1);
}

TEST_F(Gallery, ListingEntriesAreCheckedBeforeAnythingIsWritten) {
  TMarketFile record;
  record.fCaption = QStringLiteral("Dobrý záznam");
  // A valid record in the compressed text form the listing carries.
  const QByteArray good = CompressStringToText(record.SaveToString(), false).toLatin1();
  const QByteArray wrongRoot =
      CompressStringToText("<Katalog><Caption>Cizí</Caption></Katalog>", false).toLatin1();
  // An entry is name=time,length,content; the declared length lets the reader check the content it
  // received.
  auto entry = [](const QByteArray& aName, const QByteArray& aContent, qsizetype aLength) {
    return aName + "=20261201120000," + QByteArray::number(aLength) + ',' + aContent + "\r\n";
  };
  // Five entries: a good one, one whose declared length is one byte short, one with a foreign root
  // element, one whose name climbs out with "..", and one whose name does not end in .galerie.
  const QByteArray listing = "[data/4718MUZORKAPJW]\r\ncount=5\r\n" +
                             entry("/file/dobry.galerie", good, good.size()) +
                             entry("/file/kratky.galerie", good, good.size() - 1) +
                             entry("/file/cizi.galerie", wrongRoot, wrongRoot.size()) +
                             entry("/file/../../venku.galerie", good, good.size()) +
                             entry("/file/spustit.sh", good, good.size());
  TParteMarketplace::TOptions options = Options("C");
  options.Base = QStringLiteral("https://127.0.0.1:1/gallery/"); // never asked: the cache is fresh
  // The cache is written just now, so Refresh takes it as fresh and reads it instead of the
  // service.
  Put(options.CacheFile, listing);
  TParteMarketplace gallery(options);
  ASSERT_TRUE(gallery.Refresh());
  EXPECT_EQ(gallery.ListingRequests(), 0);
  QStringList files = QDir(options.Folder).entryList(QDir::Files, QDir::Name);
  // The short entry and the .sh name are not written; the ".." entry lands inside the folder as
  // venku.galerie.
  EXPECT_EQ(files, (QStringList{"cizi.galerie", "dobry.galerie", "venku.galerie"}));
  // Nothing is written two levels up, at the test root.
  EXPECT_FALSE(QFileInfo::exists(fRoot + "venku.galerie"));
  // The foreign root is stored but never listed as a record.
  ASSERT_EQ(gallery.Files().size(), 2);
  EXPECT_EQ(gallery.Files().front().fCaption, "Dobrý záznam");

  // A listing that is not one of the record area leaves the records in use.
  Put(options.CacheFile, "<html>Údržba</html>\r\n\r\n\r\n");
  QString error;
  // The page is not a listing of the record area, so Refresh fails with an error text and keeps
  // the two records it had.
  EXPECT_FALSE(gallery.Refresh(&error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(gallery.Files().size(), 2);
}

TEST_F(Gallery, ARecordIsChangedOnlyByItsAuthorOrTheAdministrator) {
  const QString base = Options("A").Base;
  // The record area is addressed by the code of the record file type.
  const QString records = TParteMarketplace::Code(TParteMarketplaceFileType::ftXml);
  const THttpClient client(Options("A").Http);
  // Builds a record in its stored compressed form, approved when bApproved sets fSchvaleno.
  auto record = [](const char* aCaption, bool bApproved) {
    TMarketFile file;
    file.fCaption = QString::fromUtf8(aCaption);
    if (bApproved) file.fSchvaleno = QDateTime::currentDateTime();
    return CompressStringToText(file.SaveToString(), false).toLatin1();
  };
  // Signs with the side's own gallery key, or with the administrator key for "admin".
  auto write = [&](const char* aSide, const QByteArray& aContent) {
    const QString key =
        QString::fromUtf8(aSide) == u"admin" ? fRoot + "admin.key" : Options(aSide).KeyFile;
    return WriteSignedCloudText(client, base, records, "vzor.galerie", aContent, key);
  };
  // Reads the record straight from the service's storage under the root; empty when it does not
  // exist.
  auto stored = [&] {
    QFile file(fRoot + "gallery/data/" + records + "/file/vzor.galerie");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray first = record("Modré parte", false);
  // The first signed write ties the record to the key of side A.
  ASSERT_TRUE(write("A", first));
  // A stranger can neither change nor withdraw it, nor write unsigned.
  EXPECT_FALSE(write("B", record("Cizí popisek", false)));
  // "!" is the withdrawal content, as the author's own withdrawal at the end shows.
  EXPECT_FALSE(write("B", "!"));
  EXPECT_FALSE(WriteCloudText(client, base, records, "vzor.galerie", "!"));
  // Writing the name .vzor.galerie.key without a signature is refused as well.
  EXPECT_FALSE(WriteCloudText(client, base, records, ".vzor.galerie.key", "cizí klíč"));
  EXPECT_EQ(stored(), first);
  // The author may change it, but not approve it; the administrator may.
  EXPECT_TRUE(write("A", record("Modré parte, opraveno", false)));
  // Setting the approval is refused to the author even with the caption unchanged.
  EXPECT_FALSE(write("A", record("Modré parte, opraveno", true)));
  EXPECT_FALSE(write("B", record("Cizí schválení", true)));
  EXPECT_TRUE(write("admin", record("Modré parte, opraveno", true)));
  // The administrator's approval was stored: the decompressed record has a Schvaleno element.
  EXPECT_TRUE(DecompressTextToBytes(QString::fromLatin1(stored())).contains("<Schvaleno"));
  // The author may still withdraw a record after it was approved.
  EXPECT_TRUE(write("A", "!"));
  EXPECT_EQ(stored(), "!");
}

} // namespace
