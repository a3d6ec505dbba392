// The catalogue pictures panel of the editor: the buttons above the picture
// fields of a catalogue page, which insert many pictures at once (from files
// or from the image browser) or empty the fields. What goes where, and the
// further pages, are decided in notice/katalog_images.h.
#include "base/debug_log.h"
#include "base/text_utils.h"
#include "catalog/kaleno_katalog.h"
#include "notice/document_commands.h"
#include "notice/katalog_images.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/katalog_editor.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

namespace {

// The files that exist, each once, in the order chosen.
QStringList ExistingFiles(const QStringList& aFiles) {
  QStringList result;
  QSet<QString> seen;
  for (const QString& f : aFiles) {
    // Entries are trimmed and compared by absolute path, so "a.png" and "./a.png" from the same
    // working folder count once, in the place of the first. Directories and missing paths drop
    // out.
    const QFileInfo info(f.trimmed());
    if (!info.isFile()) continue;
    const QString path = info.absoluteFilePath();
    if (seen.contains(path)) continue;
    seen.insert(path);
    result << path;
  }
  return result;
}

bool InFolder(const QString& aFile, const QString& aFolder) {
  if (aFolder.trimmed().isEmpty()) return false;
  // The trailing slash keeps "/pics2/x.png" from counting as inside "/pics". The file's path is
  // only cleaned, not made absolute, so callers pass absolute paths, as ExistingFiles gives. A
  // blank folder never matches.
  const QString folder = QDir::cleanPath(QFileInfo(aFolder).absoluteFilePath()) + u'/';
  return QDir::cleanPath(aFile).startsWith(folder);
}

} // namespace

// Returns quietly when the form has no such panel. Nothing else is built in that case, including
// the side buttons of the fields.
void TfParteForm::InitKatalogImages() {
  TPanel* panel = PanelByName(u"panKatalogImages");
  if (!panel) return;
  auto* buttons = new QFrame(panel->Frame);
  buttons->setObjectName(QStringLiteral("panKatalogImageButtons"));
  auto* col = new QVBoxLayout(buttons);
  col->setContentsMargins(0, 0, 0, 4);
  col->setSpacing(2);
  // Each button's caption is translated under the key "<name>.Caption". Its handler runs inside
  // try/catch, so an exception is logged instead of leaving the Qt slot.
  auto add = [&](const char* aName, const QString& aCaption, auto aClicked) {
    auto* b = new QPushButton(T(QString::fromLatin1(aName) + QStringLiteral(".Caption"), aCaption),
                              buttons);
    b->setObjectName(QString::fromLatin1(aName));
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("text-align: left;"));
    col->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, aClicked] {
      try {
        aClicked();
      } catch (...) {
        DebugLogCurrentException(u"ParteForm.KatalogImages.EXCEPTION");
      }
    });
  };
  add("bKatalogImagesFromFiles", QStringLiteral("► Vložit hromadně ze souboru"), [this] {
    // Without a registered multi-file dialog the button does nothing. Chosen files are filtered
    // through ExistingFiles before anything is inserted.
    const auto& open = EditorDialogs().OpenFiles;
    if (!open) return;
    const QStringList files = open(
        this, T(QStringLiteral("ParteForm.OpenKatalogImages"), QStringLiteral("Vyberte obrázky")),
        fSettings.ePathImages, QStringLiteral("*.png,*.jpg,*.bmp (*.png *.jpg *.bmp)"));
    if (!files.isEmpty()) InsertKatalogImages(ExistingFiles(files));
  });
  add("bKatalogImagesSearch", QStringLiteral("► Hledat hromadně"), [this] {
    const auto& choose = EditorDialogs().ChooseImages;
    if (!choose) return;
    // The cache is refreshed first, so the browser sees the folders' current files. It is offered
    // both the picture source folder and the bundled folder.
    UpdateImageCache();
    const QStringList files =
        choose(this, {fPictureFiles.GetImageSourcePath(), fPictureFiles.GetBundledFolder()});
    if (!files.isEmpty()) InsertKatalogImages(ExistingFiles(files));
  });
  add("bKatalogImagesClear", QStringLiteral("► Vymazat obrázky"), [this] { ClearKatalogImages(); });
  for (TValueFieldWidget* w : fKatalogImageFields) {
    // bBrowse true searches among the pictures, false loads from a file. An empty choice leaves
    // the field untouched. Otherwise the widget's pending edit is committed before the chosen name
    // is set as user text and the values are stored.
    const auto choose = [this, w](bool bBrowse) {
      const QString text = ChoosePictureName(w, bBrowse);
      if (text.isEmpty()) return;
      w->CommitNow();
      fValues.SetText(w->Field(), text, TTextSource::User);
      StoreValues();
    };
    if (QToolButton* b = w->AddSideButton(
            QStringLiteral("hledat"),
            T(QStringLiteral("bsDot.Hint"), QStringLiteral("Vyhledat obrázek mezi obrázky"))))
      connect(b, &QToolButton::clicked, this, [choose] { choose(true); });
    if (QToolButton* b = w->AddSideButton(
            QStringLiteral("ze souboru"),
            T(QStringLiteral("bsFile.Hint"), QStringLiteral("Načíst obrázek ze souboru"))))
      connect(b, &QToolButton::clicked, this, [choose] { choose(false); });
  }
  // Above the fields, under the panel's caption.
  if (auto* layout = qobject_cast<QBoxLayout*>(panel->Frame->layout()))
    layout->insertWidget(panel->CaptionLabel ? 1 : 0, buttons);
}

bool TfParteForm::InsertKatalogImages(const QStringList& aFiles) {
  if (aFiles.isEmpty()) return false;
  // Inserting needs a catalogue page found by the editor's current file name. Without an open
  // catalogue or a current file, the warning is shown and nothing changes.
  TKalenoKatalog* katalog = fKatalogEditor ? fKatalogEditor->Katalog() : nullptr;
  TKalenoKatalogPage* page = katalog && !fKatalogEditor->CurrentFileName().isEmpty()
                                 ? katalog->FindPageByCopy(fKatalogEditor->CurrentFileName())
                                 : nullptr;
  if (!page) {
    EditorWarning(T(QStringLiteral("ParteForm.KatalogNoPage"),
                    QStringLiteral("Musíte mít zvolenou stránku katalogu.")));
    return false;
  }
  std::vector<TValueFieldWidget*> empty;
  // Only visible fields whose committed text is blank become targets, in field order. Filled or
  // hidden fields are never overwritten.
  for (TValueFieldWidget* w : fKatalogImageFields) {
    if (w->isHidden()) continue;
    w->CommitNow();
    if (IsBlank(w->Field().Text)) empty.push_back(w);
  }
  // A picture of the picture folders is named by its file name, as the
  // fields' lists show it; any other by its full path.
  QStringList names;
  for (const QString& f : aFiles)
    names << (InFolder(f, fPictureFiles.GetImageSourcePath()) ||
                      InFolder(f, fPictureFiles.GetBundledFolder())
                  ? QFileInfo(f).fileName()
                  : f);
  // A name is tested through GetImageFileName, so a bare file name is resolved in the picture
  // folders before it is loaded.
  const TImageFileTest check = [this](const QString& aName) {
    return LoadsAsImage(fPictureFiles.GetImageFileName(aName));
  };
  const TKatalogImagePlan plan = PlanKatalogImages(names, int(empty.size()), EditorYesNo, check);
  if (!plan.Proceed) return false;
  // The plan's entries fill the blank fields pairwise, bounded by both counts. An empty entry
  // leaves its field blank. For example, with 3 blank fields and a CurrentPage of 2 names, only
  // the first two fields receive text.
  for (qsizetype i = 0; i < plan.CurrentPage.size() && i < qsizetype(empty.size()); ++i)
    if (!plan.CurrentPage[i].isEmpty())
      fValues.SetText(empty[size_t(i)]->Field(), plan.CurrentPage[i], TTextSource::User);
  StoreValues();
  fCommands->SetModified(true);
  if (!plan.NewPages.isEmpty()) {
    // The edited page is stored into the catalogue before further pages are appended after it. A
    // failure while appending is only logged: the fields already set stay, and the method still
    // returns true.
    fKatalogEditor->StorePage();
    try {
      AppendKatalogImagePages(*katalog, *page, plan.NewPages,
                              plan.CheckEach ? check : TImageFileTest());
    } catch (...) {
      DebugLogCurrentException(u"ParteForm.InsertKatalogImages.EXCEPTION");
    }
  }
  // The value fields and picture panels are rebuilt afterwards, whether or not new pages were
  // made.
  BuildValues();
  UpdatePicturePanels();
  return true;
}

// Unlike inserting, this empties hidden fields too. Values are stored and the document is marked
// modified only when at least one field held text.
void TfParteForm::ClearKatalogImages() {
  bool changed = false;
  for (TValueFieldWidget* w : fKatalogImageFields) {
    w->CommitNow();
    if (w->Field().Text.isEmpty()) continue;
    fValues.SetText(w->Field(), QString(), TTextSource::User);
    changed = true;
  }
  if (!changed) return;
  StoreValues();
  fCommands->SetModified(true);
}
