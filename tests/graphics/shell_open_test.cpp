/*
 * Tests the checks made before the desktop opens something. IsShellURLAllowed passes only http,
 * https and mailto addresses that name a host or a recipient. ShellOpenCommand turns a path or an
 * address into a TShellCommand: a program to start with its arguments, a URL to open, or a
 * refusal.
 */
#include "graphics/shell_open.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

// Nothing here launches a program or a browser: only the refusals and the commands
// that would be run are checked.

TEST(ShellOpenTest, OnlyWebAndMailAddressesAreAllowed) {
  // The scheme is matched in any case. mailto without a recipient and http without a host are
  // refused, as are other schemes and bare paths.
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://kaleno.example/galerie?id=5", true},
      {"http://localhost:800/kaleno", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"mailto:podpora@kaleno.example", true},
      {"mailto:", false},
      {"http:///bez-hostitele", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/a", false},
      {"smb://server/share", false},
      {"data:text/html,<b>x</b>", false},
      {"/usr/bin/xterm", false},
      {"notepad.exe", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsShellURLAllowed(QUrl(QString::fromUtf8(c.url), QUrl::StrictMode)), c.allowed)
        << c.url;
  // A null string throws, while a blank string or a refused scheme just returns false.
  EXPECT_THROW(ShellOpenURL(QString()), std::invalid_argument);
  EXPECT_FALSE(ShellOpenURL("   "));
  EXPECT_FALSE(ShellOpenURL("file:///etc/passwd"));
  EXPECT_FALSE(ShellOpenURL("javascript:alert(1)"));
  EXPECT_FALSE(ShellOpen("file:///etc/passwd"));
}

TEST(ShellOpenTest, ProgramsGetArgumentListsAndDocumentsFileUrls) {
  QTemporaryDir dir;
  // Shell metacharacters in the name and in the parameters, plus an empty parameter, must all
  // reach the program unchanged and separate, so nothing passes through a shell.
  const QString script = dir.filePath("tisk; rm -rf ~.sh");
  {
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  }
  const QStringList params = {"--soubor", "Parte $(whoami) & \"x\".kaleno", ""};
  TShellCommand command = ShellOpenCommand(script, params);
  ASSERT_EQ(command.Kind, TShellCommand::StartProgram);
  EXPECT_EQ(command.Program, QFileInfo(script).absoluteFilePath());
  EXPECT_EQ(command.Arguments, params); // passed on untouched, one by one
  // The working folder defaults to the program's own folder; the third argument replaces it.
  EXPECT_EQ(QDir(command.WorkingFolder), QDir(dir.path()));
  EXPECT_EQ(ShellOpenCommand(script, {}, "/tmp").WorkingFolder, "/tmp");

  // An executable bit alone (as on memory cards) does not make a document a program.
  const QString document = dir.filePath("parte #1.kaleno");
  {
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<RuzozaIcon/>");
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  }
  // A document with the executable bit is opened as a file URL, and its arguments are dropped; a
  // folder is opened the same way.
  command = ShellOpenCommand(document, {"--ignored"});
  ASSERT_EQ(command.Kind, TShellCommand::OpenUrl);
  EXPECT_EQ(command.Url, QUrl::fromLocalFile(QFileInfo(document).absoluteFilePath()));
  EXPECT_EQ(ShellOpenCommand(dir.path()).Kind, TShellCommand::OpenUrl);

  // A missing file, a blank string and a javascript address are refused, while a web address
  // becomes OpenUrl.
  EXPECT_EQ(ShellOpenCommand(dir.filePath("neni.txt")).Kind, TShellCommand::Refused);
  EXPECT_EQ(ShellOpenCommand("  ").Kind, TShellCommand::Refused);
  EXPECT_EQ(ShellOpenCommand("https://kaleno.example").Kind, TShellCommand::OpenUrl);
  EXPECT_EQ(ShellOpenCommand("javascript://x").Kind, TShellCommand::Refused);
  EXPECT_FALSE(ShellOpen(dir.filePath("neni.txt")));
}
