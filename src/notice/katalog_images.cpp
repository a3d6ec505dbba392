// Pictures inserted in bulk into catalogue pages (see katalog_images.h).
#include "notice/katalog_images.h"

#include "base/text_utils.h"
#include "catalog/kaleno_katalog.h"
#include "document/kaleno_drawer.h"
#include "notice/stored_value.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <stdexcept>

QString KatalogImageCode(int aSlot) {
  return QStringLiteral("KATALOG.IMAGE%1").arg(aSlot, 2, 10, QLatin1Char('0'));
}

QString KatalogImageField(int aSlot) {
  return QStringLiteral("eKatalogImage%1").arg(aSlot, 2, 10, QLatin1Char('0'));
}

bool LoadsAsImage(const QString& aFile) {
  if (!QFileInfo(aFile).isFile()) return false;
  QImageReader reader(aFile);
  return !reader.read().isNull();
}

namespace {

QString Pictures(qsizetype n) {
  return PluralCount(n, u"obrázek", u"obrázky", u"obrázků");
}

// "zbylý 1", "zbylé 2", "zbylých 5": the adjective follows the number.
QString Remaining(qsizetype n) {
  const QString word = n == 1             ? QStringLiteral("zbylý")
                       : n >= 2 && n <= 4 ? QStringLiteral("zbylé")
                                          : QStringLiteral("zbylých");
  return word + u' ' + QString::number(n);
}

} // namespace

TKatalogImagePlan PlanKatalogImages(const QStringList& aFiles, int aEmptyFields,
                                    const TKatalogQuestion& aAsk, const TImageFileTest& aCheck) {
  TKatalogImagePlan plan;
  if (aFiles.isEmpty()) return plan;
  const auto ask = [&aAsk](const QString& aText) { return aAsk && aAsk(aText); };
  const qsizetype empty = std::max(0, aEmptyFields);
  if (empty >= aFiles.size()) {
    plan.Proceed = true;
    plan.CurrentPage = aFiles;
    return plan;
  }
  if (!ask(QStringLiteral("Chcete vytvářet další stránky pro %1 podle aktuální?")
               .arg(Pictures(aFiles.size())))) {
    if (empty == 0 ||
        !ask(QStringLiteral("Chcete doplnit %1 na aktuální stránku?").arg(Pictures(empty))))
      return plan;
    plan.Proceed = true;
    plan.CurrentPage = aFiles.mid(0, empty);
    return plan;
  }
  QStringList files = aFiles;
  if (files.size() > kKatalogImageAskCheck && aCheck &&
      ask(QStringLiteral("Chcete vkládat jen existující a validní obrázky?\r\n\r\n"
                         "Program provede kontrolu souborů."))) {
    if (files.size() > kKatalogImageCheckAtOnce) {
      plan.CheckEach = true;
    } else {
      QStringList good;
      for (const QString& f : files)
        if (aCheck(f)) good << f;
      const qsizetype removed = files.size() - good.size();
      if (good.isEmpty()) return plan;
      if (removed > 0 && !ask(QStringLiteral("Program odstranil %1, chcete %2 vložit?")
                                  .arg(Pictures(removed), Remaining(good.size()))))
        return plan;
      files = good;
    }
  }
  plan.Proceed = true;
  const qsizetype here = std::min(empty, files.size());
  for (qsizetype i = 0; i < here; ++i)
    plan.CurrentPage << (!plan.CheckEach || aCheck(files[i]) ? files[i] : QString());
  plan.NewPages = files.mid(here);
  return plan;
}

namespace {

void SetStored(QStringList& aLines, const QString& aName, const QString& aValue) {
  for (qsizetype i = 0; i < aLines.size(); ++i) {
    const qsizetype eq = aLines[i].indexOf(u'=');
    const QString name = eq < 0 ? aLines[i] : aLines[i].left(eq);
    if (name.trimmed().compare(aName, Qt::CaseInsensitive) != 0) continue;
    if (aValue.isEmpty())
      aLines.removeAt(i);
    else
      aLines[i] = aName + u'=' + aValue;
    return;
  }
  if (!aValue.isEmpty()) aLines << aName + u'=' + aValue;
}

bool HasSlot(const TCustomRuzozaDrawer& aDrawer, int aSlot) {
  const QString code = KatalogImageCode(aSlot);
  for (const TDrawObject* item : aDrawer.DrawList())
    if (item->ImageName.contains(code, Qt::CaseInsensitive)) return true;
  return false;
}

} // namespace

QByteArray FillKatalogPageCopy(const QByteArray& aModel, const QStringList& aFiles,
                               qsizetype& aNext, const TImageFileTest& aCheck) {
  TKalenoDrawer drawer;
  QByteArray data = aModel;
  QBuffer in(&data);
  in.open(QIODevice::ReadOnly);
  if (data.isEmpty() || !drawer.LoadFromStream(in))
    throw std::runtime_error("the model page holds no readable notice");
  for (int slot = 1; slot <= kKatalogImageSlotLimit && HasSlot(drawer, slot); ++slot) {
    QString file;
    if (aNext < aFiles.size()) {
      file = aFiles[aNext++];
      if (aCheck && !aCheck(file)) file.clear();
    }
    SetStored(drawer.FStoredVariables, KatalogImageField(slot),
              file.isEmpty() ? QString() : EncodeStoredValue(file));
  }
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  drawer.SaveAllToStream(buffer);
  return out;
}

int AppendKatalogImagePages(TKalenoKatalog& aKatalog, const TKalenoKatalogPage& aModel,
                            const QStringList& aFiles, const TImageFileTest& aCheck) {
  const QByteArray model = aModel.PageData();
  const QString caption = aModel.Caption();
  const QString source = aModel.PageOriginalFileName();
  int added = 0;
  qsizetype next = 0;
  while (next < aFiles.size()) {
    const qsizetype before = next;
    QByteArray data = FillKatalogPageCopy(model, aFiles, next, aCheck);
    if (next == before) break; // the model has no picture slots
    TKalenoKatalogPage* page = aKatalog.AddPage();
    page->SetCaption(caption);
    page->SetPageOriginalFileName(source);
    page->SetTabVisible(true);
    page->SetPageData(data);
    ++added;
  }
  return added;
}
