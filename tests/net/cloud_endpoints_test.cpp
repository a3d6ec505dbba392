// Listings, writes and stored texts between the client and the service.
#include "net/cloud_endpoints.h"

#include "cloud_test_support.h"

namespace {

// A body is accepted only if its first line names data/<code>, with letter case ignored, and count
// is a number equal to the number of path=value lines after it. Any other body, including HTML,
// FAILED or an empty body, gives no result.
TEST(CloudListing, AcceptsOnlyAWholeListingOfTheArea) {
  const QString code = QStringLiteral("Code");
  struct TCase {
    const char* Body;
    int Entries; // -1: rejected
  } cases[] = {
      {"[data/Code]\r\ncount=0\r\n", 0},
      {"[DATA/code]\ncount=2\n/file/a.1.cloudFile=20240101000000\n/file/b.2.cloudFile=DEL", 2},
      {"[data/Code]\r\ncount=2\r\n/file/a.1.cloudFile=1\r\n", -1},
      {"[data/Code]\r\ncount=1\r\n/file/a=1\r\n/file/b=2\r\n", -1},
      {"[data/Code]\r\ncount=x\r\n", -1},
      {"[data/Other]\r\ncount=0\r\n", -1},
      {"FAILED", -1},
      {"<html><body>count=0</body></html>\n", -1},
      {"[data/Code]\r\ncount=1\r\nno value\r\n", -1},
      {"", -1},
  };
  for (const TCase& c : cases) {
    const auto entries = ParseCloudListing(c.Body, code);
    EXPECT_EQ(entries ? int(entries->size()) : -1, c.Entries) << c.Body;
  }
  const auto two = ParseCloudListing(cases[1].Body, code);
  ASSERT_TRUE(two);
  EXPECT_EQ((*two)[0].Path, "/file/a.1.cloudFile");
  // A value of DEL marks a deleted file, and any other value marks a present one.
  EXPECT_FALSE((*two)[0].Deleted());
  EXPECT_TRUE((*two)[1].Deleted());
}

TEST(CloudListing, MasksTheCode) {
  // MaskedCode keeps the first four characters and adds three dots.
  EXPECT_EQ(MaskedCode("abcdefghijklmnopqrstuvwxyz"), "abcd...");
}

class CloudEndpoints : public TCloudServiceFixture {
protected:
  // The client trusts the test certificate authority and gives up on an idle connection after 5 s.
  THttpClient Client() const {
    THttpOptions options;
    options.CaFile = TestCertificates().Ca;
    options.IdleTimeoutS = 5;
    return THttpClient(options);
  }
};

TEST_F(CloudEndpoints, WritesListsAndReturnsTextsByteForByte) {
  const THttpClient client = Client();
  // The text holds CR LF, a control byte and 0xff, so any conversion on the way in or out would
  // change it.
  const QByteArray text = "VERSION=V1\r\nFILEDATE=20240102030405\r\n\x01\xff\r\n--1234567890\r\n";
  ASSERT_TRUE(WriteCloudText(client, Base(), kCode, "h1.10.cloudFile", text));
  ASSERT_TRUE(WriteCloudText(client, Base(), kCode, "h2.20.cloudFile", "!"));
  const auto entries = RequestCloudListing(client, Base(), kCode);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2);
  // The listing value for h1 is the FILEDATE in its text. h2, whose body is only "!", is listed as
  // deleted.
  EXPECT_EQ((*entries)[0].Line, "/file/h1.10.cloudFile=20240102030405");
  EXPECT_EQ((*entries)[1].Line, "/file/h2.20.cloudFile=DEL");
  const THttpResult stored = client.Get(CloudFileUrl(Base(), kCode, "h1.10.cloudFile"));
  EXPECT_EQ(stored.Status, 200);
  EXPECT_EQ(stored.Body, text);
  QFile raw(AreaFile("h1.10.cloudFile"));
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_EQ(raw.readAll(), text);
}

TEST_F(CloudEndpoints, RefusesUnknownAreasAndNamesOutsideTheArea) {
  const THttpClient client = Client();
  QString error;
  EXPECT_FALSE(RequestCloudListing(client, Base(), "unknownunknownunknown", &error));
  EXPECT_EQ(client.Get(CloudListingUrl(Base(), "unknownunknownunknown")).Body, "FAILED");
  EXPECT_FALSE(WriteCloudText(client, Base(), "unknownunknownunknown", "a.1.cloudFile", "x"));
  // The names refused here are empty, a dot or dots, paths that climb out of the area, and names
  // that could add a listing line or an equals sign.
  for (const char* name : {"", ".", "..", "../../escape", "..\\escape", "a\r\n/file/b=DEL", "a=b"})
    EXPECT_FALSE(WriteCloudText(client, Base(), kCode, name, "x")) << name;
  // The area name itself may not climb out of the root.
  EXPECT_FALSE(WriteCloudText(client, Base(), "..", "a.1.cloudFile", "x"));
  // Nothing was written outside the root, and the area of kCode still holds no file from these
  // attempts.
  EXPECT_FALSE(QFileInfo::exists(fRoot + "escape"));
  EXPECT_EQ(QDir(fRoot + "data/" + kCode + "/file").entryList(QDir::Files).size(), 0);
}

} // namespace
