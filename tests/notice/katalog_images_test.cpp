// Pictures inserted in bulk into catalogue pages: the questions, which file
// goes into which field, and the further pages made as copies of the current.
#include "notice/katalog_images.h"

#include "catalog/kaleno_katalog.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "notice/stored_value.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include "../support/katalog_page_slots.h"

namespace {

QStringList Files(int n, const QString& aPrefix = QStringLiteral("f")) {
  QStringList files;
  for (int i = 1; i <= n; ++i) files << QStringLiteral("/obr/%1%2.png").arg(aPrefix).arg(i);
  return files;
}

// A scripted user: answers in order, and keeps the questions asked.
struct TAnswers {
  std::vector<bool> Answers;
  QStringList Asked;
  TKatalogQuestion Ask() {
    return [this](const QString& aText) {
      Asked << aText;
      const size_t i = size_t(Asked.size() - 1);
      return i < Answers.size() && Answers[i];
    };
  }
};

// Files whose name holds "bad" fail their check.
bool Good(const QString& aFile) {
  return !aFile.contains(QStringLiteral("bad"));
}

} // namespace

TEST(KatalogImages, QuestionsAndWhatGoesWhere) {
  const struct {
    const char* Case;
    QStringList Files;
    int Empty;
    std::vector<bool> Answers;
    QStringList Asked;
    bool Proceed;
    QStringList Current;
    QStringList NewPages;
  } cases[] = {
      {"fewer files than fields", Files(2), 3, {}, {}, true, Files(2), {}},
      {"more files, new pages",
       Files(5),
       3,
       {true},
       {"Chcete vytvářet další stránky pro 5 obrázků podle aktuální?"},
       true,
       Files(3),
       Files(5).mid(3)},
      {"only the current page",
       Files(5),
       2,
       {false, true},
       {"Chcete vytvářet další stránky pro 5 obrázků podle aktuální?",
        "Chcete doplnit 2 obrázky na aktuální stránku?"},
       true,
       Files(2),
       {}},
      {"neither",
       Files(2),
       1,
       {false, false},
       {"Chcete vytvářet další stránky pro 2 obrázky podle aktuální?",
        "Chcete doplnit 1 obrázek na aktuální stránku?"},
       false,
       {},
       {}},
      {"no empty field, no pages: nothing to fill",
       Files(3),
       0,
       {false},
       {"Chcete vytvářet další stránky pro 3 obrázky podle aktuální?"},
       false,
       {},
       {}},
      {"32 files are not checked",
       Files(31) << QStringLiteral("/obr/bad.png"),
       1,
       {true},
       {"Chcete vytvářet další stránky pro 32 obrázků podle aktuální?"},
       true,
       Files(1),
       (Files(31) << QStringLiteral("/obr/bad.png")).mid(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TAnswers user{c.Answers, {}};
    const TKatalogImagePlan plan = PlanKatalogImages(c.Files, c.Empty, user.Ask(), Good);
    EXPECT_EQ(user.Asked, c.Asked);
    EXPECT_EQ(plan.Proceed, c.Proceed);
    EXPECT_EQ(plan.CurrentPage, c.Current);
    EXPECT_EQ(plan.NewPages, c.NewPages);
    EXPECT_FALSE(plan.CheckEach);
  }
}

TEST(KatalogImages, ManyFilesAreCheckedAtOnceOrEachInItsTurn) {
  const QString check = QStringLiteral("Chcete vkládat jen existující a validní obrázky?\r\n\r\n"
                                       "Program provede kontrolu souborů.");
  // 40 files, two of them broken: removed up front after the question.
  QStringList files = Files(38);
  files.insert(0, QStringLiteral("/obr/bad1.png"));
  files.insert(10, QStringLiteral("/obr/bad2.png"));
  TAnswers yes{{true, true, true}, {}};
  TKatalogImagePlan plan = PlanKatalogImages(files, 4, yes.Ask(), Good);
  ASSERT_EQ(yes.Asked.size(), 3);
  EXPECT_EQ(yes.Asked[1], check);
  EXPECT_EQ(yes.Asked[2], QStringLiteral("Program odstranil 2 obrázky, chcete zbylých 38 vložit?"));
  EXPECT_TRUE(plan.Proceed);
  EXPECT_EQ(plan.CurrentPage, Files(4));
  EXPECT_EQ(plan.NewPages, Files(38).mid(4));

  // Declining the remainder ends the command.
  TAnswers no{{true, true, false}, {}};
  EXPECT_FALSE(PlanKatalogImages(files, 4, no.Ask(), Good).Proceed);

  // 120 files: nothing is tested up front; the current page's broken one
  // leaves its field empty, the rest are tested when their page is made.
  int tested = 0;
  const TImageFileTest counting = [&tested](const QString& aFile) {
    ++tested;
    return Good(aFile);
  };
  files = Files(120);
  files[1] = QStringLiteral("/obr/bad.png");
  TAnswers many{{true, true}, {}};
  plan = PlanKatalogImages(files, 3, many.Ask(), counting);
  EXPECT_EQ(many.Asked.size(), 2);
  EXPECT_TRUE(plan.CheckEach);
  EXPECT_EQ(tested, 3);
  EXPECT_EQ(plan.CurrentPage, (QStringList{files[0], QString(), files[2]}));
  EXPECT_EQ(plan.NewPages.size(), 117);
}

namespace {

// A page with aSlots picture places "%KATALOG.IMAGEnn%" and a model value in each.
QByteArray ModelPage(int aSlots) {
  TKalenoDrawer drawer;
  for (int n = 1; n <= aSlots; ++n) {
    auto* item = drawer.Add<TImageObject>();
    item->ImageName = u'%' + KatalogImageCode(n) + u'%';
    item->LayerIndex = 3;
    item->SetBounds(100, 100 + 300 * n, 200, 200);
    drawer.FStoredVariables << KatalogImageField(n) + u'=' +
                                   EncodeStoredValue(QStringLiteral("/obr/model.png"));
  }
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  drawer.SaveAllToStream(buffer);
  return out;
}

} // namespace

TEST(KatalogImages, FurtherPagesAreCopiesWithTheNextFilesInTheirSlots) {
  TKalenoKatalog katalog;
  TKalenoKatalogPage* model = katalog.AddPage();
  model->SetCaption(QStringLiteral("Fotografie"));
  model->SetPageOriginalFileName(QStringLiteral("/vzory/galerie.kaleno"));
  model->SetPageData(ModelPage(3));

  // 7 files over pages of 3 slots; the fifth fails its check and its slot stays empty.
  QStringList files = Files(7);
  files[4] = QStringLiteral("/obr/bad.png");
  EXPECT_EQ(AppendKatalogImagePages(katalog, *model, files, Good), 3);
  ASSERT_EQ(katalog.PageCount(), 4);
  const QStringList expected[] = {
      {files[0], files[1], files[2]}, {files[3], QString(), files[5]}, {files[6], "", ""}};
  for (int p = 2; p <= 4; ++p) {
    SCOPED_TRACE(p);
    const TKalenoKatalogPage* page = katalog.PageNumber(p);
    EXPECT_EQ(page->Caption(), QStringLiteral("Fotografie"));
    EXPECT_EQ(page->PageOriginalFileName(), QStringLiteral("galerie.kaleno"));
    EXPECT_TRUE(page->TabVisible());
    EXPECT_EQ(KatalogSlotValues(page->PageData(), 3), expected[p - 2]);
  }
  EXPECT_EQ(KatalogSlotValues(model->PageData(), 3),
            QStringList(3, QStringLiteral("/obr/model.png")));

  // A model without picture places makes no pages (and does not loop).
  TKalenoKatalog plain;
  TKalenoKatalogPage* bare = plain.AddPage();
  bare->SetPageData(ModelPage(0));
  EXPECT_EQ(AppendKatalogImagePages(plain, *bare, Files(2), Good), 0);
  EXPECT_EQ(plain.PageCount(), 1);
}
