// Fonts and text drawing need a QGuiApplication; one is created for the whole
// graphics test program.
#include "../support/gui_application.h"

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TGuiApplicationEnvironment("graphics_tests"));

} // namespace
