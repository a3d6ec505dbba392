// A QGuiApplication for the whole of a test program: fonts and text drawing
// need one, and GoogleTest's main does not make it. A program registers the
// environment once, in one of its files:
//   const auto* const kEnvironment =
//       ::testing::AddGlobalTestEnvironment(new TGuiApplicationEnvironment("graphics_tests"));
// CTest runs the programs on the offscreen platform; run by hand they use it too.
// A program whose other tests want no application calls EnsureGuiApplication()
// from the SetUpTestSuite of the suites that draw instead.
#pragma once

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

class TGuiApplicationEnvironment : public ::testing::Environment {
public:
  explicit TGuiApplicationEnvironment(std::string aProgramName) : fName(std::move(aProgramName)) {}

  void SetUp() override {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    fApp = std::make_unique<QGuiApplication>(fArgc, fArgv);
  }
  void TearDown() override { fApp.reset(); }

private:
  std::string fName;
  int fArgc = 1;
  char* fArgv[2] = {fName.data(), nullptr};
  std::unique_ptr<QGuiApplication> fApp;
};

// Starts the program's QGuiApplication (offscreen unless the platform is set)
// unless one runs already; it lives until the program ends.
inline void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "kaleno_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}
