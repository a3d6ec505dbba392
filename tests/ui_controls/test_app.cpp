/*
 * Creates one QApplication the first time a test asks for it and deletes it in a GoogleTest
 * environment's TearDown, which runs after every test has finished.
 */
#include "test_app.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

int gArgc = 1;
char gName[] = "kaleno_ui_controls_tests";
char* gArgv[] = {gName, nullptr};
std::unique_ptr<QApplication> gApp;

class TQtAppEnvironment : public ::testing::Environment {
public:
  void TearDown() override { gApp.reset(); }
};

[[maybe_unused]] const auto* gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtAppEnvironment);

} // namespace

void EnsureTestApp() {
  if (!QApplication::instance()) gApp = std::make_unique<QApplication>(gArgc, gArgv);
}
