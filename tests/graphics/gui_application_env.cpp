// Fonts and text drawing need a QGuiApplication; one is created for the whole
// graphics test program (CTest runs it on the offscreen platform).
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TGuiApplicationEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    fApp = std::make_unique<QGuiApplication>(fArgc, fArgv);
  }
  void TearDown() override { fApp.reset(); }

private:
  int fArgc = 1;
  char fName[16] = "graphics_tests";
  char* fArgv[2] = {fName, nullptr};
  std::unique_ptr<QGuiApplication> fApp;
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TGuiApplicationEnvironment);

} // namespace
