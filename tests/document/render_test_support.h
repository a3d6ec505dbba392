// Helpers of the rendering tests: a GUI application for fonts, rendering a
// test document as printed output, and comparing a picture with a reference
// PNG in tests/data/render.
//
// CompareWithReference allows each channel to differ by a tolerance and a
// limited number of pixels to differ by more (antialiasing and glyph
// rasterising may move an edge by a shade). On failure it writes the actual
// picture and a difference picture (differing pixels red, others faded) into
// "render_failures" in the working folder (the build's test folder) for a
// person to look at. With KALENO_UPDATE_RENDER_REFERENCES=1 in the environment
// it writes the reference instead.
#pragma once

#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

QString RenderTestData(const QString& aName);

// The largest difference of one channel (alpha included) between two pixels.
int ChannelDifference(TColor32 a, TColor32 b);

// Loads a document of tests/data/render with its pictures served from that
// folder by name (the way the editor's handler serves the notice's pictures).
std::unique_ptr<TKalenoDrawer> LoadRenderDocument(const QString& aName);

// The sheet as printed output: the inner area rendered in output mode.
TBitmap32 RenderSheet(TCustomRuzozaDrawer& aDrawer);

::testing::AssertionResult CompareWithReference(const TBitmap32& aActual,
                                                const QString& aReferenceName, int aTolerance = 40,
                                                double aMaxDiffering = 0.002);
