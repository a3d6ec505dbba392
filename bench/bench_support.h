// Shared by the benchmark programs: the GUI application that fonts need, and
// the realistic notice of tests/data/render (two frames, a line, two pictures,
// about 40 lines of text in 6 items) with the deceased's details filled in and
// its pictures served from that folder.
#pragma once

#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/picture_cache.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <memory>

inline const QString kBenchData = QStringLiteral(KALENO_SOURCE_DIR "/tests/data/render/");

inline void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "kaleno_bench";
  static char* argv[] = {name, nullptr};
  // Initialised by the construction, so it is destroyed before the statics Qt
  // creates while constructing the application.
  static const std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

inline void LoadNoticeInto(TKalenoDrawer& aDrawer) {
  aDrawer.LoadFromFile(kBenchData + QStringLiteral("notice.kaleno"));
  aDrawer.FTextVariables = QStringList{
      QStringLiteral("UDAJE.JMENO=Josef Dvořák"), QStringLiteral("UDAJE.NAROZENI=3. března 1936"),
      QStringLiteral("UDAJE.UMRTI=11. dubna 2023"), QStringLiteral("UDAJE.VEK=87"),
      QStringLiteral("UDAJE.DNES=12. dubna 2023")};
  aDrawer.FOnImageBuffer = [](TCustomRuzozaDrawer*, TDrawObject*, const QString& aName,
                              TBitmap32& aBuffer) {
    LoadPictureFile(aBuffer, kBenchData + QFileInfo(aName).fileName(), false);
  };
}

inline std::unique_ptr<TKalenoDrawer> LoadNotice() {
  EnsureGuiApplication();
  auto drawer = std::make_unique<TKalenoDrawer>();
  LoadNoticeInto(*drawer);
  return drawer;
}

// The whole sheet as printed output, into the drawer's buffer.
inline void RenderOutput(TKalenoDrawer& aDrawer) {
  aDrawer.InitOutputPrinting();
  aDrawer.RenderBuffer(aDrawer.InnerWidth(), aDrawer.InnerHeight(), true);
  aDrawer.FinishOutputPrinting();
}
