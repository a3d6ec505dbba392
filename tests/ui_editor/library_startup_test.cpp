// The editor at start: the manual the program carries becomes the library's
// manual, every value field has its library entry, the changed library is
// saved at once, "%caption%" headings read the control's caption, and an
// edited manual page reaches the working copy a second later.

#include "library/parte_library.h"
#include "ui/editor/parte_form.h"
#include "ui_test_support.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(LibraryStartup, ManualEntriesAndCaptionsAtStart) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TParteLibrary& library = *form->Library();
  EXPECT_TRUE(QFileInfo::exists(form->LastManualFile()));
  ASSERT_NE(library.GetManuals(u"a0000"), nullptr) << "the built-in manual was loaded";

  for (const char* code : {"UDAJE.TITUL", "ZAVER.TEXTEM", "BASEN.VYBER", "MANUALS", "TRANSLATION"})
    EXPECT_NE(library.GetItems(QString::fromLatin1(code)), nullptr) << code;
  EXPECT_FALSE(library.Changed()) << "the seeded library was saved at start";
  TParteLibrary saved(box.Root() + QStringLiteral("Library.xml"));
  EXPECT_NE(saved.GetItems(u"ZAVER.TEXTEM"), nullptr);
  EXPECT_NE(saved.GetManuals(u"a0000"), nullptr);

  // "%caption%" reads the caption of the control of that name.
  const struct {
    const char* name;
    const char* caption;
  } cases[] = {{"panProcessButtons.bProcessUdaje", "Údaje"}, {"panProcessButtons.nic", ""}};
  for (const auto& c : cases) {
    TManualEntry* page = library.CreateNewManual(QString::fromLatin1(c.name), true);
    page->fCaption = QStringLiteral("%caption%");
    EXPECT_EQ(page->Caption(), QString::fromUtf8(c.caption)) << c.name;
  }

  // An edit of a page is saved into the working copy a second later.
  library.GetManuals(u"a0000")->fCaption = QStringLiteral("Upravená nápověda");
  form->ManualEdited();
  const auto savedCaption = [&] {
    TParteLibrary copy;
    const TManualEntry* page =
        copy.LoadManualsFromFile(form->LastManualFile()) ? copy.GetManuals(u"a0000") : nullptr;
    return page ? page->Caption() : QString();
  };
  // Waited for, not timed: a sanitizer build on a busy machine runs the timer late.
  EXPECT_TRUE(QTest::qWaitFor([&] { return savedCaption() == u"Upravená nápověda"_qs; }, 30000))
      << savedCaption().toStdString();
}

} // namespace
