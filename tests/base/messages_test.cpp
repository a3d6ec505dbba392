/*
 * Tests that the warning and confirmation helpers route through installable handlers. With no
 * handlers, a confirmation answers false and a warning does nothing. An installed handler receives
 * the formatted text, and a ConfirmationFmt handler, once set, receives the raw format and its
 * arguments instead. FormatMessage is checked separately for how it fills numbered placeholders.
 */
#include "base/messages.h"

#include <gtest/gtest.h>

namespace {

// Restores whatever handlers were installed before the test.
class MessagesTest : public ::testing::Test {
protected:
  // SetMessageHandlers returns the handlers it replaces. Saving them here and reinstalling them in
  // TearDown keeps a test's lambdas, which capture locals, from staying installed after the test
  // ends.
  void SetUp() override { fSaved = SetMessageHandlers({}); }
  void TearDown() override { SetMessageHandlers(fSaved); }
  TMessageHandlers fSaved;
};

} // namespace

TEST_F(MessagesTest, WithoutHandlersNothingIsConfirmed) {
  EXPECT_FALSE(AskConfirmation(QStringLiteral("Smazat?")));
  EXPECT_FALSE(AskConfirmationFmt(QStringLiteral("Smazat %1?"), {QStringLiteral("a")}));
  ShowWarning(QStringLiteral("Pozor")); // must not block or throw
}

TEST_F(MessagesTest, HandlersReceiveTheCalls) {
  QStringList seen;
  TMessageHandlers handlers;
  handlers.Warning = [&](const QString& t) { seen << QStringLiteral("W:") + t; };
  handlers.Confirmation = [&](const QString& t) {
    seen << QStringLiteral("C:") + t;
    return true;
  };
  SetMessageHandlers(handlers);
  ShowWarningFmt(QStringLiteral("Soubor %1 chybí"), {QStringLiteral("a.kaleno")});
  EXPECT_TRUE(AskConfirmationFmt(QStringLiteral("Uložit %1?"), {QStringLiteral("b")}));
  EXPECT_EQ(seen, QStringList(
                      {QStringLiteral("W:Soubor a.kaleno chybí"), QStringLiteral("C:Uložit b?")}));

  // With ConfirmationFmt set, AskConfirmationFmt passes it the unformatted text and the argument
  // list. The recorded entry is therefore "F:%1 a %2|x,y", and its false answer is the result.
  handlers.ConfirmationFmt = [&](const QString& f, const QStringList& a) {
    seen << QStringLiteral("F:") + f + u'|' + a.join(u',');
    return false;
  };
  SetMessageHandlers(handlers);
  EXPECT_FALSE(
      AskConfirmationFmt(QStringLiteral("%1 a %2"), {QStringLiteral("x"), QStringLiteral("y")}));
  EXPECT_EQ(seen.last(), QStringLiteral("F:%1 a %2|x,y"));
}

TEST(FormatMessage, ReplacesNumberedArguments) {
  const QStringList args = {QStringLiteral("A"), QStringLiteral("%2"), QStringLiteral("C")};
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"%1-%3", "A-C"},       {"%2 stays", "%2 stays"}, // argument texts are not scanned again
      {"%4 %0 %", "%4 %0 %"}, {"100% %1%", "100% A%"},  {"%10", "%10"},
  };
  // In these cases %1 and %3 are replaced, %4 and %0 have no argument and stay, a lone % and the %
  // in "100%" stay, and "%10" is kept whole rather than read as %1 followed by 0.
  for (const auto& c : cases)
    EXPECT_EQ(FormatMessage(QString::fromUtf8(c.format), args), QString::fromUtf8(c.expected))
        << c.format;
}
