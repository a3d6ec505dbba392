// Work that must grow linearly with the number of objects: a damaged or hostile
// document with tens of thousands of objects must not freeze the editor.
//
// The checks compare two sizes in one process (ten times the objects may cost
// at most a small multiple of ten times the time), so they hold on slow and
// sanitizer builds alike; a quadratic walk costs about a hundred times more.
#include "document/kaleno_drawer.h"

#include <QBuffer>

#include <algorithm>
#include <chrono>
#include <functional>

#include <gtest/gtest.h>

namespace {

QByteArray CellDocument(int aCount) {
  QByteArray xml = "<RuzozaIcon innerWidth=\"2100\" innerHeight=\"2970\">";
  for (int i = 0; i < aCount; ++i)
    xml += "<Item class=\"cell\" X=\"" + QByteArray::number(i % 2000) + "\" Y=\"" +
           QByteArray::number(i / 20) + "\" Width=\"20\" Height=\"20\"/>";
  return xml + "</RuzozaIcon>";
}

// Best of three, in seconds.
double BestTime(const std::function<void()>& aWork) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    aWork();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return std::max(best, 1e-6);
}

constexpr int kSmall = 2000;
constexpr int kLarge = 20000;
// Linear: about 10. Quadratic: about 100.
constexpr double kMaxRatio = 35;

void LoadDocument(TKalenoDrawer& aDrawer, QByteArray aBytes) {
  QBuffer buffer(&aBytes);
  buffer.open(QIODevice::ReadOnly);
  aDrawer.LoadFromStream(buffer);
}

TEST(LinearScaling, LoadingADocument) {
  const auto load = [](const QByteArray& aBytes) {
    return [aBytes] {
      TKalenoDrawer drawer;
      LoadDocument(drawer, aBytes);
      ASSERT_GT(drawer.DrawList().Count(), 0);
    };
  };
  const double small = BestTime(load(CellDocument(kSmall)));
  const double large = BestTime(load(CellDocument(kLarge)));
  EXPECT_LT(large / small, kMaxRatio) << small << " s vs " << large << " s";
}

TEST(LinearScaling, VisitingEveryObject) {
  TKalenoDrawer small, large;
  LoadDocument(small, CellDocument(kSmall));
  LoadDocument(large, CellDocument(kLarge));
  int visits = 0;
  const auto visit = [&visits](TKalenoDrawer& aDrawer) {
    return [&] { aDrawer.ProcessEx([&](TDrawObject*) { ++visits; }); };
  };
  const double smallTime = BestTime(visit(small));
  const double largeTime = BestTime(visit(large));
  EXPECT_EQ(visits, 3 * (kSmall + kLarge));
  EXPECT_LT(largeTime / smallTime, kMaxRatio) << smallTime << " s vs " << largeTime << " s";
}

} // namespace
