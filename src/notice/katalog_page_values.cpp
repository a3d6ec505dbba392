// Text variables of a printed catalogue page (see katalog_page_values.h).
#include "notice/katalog_page_values.h"

#include "catalog/kaleno_katalog.h"
#include "document/ruzoza_drawer.h"

#include <QFileInfo>

TKatalogInfo KatalogInfoForPage(const TKalenoKatalog& aKatalog, const TKalenoKatalogPage& aPage) {
  TKatalogInfo info;
  info.Caption = aKatalog.Caption();
  info.Verze = aKatalog.Version();
  info.Autor = aKatalog.Author();
  info.Popis = aKatalog.Popis();
  info.FileName = QFileInfo(aKatalog.FileName()).fileName();
  info.Created = aKatalog.CreationDate();
  info.Modified = aKatalog.LastModifiedDate();
  info.PageCount = aKatalog.Count();
  info.PageCaption = aPage.Caption();
  info.PageNumber = aPage.GetPageNumber();
  return info;
}

void ApplyKatalogPageValues(TCustomRuzozaDrawer& aDrawer, const TKalenoKatalog& aKatalog,
                            const TKalenoKatalogPage& aPage, TParteLibrary* aLibrary) {
  TNoticeValues model(aLibrary);
  model.SetPainter(&aDrawer);
  model.SetKatalog(KatalogInfoForPage(aKatalog, aPage));
  model.LoadStoredValues(aDrawer.FStoredVariables);
  model.StoreValues();
  aDrawer.UpdateTextObjects();
}
