// The notice canvas: its sheet, layers and the layer operations.
#include "document/kaleno_drawer.h"
#include "document/text_object.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The Kaleno canvas is checked beside a plain TCustomRuzozaDrawer, so the test pins that the sheet
// size and fit-to-size differ from the base drawer's defaults.
TEST(KalenoDrawer, SheetAndLayerNames) {
  TKalenoDrawer drawer;
  EXPECT_EQ(drawer.InnerWidth(), 2100);
  EXPECT_EQ(drawer.InnerHeight(), 2970);
  EXPECT_TRUE(drawer.FitToSize());
  EXPECT_FALSE(drawer.FAllowColorSmoothing);
  EXPECT_EQ(KalenoLayerNames()[0], "Papír v pozadí");
  EXPECT_EQ(KalenoLayerNames()[5], "Překryv - vrstva 5");
  TCustomRuzozaDrawer generic;
  EXPECT_EQ(generic.InnerWidth(), 1024);
  EXPECT_FALSE(generic.FitToSize());
}

class KalenoLayers : public ::testing::Test {
protected:
  void SetUp() override {
    for (int layer = 0; layer < KalenoLayerCount; ++layer) {
      TDrawObject* item = drawer.Add<TTextObject>(true);
      item->LayerIndex = layer;
      // X encodes the layer, so after an offset or mirror each item's expected position can be
      // computed from its index alone.
      item->X = 100 + layer;
      item->Y = 200;
      item->Width = 300;
      items.push_back(item);
    }
  }
  TKalenoDrawer drawer;
  std::vector<TDrawObject*> items;
};

TEST_F(KalenoLayers, OffsetMovesTheLayerAndTheOnesAbove) {
  EXPECT_TRUE(drawer.HasLayer(5));
  EXPECT_FALSE(drawer.HasLayer(6));
  // Only layers 3 and above shift: item 4 goes from (104, 200) to (114, 195), while item 2 stays
  // at (102, 200).
  drawer.OffsetItems(3, 10, -5);
  for (int layer = 0; layer < KalenoLayerCount; ++layer) {
    const bool moved = layer >= 3;
    EXPECT_DOUBLE_EQ(items[layer]->X, 100 + layer + (moved ? 10 : 0)) << layer;
    EXPECT_DOUBLE_EQ(items[layer]->Y, moved ? 195 : 200) << layer;
  }
  drawer.OffsetItems(0, 1, 1); // layer 0 means every object
  // Item 5 was already at Y 195 from the first offset, so it ends at 196, and item 0 at 201.
  EXPECT_DOUBLE_EQ(items[0]->Y, 201);
  EXPECT_DOUBLE_EQ(items[5]->Y, 196);
}

// Alignment flips only for a caption holding a dotted %A.B% code, in either caption; centred text
// keeps its alignment.
TEST_F(KalenoLayers, MirrorTouchesOneLayerAndFlipsDataCaptions) {
  struct TCase {
    const char* Primary;
    const char* Secondary;
    int Alignment;
    int Expected;
  } cases[] = {
      {"%UDAJE.JMENO%", "", taLeftJustify, taRightJustify},
      {"", "%ZAVER.TEXT%", taRightJustify, taLeftJustify},
      {"%UDAJE.JMENO%", "", taCenter, taCenter},
      {"100 %", "", taLeftJustify, taLeftJustify}, // no dotted code
      {"Jan.", "", taLeftJustify, taLeftJustify},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Primary);
    // X is reset each round because mirroring replaces it: 2100 - 100 - 300 = 1700.
    items[3]->X = 100;
    items[3]->PrimaryCaption = c.Primary;
    items[3]->SecondaryCaption = c.Secondary;
    items[3]->Alignment = c.Alignment;
    // Item 2 shares the caption but lies on layer 2, so mirroring layer 3 leaves its X and
    // alignment alone.
    items[2]->Alignment = taLeftJustify;
    items[2]->PrimaryCaption = c.Primary;
    drawer.MirrorItems(3);
    EXPECT_DOUBLE_EQ(items[3]->X, 2100 - 400);
    EXPECT_EQ(items[3]->Alignment, c.Expected);
    EXPECT_DOUBLE_EQ(items[2]->X, 102);
    EXPECT_EQ(items[2]->Alignment, taLeftJustify);
  }
  // Layer 0 reaches item 2 too: 2100 - 102 - 300 gives 1698, written as 2100 - 402.
  drawer.MirrorItems(0);
  EXPECT_DOUBLE_EQ(items[2]->X, 2100 - 402);
}

TEST_F(KalenoLayers, RequestUpdateForgetsDirtyAreasAndNotifies) {
  int changes = 0;
  drawer.FOnChange = [&](TCustomRuzozaDrawer*) { ++changes; };
  drawer.FBufferRects = {QRect(1, 2, 3, 4)};
  drawer.FBufferPainted = true;
  drawer.FNicePainting = true;
  drawer.RequestUpdate();
  EXPECT_TRUE(drawer.FBufferRects.isEmpty());
  EXPECT_FALSE(drawer.FBufferPainted);
  EXPECT_FALSE(drawer.FNicePainting);
  EXPECT_EQ(changes, 1);
}

} // namespace
