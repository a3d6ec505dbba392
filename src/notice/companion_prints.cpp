/*
 * Builds companion prints of a notice, one of the kinds listed in CompanionKinds, into a target
 * drawer. BuildCompanion loads the source notice into a TKalenoDrawer and the kind's design into
 * the target. KeepDesign then carries over the name's font face, the frame and the symbol. The
 * source's stored variables are copied along with four entries that record where the print came
 * from, and TNoticeValues fills the texts from them. The newspaper kind is then made monochrome
 * and laid out as a single column. NoticeContentId hashes a document's drawing and stored values,
 * leaving the companion entries out, so SourceChanged can tell whether the source was edited
 * since.
 */
#include "notice/companion_prints.h"

#include "base/content_install.h"
#include "base/data_folders.h"
#include "base/text_utils.h"
#include "document/content_flow.h"
#include "document/draw_object.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "notice/notice_values.h"
#include "notice/paper_size.h"
#include "notice/stored_value.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kColumnMargin = 30;          // the rule round a newspaper notice, from the edge
constexpr int kColumnPadding = 25;         // text inside the rule
constexpr int kColumnGap = 14;             // between the texts of the column
// The column's type is scaled by its width divided by this, within 0.55 to 1.6.
constexpr double kColumnDesignWidth = 920; // the width the newspaper design is set for

// These four names are left out of the content hash, and the source's own copies are dropped
// before new ones are written, so they never pile up across prints.
const QString kStoredSource = QStringLiteral("NavazujiciZdroj");
const QString kStoredId = QStringLiteral("NavazujiciId");
const QString kStoredKind = QStringLiteral("NavazujiciDruh");
const QString kStoredCreated = QStringLiteral("NavazujiciVytvoreno");

// Takes the bytes by value because QBuffer needs a QByteArray it can point at. Every load failure
// becomes an exception.
void LoadBytes(TCustomRuzozaDrawer& aDrawer, QByteArray aBytes) {
  QBuffer buffer(&aBytes);
  buffer.open(QIODevice::ReadOnly);
  if (!aDrawer.LoadFromStream(buffer)) throw std::runtime_error("not a notice document");
}

// The trimmed part before the first '=', or the whole trimmed line when it has none; " eJmeno =x"
// gives "eJmeno".
QString StoredName(const QString& aLine) {
  const qsizetype eq = aLine.indexOf(u'=');
  return (eq < 0 ? aLine : aLine.left(eq)).trimmed();
}

bool IsImageItem(const TDrawObject& aItem) {
  return InheritsFrom(aItem.ClassType(), TImageObject::StaticClass());
}

bool IsTextItem(const TDrawObject& aItem) {
  // An image item counts only as an image, even when its class also derives from the text class.
  return InheritsFrom(aItem.ClassType(), TTextObject::StaticClass()) && !IsImageItem(aItem);
}

// The first item whose trimmed name matches, ignoring case; null when none does.
TDrawObject* FindNamed(const TCustomRuzozaDrawer& aDrawer, QStringView aName) {
  for (TDrawObject* item : aDrawer.DrawList())
    if (item->Name.trimmed().compare(aName, Qt::CaseInsensitive) == 0) return item;
  return nullptr;
}

// The face the source sets the deceased's name in (its shared style's, when it
// names one).
QString NameFontFace(const TCustomRuzozaDrawer& aSource) {
  for (const TDrawObject* item : aSource.DrawList()) {
    // Only the first text item holding %UDAJE.JMENO% decides. A style name the source cannot
    // resolve falls back to the item's own font. Empty when no item holds it.
    if (!IsTextItem(*item) || !item->PrimaryCaption.contains(u"%UDAJE.JMENO%", Qt::CaseInsensitive))
      continue;
    if (!item->PrimaryFontStyle.trimmed().isEmpty())
      if (const TFont* style = aSource.GetFontStyle(item->PrimaryFontStyle)) return style->Name;
    return item->PrimaryFont.Name;
  }
  return {};
}

// The source's frame (layer 1) in place of the design's own, scaled to the new
// sheet; pictures keep their aspect and their place relative to the sheet.
void TakeOverFrame(const TCustomRuzozaDrawer& aSource, TCustomRuzozaDrawer& aTarget) {
  std::vector<const TDrawObject*> frame;
  for (const TDrawObject* item : aSource.DrawList())
    if (item->LayerIndex == 1) frame.push_back(item);
  // A source without a frame leaves the design's own frame in place.
  if (frame.empty()) return;
  std::vector<TDrawObject*> own;
  for (TDrawObject* item : aTarget.DrawList())
    if (item->LayerIndex == 1) own.push_back(item);
  // The items are collected first, so DrawList does not change while it is being iterated.
  for (TDrawObject* item : own) aTarget.Delete(item);
  // max(1, ...) keeps a zero-size source from dividing by zero. A 2100-wide source on a 1050-wide
  // sheet gives sx = 0.5.
  const double sx = double(aTarget.InnerWidth()) / std::max(1, aSource.InnerWidth());
  const double sy = double(aTarget.InnerHeight()) / std::max(1, aSource.InnerHeight());
  for (const TDrawObject* item : frame) {
    TDrawObject* copy = aTarget.Add(item->ClassType(), true);
    copy->Assign(*item);
    if (IsImageItem(*item)) {
      // A picture takes the smaller factor and moves its centre with the sheet. A 200×100 picture
      // at (100, 100) with sx 0.5 and sy 1 gets s 0.5, a centre at (100, 150), and bounds (50,
      // 125, 100, 50).
      const double s = std::min(sx, sy);
      const double w = item->Width * s, h = item->Height * s;
      const double cx = (item->X + item->Width / 2) * sx, cy = (item->Y + item->Height / 2) * sy;
      copy->SetBounds(cx - w / 2, cy - h / 2, w, h);
    } else {
      // Other frame items stretch by each factor on its own axis.
      copy->SetBounds(item->X * sx, item->Y * sy, item->Width * sx, item->Height * sy);
    }
  }
}

void TakeOverSymbol(const TCustomRuzozaDrawer& aSource, TCustomRuzozaDrawer& aTarget) {
  TDrawObject* target = FindNamed(aTarget, u"symbol");
  if (!target) return;
  const TDrawObject* source = FindNamed(aSource, u"symbol");
  // A target without a symbol is left alone. A source symbol that is missing, hidden or has a
  // blank image name hides the target's symbol.
  if (!source || !source->Visible || IsBlank(source->ImageName)) {
    target->Visible = false;
    return;
  }
  target->ImageName = source->ImageName;
  // A symbol the source carries inside itself goes along.
  const int at = aSource.FPictureStore.IndexOf(source->ImageName);
  if (at >= 0) aTarget.FPictureStore.Add(aSource.FPictureStore.At(at));
}

void KeepDesign(const TCustomRuzozaDrawer& aSource, TCustomRuzozaDrawer& aTarget,
                TCompanionKind aKind) {
  const QString face = NameFontFace(aSource);
  // The face goes to every text item of the design, not only the name.
  if (!IsBlank(face))
    for (TDrawObject* item : aTarget.DrawList())
      if (IsTextItem(*item)) item->PrimaryFont.Name = face;
  // The newspaper keeps its plain rule: a column is no place for ornaments.
  if (aKind != TCompanionKind::Noviny) TakeOverFrame(aSource, aTarget);
  TakeOverSymbol(aSource, aTarget);
}

// Black on white: no picture but the symbol, every colour black.
void MakeMonochrome(TCustomRuzozaDrawer& aTarget) {
  std::vector<TDrawObject*> pictures;
  for (TDrawObject* item : aTarget.DrawList()) {
    // The symbol stays. Every other item keeps its alpha byte and gets zero red, green and blue.
    // Pictures are deleted after the loop.
    if (IsImageItem(*item) && item->Name.trimmed().compare(u"symbol", Qt::CaseInsensitive) != 0)
      pictures.push_back(item);
    else
      item->Color = (item->Color & 0xFF000000u) | 0x000000u;
  }
  for (TDrawObject* item : pictures) aTarget.Delete(item);
  aTarget.fGrayScale = true;
}

// The newspaper column: aColumnMm wide, the texts one under another as high as
// they need, the sheet as high as all of them, the rule round them.
void LayOutColumn(TCustomRuzozaDrawer& aTarget, int aColumnMm) {
  // aColumnMm times 10, so 45 mm gives a sheet 450 units wide.
  const int width = aColumnMm * 10;
  // A provisional height of at least 3000 during layout; the real height is set once the items are
  // placed.
  aTarget.SetInnerSize(width, std::max(aTarget.InnerHeight(), 3000));
  // 450 / 920 ≈ 0.49 is clamped to 0.55; a 920-wide column keeps its type at 1.0.
  ScaleDrawerType(aTarget, std::clamp(width / kColumnDesignWidth, 0.55, 1.6));
  std::vector<TDrawObject*> content, frame;
  for (TDrawObject* item : aTarget.DrawList()) {
    // Layer 1 is the rule. Hidden items are left out of the layout and keep their place.
    if (item->LayerIndex == 1)
      frame.push_back(item);
    else if (item->Visible)
      content.push_back(item);
  }
  // A stable sort by Y keeps the design's top-to-bottom order; items with equal Y keep their list
  // order.
  std::stable_sort(content.begin(), content.end(),
                   [](const TDrawObject* a, const TDrawObject* b) { return a->Y < b->Y; });
  // For a width of 450: left 55, inner 340.
  const double left = kColumnMargin + kColumnPadding, inner = width - 2 * left;
  double y = kColumnMargin + kColumnPadding;
  for (TDrawObject* item : content) {
    if (IsImageItem(*item)) {
      // A picture is only ever scaled down to the inner width, never up, and is centred.
      const double s = std::min(1.0, inner / std::max(1.0, item->Width));
      const double w = item->Width * s, h = item->Height * s;
      item->SetBounds((width - w) / 2, y, w, h);
      y += h + kColumnGap;
    } else if (IsTextItem(*item)) {
      // The tall box lets TextContentHeight measure the whole text at the column's width.
      item->SetBounds(left, y, inner, 5000);
      const int h = TextContentHeight(*item);
      // A text that shows nothing takes no room, and has some when filled later.
      item->Height = std::max(h, 40);
      if (h > 0) y += h + kColumnGap;
    } else {
      // Any other item (neither picture nor text) is centred across two thirds of the inner width
      // and is at least 1 high.
      item->SetBounds(left + inner / 6, y, inner * 2 / 3, std::max(1.0, item->Height));
      y += item->Height + kColumnGap;
    }
  }
  // Removes the last gap and adds the bottom padding and margin: a run ending at y = 400 gives 400
  // - 14 + 25 + 30 = 441.
  const int height = int(std::ceil(y - kColumnGap + kColumnPadding + kColumnMargin));
  aTarget.SetInnerSize(width, height);
  for (TDrawObject* item : frame)
    item->SetBounds(kColumnMargin, kColumnMargin, width - 2 * kColumnMargin,
                    height - 2 * kColumnMargin);
}

QString Decoded(const QStringList& aStored, const QString& aName) {
  // The first line with a matching name, decoded from after its first '='. A line without '='
  // decodes as a whole, and a value that cannot be decoded gives empty.
  for (const QString& line : aStored)
    if (StoredName(line).compare(aName, Qt::CaseInsensitive) == 0)
      return DecodeStoredValue(line.mid(line.indexOf(u'=') + 1)).value_or(QString());
  return {};
}

} // namespace

const std::vector<TCompanionKindInfo>& CompanionKinds() {
  // The first entry is also the fallback CompanionKindInfo returns for an unknown kind.
  static const std::vector<TCompanionKindInfo> kinds = {
      {TCompanionKind::Dekovani, QStringLiteral("dekovani"),
       QStringLiteral("Poděkování za projevenou soustrast"), QStringLiteral("Poděkování.kaleno")},
      {TCompanionKind::Vyroci, QStringLiteral("vyroci"), QStringLiteral("Vzpomínka k výročí úmrtí"),
       QStringLiteral("Vzpomínka k výročí.kaleno")},
      {TCompanionKind::Noviny, QStringLiteral("noviny"), QStringLiteral("Oznámení do novin"),
       QStringLiteral("Oznámení do novin.kaleno")},
      {TCompanionKind::Vyveska, QStringLiteral("vyveska"),
       QStringLiteral("Parte na vývěsku (velké písmo)"), QStringLiteral("Parte na vývěsku.kaleno")},
  };
  return kinds;
}

const TCompanionKindInfo& CompanionKindInfo(TCompanionKind aKind) {
  for (const TCompanionKindInfo& info : CompanionKinds())
    if (info.Kind == aKind) return info;
  return CompanionKinds().front();
}

std::optional<TCompanionKind> CompanionKindFromKey(QStringView aKey) {
  for (const TCompanionKindInfo& info : CompanionKinds())
    if (info.Key.compare(aKey.trimmed(), Qt::CaseInsensitive) == 0) return info.Kind;
  return std::nullopt;
}

QString CompanionFolderName() {
  return QStringLiteral("Navazujici");
}

QString CompanionTemplateFile(TCompanionKind aKind) {
  const QString relative = CompanionFolderName() + u'/' + CompanionKindInfo(aKind).Template;
  QStringList candidates;
  try {
    // The user's data folder comes before the bundled content, and the first file that exists
    // wins; empty when neither has one.
    candidates << DataFile(relative);
  } catch (...) {
    // no data folder: the bundled design still serves
  }
  if (const QString bundled = BundledContentFolder(); !bundled.isEmpty())
    candidates << bundled + relative;
  for (const QString& file : candidates)
    if (QFileInfo(file).isFile()) return file;
  return {};
}

const QStringList& CompanionStoredNames() {
  static const QStringList names = {kStoredSource, kStoredId, kStoredKind, kStoredCreated};
  return names;
}

std::optional<TCompanionSource>
CompanionSourceFrom(const std::function<QString(const QString&)>& aStoredText) {
  TCompanionSource source;
  source.Kind = aStoredText(kStoredKind).trimmed();
  // Without a known kind key there is no source at all, whatever the other entries hold. The file
  // name is not trimmed.
  if (!CompanionKindFromKey(source.Kind)) return std::nullopt;
  source.FileName = aStoredText(kStoredSource);
  source.ContentId = aStoredText(kStoredId).trimmed();
  source.Created = aStoredText(kStoredCreated).trimmed();
  return source;
}

std::optional<TCompanionSource> CompanionSourceOf(const QStringList& aStoredVariables) {
  return CompanionSourceFrom(
      [&](const QString& aName) { return Decoded(aStoredVariables, aName); });
}

QString CompanionSourceLabel(const TCompanionSource& aSource) {
  const QString name = aSource.FileName.isEmpty() ? QStringLiteral("neuložené parte")
                                                  : QFileInfo(aSource.FileName).fileName();
  QString label = QStringLiteral("Vytvořeno z parte: ") + name;
  if (!aSource.Created.isEmpty()) label += QStringLiteral(" (") + aSource.Created + u')';
  return label;
}

bool CompanionIsMonochrome(const TCompanionSource& aSource) {
  // Only the newspaper kind prints black on white.
  return CompanionKindFromKey(aSource.Kind) == TCompanionKind::Noviny;
}

QString NoticeContentId(const QByteArray& aDocument) {
  TKalenoDrawer drawer;
  try {
    // Bytes that do not load give an empty id, which SourceChanged treats as unchanged.
    LoadBytes(drawer, aDocument);
  } catch (...) {
    return {};
  }
  QStringList values;
  for (const QString& line : drawer.FStoredVariables) {
    const QString name = StoredName(line);
    // The companion entries are left out, so the id depends only on the notice itself. A value
    // that cannot be decoded is hashed as its whole line.
    if (CompanionStoredNames().contains(name, Qt::CaseInsensitive)) continue;
    values << name + u'=' + DecodeStoredValue(line.mid(line.indexOf(u'=') + 1)).value_or(line);
  }
  // Sorted without case, so the order the values are stored in does not change the id.
  values.sort(Qt::CaseInsensitive);
  QCryptographicHash hash(QCryptographicHash::Sha1);
  hash.addData(drawer.HashString().toUtf8());
  hash.addData(values.join(u'\n').toUtf8());
  return QString::fromLatin1(hash.result().toHex());
}

bool SourceChanged(const TCompanionSource& aSource) {
  // A missing file name or id, a file that cannot be read, or a document that gives no id all
  // count as unchanged.
  if (aSource.FileName.isEmpty() || aSource.ContentId.isEmpty()) return false;
  QFile file(aSource.FileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QString id = NoticeContentId(file.readAll());
  return !id.isEmpty() && id != aSource.ContentId;
}

void BuildCompanion(TCustomRuzozaDrawer& aTarget, const TCompanionRequest& aRequest) {
  TKalenoDrawer source;
  try {
    LoadBytes(source, aRequest.SourceDocument);
  } catch (const std::exception& e) {
    // Source failures are rethrown with a prefix; design failures below throw their own messages.
    throw std::runtime_error(std::string("cannot read the notice: ") + e.what());
  }
  const TCompanionKindInfo& kind = CompanionKindInfo(aRequest.Kind);
  // A template file in the request overrides the lookup by kind.
  const QString design = aRequest.TemplateFile.isEmpty() ? CompanionTemplateFile(aRequest.Kind)
                                                         : aRequest.TemplateFile;
  if (design.isEmpty() || !QFileInfo(design).isFile())
    throw std::runtime_error("the design of " + kind.Key.toStdString() + " is missing");
  if (!aTarget.LoadFromFile(design))
    throw std::runtime_error("the design of " + kind.Key.toStdString() + " cannot be read");
  // The design is loaded first, and the source's look is then laid over it.
  KeepDesign(source, aTarget, aRequest.Kind);

  const QDateTime now = aRequest.Now.isValid() ? aRequest.Now : QDateTime::currentDateTime();
  QStringList stored;
  // The source's own companion entries are dropped and written afresh below.
  for (const QString& line : source.FStoredVariables)
    if (!CompanionStoredNames().contains(StoredName(line), Qt::CaseInsensitive)) stored << line;
  const auto keep = [&](const QString& aName, const QString& aText) {
    // Empty values are never stored.
    if (!aText.isEmpty()) stored << aName + u'=' + EncodeStoredValue(aText);
  };
  // A print made from another print names the notice they both come from.
  if (const auto earlier = CompanionSourceOf(source.FStoredVariables)) {
    keep(kStoredSource, earlier->FileName);
    keep(kStoredId, earlier->ContentId);
  } else {
    // The absolute path of the source file, or nothing for an unsaved notice.
    keep(kStoredSource, aRequest.SourceFile.isEmpty()
                            ? QString()
                            : QFileInfo(aRequest.SourceFile).absoluteFilePath());
    keep(kStoredId, NoticeContentId(aRequest.SourceDocument));
  }
  keep(kStoredKind, kind.Key);
  keep(kStoredCreated, now.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
  aTarget.FStoredVariables = stored;
  // With a blank eJmeno value the description is just the kind's caption.
  const QString name = Decoded(stored, QStringLiteral("eJmeno")).trimmed();
  aTarget.FDescription =
      name.isEmpty() ? kind.Caption : kind.Caption + QStringLiteral(" – ") + name;
  aTarget.fCreationDate = now;

  TNoticeValues values(aRequest.Library);
  // The same now as Created, so dates filled into the texts match the stored creation time.
  values.SetNow(now);
  values.SetPainter(&aTarget);
  values.LoadStoredValues(stored);
  values.StoreValues();

  // The column is laid out after the values are filled in, so text heights are measured with the
  // final content. The width is clamped to kMinColumnMm..kMaxColumnMm.
  if (aRequest.Kind == TCompanionKind::Noviny) {
    MakeMonochrome(aTarget);
    LayOutColumn(aTarget, std::clamp(aRequest.ColumnMm, kMinColumnMm, kMaxColumnMm));
  }
  aTarget.UpdateTextObjects();
}

QByteArray CompanionDocumentBytes(TCustomRuzozaDrawer& aPrint) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A print with embedded pictures, such as a symbol taken over from the source, is saved with
  // SaveAllToStream; otherwise SaveToStream is used.
  if (aPrint.FPictureStore.Count() > 0)
    aPrint.SaveAllToStream(buffer);
  else
    aPrint.SaveToStream(buffer);
  return bytes;
}
