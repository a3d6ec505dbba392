#include "notice/document_commands.h"

#include "notice/marketplace.h"

#include "base/content_install.h"
#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/text_utils.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "document/kept_selection.h"
#include "notice/backups.h"
#include "notice/gallery_sample.h"
#include "notice/notice_approval.h"
#include "notice/notice_pictures.h"
#include "notice/notice_settings.h"
#include "notice/notice_values.h"
#include "notice/print_output.h"
#include "notice/recent_files.h"
#include "xml/xml_data.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

constexpr int kPaperWidth = 2100, kPaperHeight = 2970;
// Documents with embedded pictures run to a few megabytes; this is far above.
constexpr qint64 kMaxDocumentSize = qint64(512) << 20;
constexpr qint64 kAutoSaveIntervalMs = 60 * 1000;

const QString kKalenoFilter =
    QStringLiteral("Soubor Kaleno (*.kaleno)|*.kaleno|Všechny soubory (*.*)|*.*");
// Opening also takes a picture, which goes onto the sheet.
const QString kOpenFilter = QStringLiteral(
    "Soubor Kaleno (*.kaleno)|*.kaleno|Obrázek (*.jpg;*.jpeg;*.png;*.bmp)|*.jpg;*.jpeg;*.png;*.bmp|"
    "Všechny soubory (*.*)|*.*");
const QString kTemplateFilter =
    QStringLiteral("Soubor šablony (*.kaleno)|*.kaleno|Všechny soubory (*.*)|*.*");

// Clears the drawer's stored variables when a write ends, however it ends:
// they hold the encoded values only while the document is written.
struct TStoredGuard {
  TCustomRuzozaDrawer& Painter;
  explicit TStoredGuard(TCustomRuzozaDrawer& aPainter) : Painter(aPainter) {
    Painter.FStoredVariables.clear();
  }
  ~TStoredGuard() { Painter.FStoredVariables.clear(); }
};

struct TWaitGuard {
  const std::function<void(bool)>& Set;
  explicit TWaitGuard(const std::function<void(bool)>& aSet) : Set(aSet) {
    if (Set) Set(true);
  }
  ~TWaitGuard() {
    if (Set) Set(false);
  }
};

void RunHook(const std::function<void()>& aHook, QStringView aSection) {
  if (!aHook) return;
  try {
    aHook();
  } catch (...) {
    DebugLogCurrentException(aSection);
  }
}

QString FormatS(QString aText, const QString& aValue) {
  const qsizetype at = aText.indexOf(QStringLiteral("%s"));
  if (at >= 0) aText.replace(at, 2, aValue);
  return aText;
}

bool IsAutoSaveOrBackup(const QString& aFileName) {
  return QFileInfo(aFileName).suffix().compare(u"autosave", Qt::CaseInsensitive) == 0;
}

// Loads a document's bytes into aDrawer; throws when they hold none.
void LoadDocument(TCustomRuzozaDrawer& aDrawer, QByteArray aBytes) {
  QBuffer buffer(&aBytes);
  buffer.open(QIODevice::ReadOnly);
  if (!aDrawer.LoadFromStream(buffer)) throw std::runtime_error("document not loaded");
}

// While a template is written, the pictures the lookup finds among the
// bundled content are not found (and so not embedded): every installation
// has them under the same names.
class TBundledPicturesLeftOut {
public:
  TBundledPicturesLeftOut(TCustomRuzozaDrawer& aPainter, const QString& aImagesFolder)
      : fPainter(aPainter), fLookup(aPainter.FOnImageBuffer) {
    if (!fLookup) return;
    auto files = std::make_shared<TNoticePictureFiles>();
    files->SetImageSourcePath(aImagesFolder);
    files->SetRootFolder(DataFolder());
    if (const QString bundle = BundledContentFolder(); !bundle.isEmpty())
      files->SetBundledFolder(QDir(bundle).filePath(QStringLiteral("Images")));
    fPainter.FOnImageBuffer = [files, lookup = fLookup](TCustomRuzozaDrawer* aSender,
                                                        TDrawObject* aItem, const QString& aName,
                                                        TBitmap32& aBuffer) {
      const QString file = files->GetImageFileName(aName);
      if (file.isEmpty() || !IsBundledContentFile(file)) lookup(aSender, aItem, aName, aBuffer);
    };
  }
  ~TBundledPicturesLeftOut() { fPainter.FOnImageBuffer = fLookup; }
  TBundledPicturesLeftOut(const TBundledPicturesLeftOut&) = delete;
  TBundledPicturesLeftOut& operator=(const TBundledPicturesLeftOut&) = delete;

private:
  TCustomRuzozaDrawer& fPainter;
  TObjectImageEvent fLookup;
};

// Whether an automatic save or backup holds a catalogue rather than a notice.
bool HoldsKatalog(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return XmlRootElementName(file.read(4096)).compare(u"Kalatog", Qt::CaseInsensitive) == 0;
}

bool IsInsideFolder(const QString& aFile, const QString& aFolder) {
  if (aFolder.trimmed().isEmpty()) return false;
  const auto clean = [](const QString& aPath) {
    const QFileInfo info(aPath);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
  };
  const QString folder = clean(aFolder);
  return clean(aFile).startsWith(folder + u'/');
}

bool SameFile(const QString& aFile, const QString& aOther) {
  if (aFile.isEmpty() || aOther.isEmpty()) return false;
  const QFileInfo a(aFile), b(aOther);
  if (a.exists() && b.exists()) return a.canonicalFilePath() == b.canonicalFilePath();
  return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

QString TempFolderOrEmpty() {
  try {
    return TempFolder();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.TempFolder.EXCEPTION");
    return {};
  }
}

} // namespace

QString CurrentNoticeSummary(QStringView aTitle, QStringView aName, QStringView aDeath) {
  QString summary;
  const QString name = aName.toString().simplified();
  if (!name.isEmpty()) {
    const QString title = aTitle.toString().simplified();
    summary = title.isEmpty() ? name : title + u' ' + name;
  }
  const QString death = aDeath.toString().simplified();
  if (!death.isEmpty()) AddWithSeparator(QStringLiteral("datum úmrtí ") + death, summary, u", ");
  return summary;
}

TCloseAnswer CloseAnswerFromDialog(int aResult) {
  switch (aResult) {
  case mrYes:
  case mrOk:
    return TCloseAnswer::Save;
  case mrNo:
    return TCloseAnswer::Discard;
  default:
    return TCloseAnswer::Cancel;
  }
}

TDocumentCommands::TDocumentCommands(TCustomRuzozaDrawer& aPainter, TNoticeValues& aValues,
                                     const TNoticeSettings& aSettings)
    : fPainter(aPainter), fValues(aValues), fSettings(aSettings), fAutoSave(aSettings.ePathTemp) {}

TDocumentCommands::~TDocumentCommands() = default;

// -- small helpers --

QString TDocumentCommands::T(const QString& aKey, const QString& aDefault) const {
  return Hooks.T ? Hooks.T(aKey, aDefault) : aDefault;
}

QDateTime TDocumentCommands::Now() const {
  return fFixedNow.isValid() ? fFixedNow : QDateTime::currentDateTime();
}

bool TDocumentCommands::Ask(const QString& aQuestion) const {
  return Hooks.AskYesNo && Hooks.AskYesNo(aQuestion);
}

void TDocumentCommands::Message(const QString& aMessage) const {
  if (Hooks.ShowMessage) Hooks.ShowMessage(aMessage);
}

void TDocumentCommands::LoadFailedMessage(const QString& aFileName, const QString& aReason) const {
  QString text =
      T(QStringLiteral("LoadFromFile.Failed"), QStringLiteral("Soubor se nepodařilo načíst!"));
  if (!aFileName.isEmpty()) text += QStringLiteral("\r\n\r\n") + FileNamePart(aFileName);
  if (!aReason.isEmpty()) text += QStringLiteral("\r\n") + aReason;
  Message(text);
}

void TDocumentCommands::Changed() const {
  RunHook(Hooks.StateChanged, u"ParteForm.StateChanged.EXCEPTION");
}

QString TDocumentCommands::FileLabel() const {
  return fFileName.isEmpty() ? T(QStringLiteral("newFileName"), QStringLiteral("nový soubor"))
                             : FileNamePart(fFileName);
}

QString TDocumentCommands::FormCaption(const QString& aBaseCaption) const {
  return aBaseCaption + QStringLiteral(" - ") + (fFileName.isEmpty() ? FileLabel() : fFileName);
}

void TDocumentCommands::SetModified(bool aModified) {
  fDataChanged = aModified;
  if (!aModified) {
    fCanvasChanged = false;
    TakeReference();
  }
  Changed();
}

bool TDocumentCommands::IsSampleFolder(const QString& aFolder) const {
  const QString folder = QDir::cleanPath(aFolder);
  for (const QString* sample : {&fSettings.ePathVzory, &fSettings.ePathTemplate}) {
    if (sample->trimmed().isEmpty()) continue;
    // The layer designs live in subfolders of the templates folder.
    const QString root = QDir::cleanPath(sample->trimmed());
    if (QString::compare(folder, root, Qt::CaseInsensitive) == 0 ||
        folder.startsWith(root + u'/', Qt::CaseInsensitive))
      return true;
  }
  return false;
}

bool TDocumentCommands::HasOwnFile() const {
  return !fFileName.isEmpty() && !IsSampleFolder(QFileInfo(fFileName).absolutePath());
}

bool TDocumentCommands::HasData() const {
  for (const TValueField& f : fValues.Fields())
    if (!(f.Kind() == TValueKind::Picture && f.Code().isEmpty()) && IsNotBlank(f.Text)) return true;
  return false;
}

bool TDocumentCommands::CanSave() const {
  // Data kept over a newly opened design count as a change (LoadNotice), as
  // do values given on the command line; data of a document read from a
  // file, a sample too, are in that file.
  return Modified();
}

void TDocumentCommands::TakeReference() {
  // Once a reference is taken, the first change check must not take the
  // edited state as a new one: that would swallow the user's first edit.
  fEditingInitilized = true;
  fCurrentPainterXML = Fingerprint();
  fLastPainterXML = fCurrentPainterXML;
}

QByteArray TDocumentCommands::Fingerprint() {
  const QStringList stored = std::exchange(fPainter.FStoredVariables, {});
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  try {
    fPainter.SaveToStream(buffer);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.Fingerprint.EXCEPTION");
  }
  fPainter.FStoredVariables = stored;
  // The print background is not written into the file but counts as a change.
  QByteArray bytes = buffer.data();
  bytes += fPainter.fBackgroundImageName.toUtf8() + '\n' +
           QByteArray::number(fPainter.fBackgroundImageAlpha);
  return ContentHash(bytes);
}

// -- reading --

bool TDocumentCommands::ReadNotice(const QString& aFileName, QByteArray& aBytes) {
  // The reason the user reads, in step with the one written to the log.
  QString reason;
  try {
    const QFileInfo info(aFileName);
    reason = T(QStringLiteral("LoadFromFile.NotFound"), QStringLiteral("Soubor neexistuje."));
    if (!info.isFile()) throw std::runtime_error("file not found");
    reason = T(QStringLiteral("LoadFromFile.TooLarge"),
               QStringLiteral("Soubor je příliš velký na dokument parte."));
    if (info.size() > kMaxDocumentSize) throw std::runtime_error("file too large");
    QFile file(aFileName);
    reason = T(QStringLiteral("LoadFromFile.CannotRead"),
               QStringLiteral("Soubor nelze přečíst (chybí oprávnění, nebo je poškozený disk)."));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("file cannot be opened");
    aBytes = file.readAll();
    reason = T(QStringLiteral("LoadFromFile.NotNotice"),
               QStringLiteral("Soubor není dokument parte programu Kaleno."));
    if (XmlRootElementName(aBytes).compare(u"RuzozaIcon", Qt::CaseInsensitive) != 0)
      throw std::runtime_error("not a notice document");
    // A test read: the open notice is touched only once the file has loaded.
    reason = T(QStringLiteral("LoadFromFile.Damaged"), QStringLiteral("Soubor je poškozený."));
    TKalenoDrawer probe;
    LoadDocument(probe, aBytes);
    return true;
  } catch (const std::exception& e) {
    DebugLogFmt(u"ParteForm", QStringLiteral("LoadFromFile %1 FAILED: %2"), aFileName,
                QString::fromUtf8(e.what()));
    LoadFailedMessage(aFileName, reason);
    return false;
  }
}

bool TDocumentCommands::LoadFromFile(const QString& aFileName, bool bAskRestoreValues) {
  const QString ext = QFileInfo(aFileName).suffix().toLower();
  if (ext == u"katalog") return Hooks.OpenKatalog && Hooks.OpenKatalog(aFileName);
  if (ext == u"jpg" || ext == u"jpeg" || ext == u"bmp" || ext == u"png")
    return Hooks.AddPicture && Hooks.AddPicture(aFileName);

  if (IsAutoSaveOrBackup(aFileName)) return LoadRecovered(aFileName);

  DebugLogFmt(u"ParteForm", QStringLiteral("LoadFromFile %1"), aFileName);
  const bool katalog = Hooks.KatalogOpen && Hooks.KatalogOpen();
  // "Ne" to the close question drops the changes only once the document is
  // replaced; a command given up later leaves the notice as unsaved as it was.
  const bool dataChanged = fDataChanged, canvasChanged = fCanvasChanged;
  const QByteArray current = fCurrentPainterXML, last = fLastPainterXML;
  bool discarded = false;
  if (!katalog && !CloseQuery(&discarded)) return false;
  QByteArray bytes;
  if (!ReadNotice(aFileName, bytes) ||
      !LoadNotice(bytes, aFileName, bAskRestoreValues, TLoadKind::Document)) {
    if (discarded) {
      fDataChanged = dataChanged;
      fCanvasChanged = canvasChanged;
      fCurrentPainterXML = current;
      fLastPainterXML = last;
      Changed();
    }
    return false;
  }
  return true;
}

bool TDocumentCommands::LoadRecovered(const QString& aFileName) {
  DebugLogFmt(u"ParteForm", QStringLiteral("LoadRecovered %1"), aFileName);
  const QString ownFile = RecordedOwnFile(aFileName);
  // The catalogue's own commands ask its close question.
  if (HoldsKatalog(aFileName))
    return Hooks.RecoverKatalog && Hooks.RecoverKatalog(aFileName, ownFile);
  const bool katalog = Hooks.KatalogOpen && Hooks.KatalogOpen();
  if (!katalog && !CloseQuery()) return false;
  QByteArray bytes;
  if (!ReadNotice(aFileName, bytes)) return false;
  return LoadNotice(bytes, aFileName, false, TLoadKind::Recovered, ownFile);
}

QString TDocumentCommands::RecordedOwnFile(const QString& aAutoSaveFile) const {
  if (!IsAutoSaveFileName(QFileInfo(aAutoSaveFile).fileName())) return {};
  const QString file = AutoSaveDocumentFile(aAutoSaveFile);
  if (file.isEmpty()) return {};
  // A catalogue page's temporary copy or a catalogue not yet saved is no
  // file of the user's: the work is recovered as a document without a file.
  for (const QString& temp : {TempFolderOrEmpty(), fSettings.ePathTemp})
    if (IsInsideFolder(file, temp)) return {};
  return file;
}

bool TDocumentCommands::OpenCreatedDocument(const QByteArray& aBytes, const QString& aLabel) {
  return LoadNotice(aBytes, aLabel, false, TLoadKind::Recovered);
}

bool TDocumentCommands::LoadNotice(const QByteArray& aBytes, const QString& aFileName,
                                   bool bAskRestoreValues, TLoadKind aKind,
                                   const QString& aOwnFile) {
  const bool katalog = Hooks.KatalogOpen && Hooks.KatalogOpen();
  // A document opened over a catalogue page takes that page's place: one
  // step the user can undo, the page stays the page being edited.
  const bool page =
      katalog && aKind == TLoadKind::Document && Hooks.KatalogPageOpen && Hooks.KatalogPageOpen();

  // Asked before anything changes: closing the question gives the command up.
  bool restore = true;
  // Without any data of its own the notice has nothing to keep: no question.
  if (bAskRestoreValues && fValues.HasEnteredData()) {
    auto text = [this](const char* aCode) {
      const TValueField* f = fValues.FindEditByCode(QString::fromLatin1(aCode));
      return f ? f->Text : QString();
    };
    const QString current =
        CurrentNoticeSummary(text("UDAJE.TITUL"), text("UDAJE.JMENO"), text("UDAJE.UMRTI"));
    QString question = T(QStringLiteral("ClearParte.ConfirmLoad"),
                         QStringLiteral("Chcete ponechat současné údaje?"));
    if (!current.isEmpty()) question += QStringLiteral("\r\n\r\n") + current;
    switch (Hooks.AskYesNoCancel ? Hooks.AskYesNoCancel(question) : int(mrCancel)) {
    case mrYes:
    case mrOk:
      restore = false;
      break;
    case mrNo:
      break;
    default:
      return false;
    }
  }

  TWaitGuard wait(Hooks.SetWaitCursor);
  // The pictures the page brought along stay with it, so that an undo
  // shows them again and the page keeps carrying those it goes on using.
  std::vector<TEmbeddedPicture> pictures;
  if (page) {
    StoreUndo(); // an edit not stored yet is a step of its own
    for (int i = 0; i < fPainter.FPictureStore.Count(); ++i)
      pictures.push_back(fPainter.FPictureStore.At(i));
  }
  try {
    if (!katalog || fPainter.CountImagesBuffer() > 16) fPainter.ClearImagesBuffer(true);
    fPainter.FStoredVariables.clear();
    fPainter.SetInnerSize(kPaperWidth, kPaperHeight);
    LoadDocument(fPainter, aBytes);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.LoadFromFile.EXCEPTION");
    LoadFailedMessage(aFileName, T(QStringLiteral("LoadFromFile.Damaged"),
                                   QStringLiteral("Soubor je poškozený.")));
    return false;
  }
  for (TEmbeddedPicture& picture : pictures)
    if (fPainter.FPictureStore.IndexOf(picture.Name) < 0)
      fPainter.FPictureStore.Add(std::move(picture));

  if (restore) fValues.LoadStoredValues(fPainter.FStoredVariables);
  fPainter.FStoredVariables.clear();
  // Data kept from before are in no file yet: the notice must stay savable.
  const bool keptData = !restore && HasData();
  fNewKalenoPending = false;

  DebugLogFmt(u"ParteForm", QStringLiteral("LoadFromFile %1 OK"), aFileName);
  if (page) {
    RunHook(Hooks.AfterLoad, u"ParteForm.LoadFromFile.EXCEPTION");
    StoreUndo();
    fEditingInitilized = true;
    fLastPainterXML = Fingerprint();
    fCanvasChanged = fLastPainterXML != fCurrentPainterXML;
    fDataChanged = true;
    fAutoSavePending = true;
    if (Hooks.KatalogPageReplaced) {
      try {
        Hooks.KatalogPageReplaced(aFileName);
      } catch (...) {
        DebugLogCurrentException(u"ParteForm.KatalogPageReplaced.EXCEPTION");
      }
    }
    Changed();
    if (restore) NoteUnreadableValues();
    return true;
  }
  // A recovered notice that belongs to a file is that file's unsaved work.
  const QString ownFile = aKind == TLoadKind::Document ? aFileName : aOwnFile;
  if (!ownFile.isEmpty()) {
    fFileName = ownFile;
    const QString folder = QFileInfo(ownFile).absolutePath();
    if (IsSampleFolder(folder)) {
      // A sample or a template is never overwritten by accident, and the
      // notices are looked for where the notices are.
      fSaveDialogFolder = fSettings.ePathParte;
      fSaveDialogFileName.clear();
    } else {
      fOpenDialogFolder = folder;
      fSaveDialogFolder = folder;
      fSaveDialogFileName = FileNamePart(ownFile);
    }
  } else {
    fFileName.clear();
    fSaveDialogFileName.clear();
  }
  fAutoSave.NextDocument();
  fLastAutoSaveTime = {};
  fAutoSavePending = aKind == TLoadKind::Recovered;
  RunHook(Hooks.FileChanged, u"ParteForm.FileChanged.EXCEPTION");
  RunHook(Hooks.AfterLoad, u"ParteForm.LoadFromFile.EXCEPTION");

  TakeReference();
  fCanvasChanged = false;
  fDataChanged = aKind == TLoadKind::Recovered || keptData;
  if (aKind == TLoadKind::Document) AddRecentFile(aFileName);
  ClearUndo();
  StoreUndo();
  Changed();
  if (restore) NoteUnreadableValues();
  return true;
}

void TDocumentCommands::NoteUnreadableValues() const {
  if (!fValues.UnreadableFields().isEmpty() && Hooks.ShowMessage)
    Hooks.ShowMessage(FormatS(
        T(QStringLiteral("LoadFromFile.Unreadable"),
          QStringLiteral("Některé údaje se ze souboru nepodařilo přečíst (poškozené nebo příliš "
                         "dlouhé): %s.\r\nV souboru zůstávají beze změny, dokud je nepřepíšete.")),
        fValues.UnreadableFields().join(QStringLiteral(", "))));
}

// -- writing --

bool TDocumentCommands::SaveGalleryCopy(const QString& aFileName, QString* aError,
                                        QStringList* aReplaced) {
  try {
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    {
      TStoredGuard stored(fPainter);
      fValues.SaveStoredValues(fPainter.FStoredVariables);
      RunHook(Hooks.BeforeWrite, u"ParteForm.BeforeWrite.EXCEPTION");
      fPainter.SaveAllToStream(whole);
    }
    // The samples go into a copy of its own: the open notice is not touched,
    // and nothing personal is ever written to a file.
    TKalenoDrawer copy;
    whole.close();
    whole.open(QIODevice::ReadOnly);
    if (!copy.LoadFromStream(whole)) {
      if (aError) *aError = QStringLiteral("kopii dokumentu se nepodařilo přečíst");
      return false;
    }
    TNoticeValues sample(fValues.Library());
    sample.SetPainter(&copy);
    sample.SetNow(Now());
    sample.LoadStoredValues(copy.FStoredVariables);
    const QStringList replaced = ReplacePersonalDataWithSamples(sample, copy, Now().date());
    if (aReplaced) *aReplaced = replaced;
    copy.FStoredVariables.clear();
    sample.SaveStoredValues(copy.FStoredVariables);
    RemovePersonalValues(copy.FStoredVariables);
    copy.SaveAllToFile(aFileName);
    return QFileInfo(aFileName).size() > 0;
  } catch (const std::exception& e) {
    if (aError) *aError = QString::fromUtf8(e.what());
  } catch (...) {
    if (aError) *aError = QStringLiteral("neznámá chyba");
  }
  return false;
}

QString TDocumentCommands::GalleryCaption() const {
  for (const QString& chooser : TNoticeValues::DesignChooserNames()) {
    const QString design = fValues.DesignChoice(chooser).trimmed();
    if (!design.isEmpty()) return QStringLiteral("Parte - ") + design;
  }
  return QStringLiteral("Parte");
}

QByteArray TDocumentCommands::DocumentBytes(bool aData) {
  TStoredGuard stored(fPainter);
  if (aData) fValues.SaveStoredValues(fPainter.FStoredVariables);
  RunHook(Hooks.BeforeWrite, u"ParteForm.BeforeWrite.EXCEPTION");
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  fPainter.SaveToStream(buffer);
  return buffer.data();
}

QString TDocumentCommands::ContentVersion() {
  TStoredGuard stored(fPainter);
  fValues.SaveStoredValues(fPainter.FStoredVariables);
  RunHook(Hooks.BeforeWrite, u"ParteForm.BeforeWrite.EXCEPTION");
  return NoticeContentVersion(fPainter);
}

void TDocumentCommands::RecordApproval(const QString& aBy, const QDateTime& aAt) {
  // Whole seconds, as the file keeps them.
  const QDateTime at = aAt.addMSecs(-aAt.time().msec());
  fPainter.fApproval = {aBy.trimmed(), at, ContentVersion()};
}

bool TDocumentCommands::WriteFile(const QString& aFileName, bool aData, bool aAll,
                                  QString& aError) {
  try {
    TStoredGuard stored(fPainter);
    if (aData) fValues.SaveStoredValues(fPainter.FStoredVariables);
    RunHook(Hooks.BeforeWrite, u"ParteForm.BeforeWrite.EXCEPTION");
    if (aAll)
      fPainter.SaveAllToFile(aFileName);
    else
      fPainter.SaveToFile(aFileName);
    return QFileInfo(aFileName).isFile();
  } catch (const std::exception& e) {
    aError = QString::fromUtf8(e.what());
  } catch (...) {
    aError = QStringLiteral("unknown error");
  }
  DebugLogFmt(u"ParteForm", QStringLiteral("SaveToFile %1 FAILED: %2"), aFileName, aError);
  return false;
}

bool TDocumentCommands::SaveToFile(const QString& aFileName, bool aData, bool aAll) {
  TWaitGuard wait(Hooks.SetWaitCursor);
  const QString backup = MakeBackupCopy(aFileName, TempFolderOrEmpty(), Now());
  QString error;
  if (!WriteFile(aFileName, aData, aAll, error)) {
    // The file is replaced by a rename, so it is normally still there.
    if (!backup.isEmpty() && !QFileInfo::exists(aFileName)) QFile::copy(backup, aFileName);
    Message(FormatS(T(QStringLiteral("SaveToFile.Failed"),
                      QStringLiteral("Soubor \"%s\" se nepodařilo uložit!")),
                    FileNamePart(aFileName)));
    return false;
  }
  fFileName = aFileName;
  fSaveDialogFileName = FileNamePart(aFileName);
  fSaveDialogFolder = QFileInfo(aFileName).absolutePath();
  fLastAutoSaveTime = {};
  fAutoSavePending = false;
  RunHook(Hooks.FileChanged, u"ParteForm.FileChanged.EXCEPTION");
  TakeReference();
  fCanvasChanged = false;
  fDataChanged = false;
  AddRecentFile(aFileName);
  Changed();
  if (Hooks.ShowStatus)
    Hooks.ShowStatus(FormatS(T(QStringLiteral("SaveToFile.Done"), QStringLiteral("Uloženo: %s")),
                             QDir::toNativeSeparators(aFileName)));
  return true;
}

bool TDocumentCommands::SaveCopyToFile(const QString& aFileName, bool aData, bool aAll) {
  QString error;
  return WriteFile(aFileName, aData, aAll, error);
}

bool TDocumentCommands::SaveSelfContainedCopy(
    const QString& aFileName, const std::function<bool(const QString& aImageName)>& aEmbed) {
  const QByteArray bytes = SelfContainedBytes(aEmbed);
  if (bytes.isEmpty()) return false;
  QSaveFile file(aFileName);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray TDocumentCommands::SelfContainedBytes(
    const std::function<bool(const QString& aImageName)>& aEmbed) {
  try {
    TStoredGuard stored(fPainter);
    fValues.SaveStoredValues(fPainter.FStoredVariables);
    RunHook(Hooks.BeforeWrite, u"ParteForm.BeforeWrite.EXCEPTION");
    TXmlData xml;
    fPainter.SaveToXml(xml, true, true, aEmbed);
    return xml.SaveToString();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.SelfContainedBytes.EXCEPTION");
  }
  return {};
}

QString TDocumentCommands::ChooseSaveFile(const QString& aFolder, const QString& aName,
                                          const QString& aFilter, const QString& aConfirmKey,
                                          const QString& aConfirmDefault) {
  if (!Hooks.ChooseSaveFile) return {};
  QString file = Hooks.ChooseSaveFile({aFolder, aName, aFilter});
  if (file.trimmed().isEmpty()) return {};
  // "Ing. Jan Novák" has a dot but no extension of a notice.
  if (!file.endsWith(QStringLiteral(".kaleno"), Qt::CaseInsensitive))
    file += QStringLiteral(".kaleno");
  if (QFileInfo::exists(file) && !Ask(FormatS(T(aConfirmKey, aConfirmDefault), FileNamePart(file))))
    return {};
  return file;
}

QString TDocumentCommands::DefaultSaveName() const {
  QString name;
  if (const TValueField* f = fValues.FindEditByCode(u"UDAJE.JMENO")) name = f->Text.trimmed();
  if (name.isEmpty()) name = QStringLiteral("Beze Jména");
  // The name is typed by the user: nothing in it may lead into another folder.
  return FileNameDate(Now().date()) + u'-' + FileNameSafe(RemoveDiacritics(name));
}

bool TDocumentCommands::Save() {
  if (Hooks.KatalogOpen && Hooks.KatalogOpen())
    return Hooks.SaveKatalogPage && Hooks.SaveKatalogPage();
  // The notice's own file is written again without asking; the user chose it.
  if (HasOwnFile()) return SaveToFile(fFileName, true, false);
  return SaveAs();
}

bool TDocumentCommands::SaveAs() {
  return SaveAsNotice(fSaveDialogFileName.isEmpty() ? DefaultSaveName() : fSaveDialogFileName,
                      false);
}

bool TDocumentCommands::SaveWithPictures() {
  return SaveAsNotice(QStringLiteral("PRENOS ") + DefaultSaveName(), true);
}

QString TDocumentCommands::FreeSaveName(const QString& aFolder, const QString& aName) const {
  QString base = aName;
  if (base.endsWith(QStringLiteral(".kaleno"), Qt::CaseInsensitive)) base.chop(7);
  const auto taken = [&](const QString& aCandidate) {
    const QString path = QDir(aFolder).filePath(aCandidate + QStringLiteral(".kaleno"));
    return QFileInfo::exists(path) && !SameFile(path, fFileName);
  };
  if (base.isEmpty() || !taken(base)) return aName;
  for (int n = 2;; ++n) {
    const QString candidate = base + u'-' + QString::number(n);
    if (!taken(candidate)) return candidate;
  }
}

bool TDocumentCommands::SaveAsNotice(const QString& aName, bool aAll) {
  const QString folder = fSaveDialogFolder.isEmpty() ? fSettings.ePathParte : fSaveDialogFolder;
  // Another notice's file is never the proposal; the user may still choose it.
  const QString file = ChooseSaveFile(folder, FreeSaveName(folder, aName), kKalenoFilter,
                                      QStringLiteral("bSave.Confirm"),
                                      QStringLiteral("Opravdu chcete přepsat soubor \"%s\"?"));
  return !file.isEmpty() && SaveToFile(file, true, aAll);
}

bool TDocumentCommands::WriteTemplate(const QString& aFileName, const QString& aDescription,
                                      QString& aError) {
  // The design alone: the description is the user's, and the photograph of
  // the deceased is personal data like the texts. Both are put back at once.
  const QString description = std::exchange(fPainter.FDescription, aDescription);
  std::vector<std::pair<TDrawObject*, QString>> photos;
  for (TDrawObject* item : fPainter.DrawList())
    if (item->Name.trimmed().compare(u"foto", Qt::CaseInsensitive) == 0 &&
        !item->ImageName.isEmpty())
      photos.emplace_back(item, std::exchange(item->ImageName, QString()));
  // The pictures go with it, but for the bundled ones every installation has:
  // a stamp added from a file must not hang on a file the user may move.
  bool ok = false;
  {
    const TBundledPicturesLeftOut bundled(fPainter, fSettings.ePathImages);
    ok = WriteFile(aFileName, false, true, aError);
  }
  for (auto& [item, name] : photos) item->ImageName = name;
  fPainter.FDescription = description;
  return ok;
}

bool TDocumentCommands::SaveAsTemplate() {
  const QString file = ChooseSaveFile(fSettings.ePathTemplate, QString(), kTemplateFilter,
                                      QStringLiteral("ReplaceFile.Confirm"),
                                      QStringLiteral("Opravdu chcete přepsat soubor %s?"));
  if (file.isEmpty()) return false;
  std::optional<QString> description = QFileInfo(file).completeBaseName();
  if (Hooks.AskText) {
    description = Hooks.AskText(
        T(QStringLiteral("SaveTemplate.Description"), QStringLiteral("Popis šablony:")),
        *description);
    if (!description) return false;
  }
  {
    TWaitGuard wait(Hooks.SetWaitCursor);
    MakeBackupCopy(file, TempFolderOrEmpty(), Now());
    // The open notice keeps its name and its unsaved data.
    QString error;
    if (!WriteTemplate(file, description->trimmed(), error)) {
      Message(FormatS(T(QStringLiteral("SaveToFile.Failed"),
                        QStringLiteral("Soubor \"%s\" se nepodařilo uložit!")),
                      FileNamePart(file)));
      return false;
    }
  }
  AddRecentFile(file);
  if (Hooks.TemplateSaved) Hooks.TemplateSaved(file);
  if (Hooks.ShowStatus)
    Hooks.ShowStatus(FormatS(T(QStringLiteral("SaveTemplate.Done"),
                               QStringLiteral("Šablona „%s“ je uložena jen jako design, bez "
                                              "osobních údajů a bez fotografie.")),
                             FileNamePart(file)));
  if (fDataChanged && HasData() &&
      Ask(T(QStringLiteral("SaveTemplate.SaveNotice"),
            QStringLiteral("Šablona je uložena bez osobních údajů. Vyplněné parte zatím není "
                           "uložené v žádném souboru. Chcete uložit i parte s údaji?"))))
    Save();
  return true;
}

bool TDocumentCommands::Open() {
  if (Hooks.KatalogOpen && Hooks.KatalogOpen()) {
    Message(T(QStringLiteral("Katalog.NotAvailable"),
              QStringLiteral("Tato funkce není dostupná při úpravě katalogu!")));
    return false;
  }
  if (!CloseQuery() || !Hooks.ChooseOpenFile) return false;
  const QString folder =
      fOpenDialogFolder.isEmpty()
          ? (fSaveDialogFolder.isEmpty() ? fSettings.ePathParte : fSaveDialogFolder)
          : fOpenDialogFolder;
  const QString file = Hooks.ChooseOpenFile({folder, QString(), kOpenFilter});
  return !file.trimmed().isEmpty() && LoadFromFile(file, false);
}

bool TDocumentCommands::NewDocument() {
  if (!CloseQuery()) return false;
  fFileName.clear();
  fSaveDialogFileName.clear();
  fAutoSave.NextDocument();
  RunHook(Hooks.FileChanged, u"ParteForm.FileChanged.EXCEPTION");
  fPainter.Clear();
  fPainter.FPictureStore.Clear();
  RunHook(Hooks.AfterNew, u"ParteForm.bNewClick.EXCEPTION");
  fNewKalenoPending = false;
  fLastAutoSaveTime = {};
  fAutoSavePending = false;
  TakeReference();
  fCanvasChanged = false;
  fDataChanged = false;
  ClearUndo();
  StoreUndo();
  Changed();
  return true;
}

bool TDocumentCommands::StartNewNotice() {
  if (!CloseQuery()) return false;
  fFileName.clear();
  fSaveDialogFileName.clear();
  fAutoSave.NextDocument();
  RunHook(Hooks.FileChanged, u"ParteForm.FileChanged.EXCEPTION");
  fValues.ClearValues();
  fPainter.fApproval = {};
  if (TValueField* titul = fValues.FindEditByName(u"eTitul"); titul && !titul->Items.isEmpty())
    fValues.SetText(*titul, titul->Items.first());
  // The photograph was the previous person's; the design's own pictures stay.
  if (TDrawObject* photo = FindImageObject(fPainter, NoticePhotoNumber)) photo->ImageName.clear();
  fValues.StoreValues();
  fNewKalenoPending = false;
  fLastAutoSaveTime = {};
  fAutoSavePending = false;
  TakeReference();
  fCanvasChanged = false;
  fDataChanged = false;
  ClearUndo();
  StoreUndo();
  Changed();
  return true;
}

bool TDocumentCommands::TakeOverDesign(const QString& aFileName) {
  if (fNewKalenoPending) return false;
  QByteArray bytes;
  if (!ReadNotice(aFileName, bytes)) return false;
  StoreUndo();
  try {
    fPainter.SetInnerSize(kPaperWidth, kPaperHeight);
    LoadDocument(fPainter, bytes);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.bLoadDesignClick.EXCEPTION");
    LoadFailedMessage(aFileName, T(QStringLiteral("LoadFromFile.Damaged"),
                                   QStringLiteral("Soubor je poškozený.")));
    return false;
  }
  // The data fields keep their values; the design's stored values are ignored.
  fPainter.FStoredVariables.clear();
  RunHook(Hooks.AfterTakeOver, u"ParteForm.bLoadDesignClick.EXCEPTION");
  // The taken-over design is a state of its own: the first edit after it
  // undoes back to it, not past it to the previous design.
  StoreUndo();
  fEditingInitilized = true;
  fLastPainterXML = Fingerprint();
  fCanvasChanged = true;
  fAutoSavePending = true;
  AutoSaveIfDue();
  Changed();
  return true;
}

bool TDocumentCommands::ClearData(TClearRequest aRequest) {
  if (aRequest != TClearRequest::Program && !CloseQuery()) return false;
  if (!HasData()) return false;
  if (aRequest == TClearRequest::User &&
      !Ask(T(QStringLiteral("ClearParte.Confirm"),
             QStringLiteral("Opravdu chcete vymazat zadané údaje?"))))
    return false;
  if (aRequest == TClearRequest::Timer &&
      !Ask(T(QStringLiteral("ClearParte.ConfirmLoad"),
             QStringLiteral("Chcete rovnou vymazat zadané údaje pro nového klienta?"))))
    return false;
  fSaveDialogFileName.clear();
  fValues.ClearValues();
  fPainter.fApproval = {};
  fValues.StoreValues();
  Changed();
  return true;
}

// -- closing --

bool TDocumentCommands::RunCloseChecks(const std::vector<TCloseCheck>& aChecks) {
  for (const TCloseCheck& check : aChecks) {
    if (!check.Modified || !check.Modified()) continue;
    const int answer = Hooks.AskYesNoCancel
                           ? Hooks.AskYesNoCancel(T(check.QuestionKey, check.QuestionDefault))
                           : int(mrCancel);
    switch (CloseAnswerFromDialog(answer)) {
    case TCloseAnswer::Save:
      if (!check.Save || !check.Save()) return false;
      break;
    case TCloseAnswer::Discard:
      if (check.MarkSaved) check.MarkSaved();
      break;
    case TCloseAnswer::Cancel:
      return false;
    }
  }
  return true;
}

bool TDocumentCommands::ExitQuery() {
  return RunCloseChecks(ExitChecks) && CloseQuery();
}

bool TDocumentCommands::CloseQuery() {
  return CloseQuery(nullptr);
}

bool TDocumentCommands::CloseQuery(bool* aDiscarded) {
  DebugLog(u"ParteForm", u"CloseQuery");
  RunHook(Hooks.SaveSettings, u"ParteForm.SaveSettings.EXCEPTION");
  const auto ask = [this](const QString& aKey, const QString& aDefault) {
    return CloseAnswerFromDialog(Hooks.AskYesNoCancel ? Hooks.AskYesNoCancel(T(aKey, aDefault))
                                                      : int(mrCancel));
  };
  if (!RunCloseChecks(CloseChecks)) return false;
  if (!Modified()) return true;
  switch (ask(QStringLiteral("FormClose.ConfirmKaleno"),
              QStringLiteral("Parte není uložené, chcete změny uložit?"))) {
  case TCloseAnswer::Save:
    return Save() && !Modified();
  case TCloseAnswer::Discard:
    SetModified(false);
    if (aDiscarded) *aDiscarded = true;
    return true;
  case TCloseAnswer::Cancel:
    break;
  }
  return false;
}

void TDocumentCommands::FormClose() {
  DebugLog(u"ParteForm", u"FormClose");
  // Only a close after the question leaves nothing unsaved; otherwise the
  // automatic saves are offered at the next start. Either way they stay in
  // the folder for "Načíst automatickou zálohu".
  if (!Modified()) fAutoSave.CloseSession();
  ClearTempFiles();
}

// -- changes and automatic saves --

TChangeCheck TDocumentCommands::CheckDocumentChange() {
  TChangeCheck result;
  const QByteArray fingerprint = Fingerprint();
  if (!fEditingInitilized) {
    fEditingInitilized = true;
    fCurrentPainterXML = fingerprint;
    fLastPainterXML = fingerprint;
    fCanvasChanged = false;
    Changed();
  }
  const bool canvasChanged = fingerprint != fCurrentPainterXML;
  if (canvasChanged != fCanvasChanged) {
    fCanvasChanged = canvasChanged;
    Changed();
  }
  if (fingerprint == fLastPainterXML) return result;
  result.NewChange = true;
  result.StoreUndoRequested = !fUndoing;
  fAutoSavePending = true;
  result.AutoSaved = AutoSaveIfDue();
  fLastPainterXML = fingerprint;
  return result;
}

void TDocumentCommands::NoteDataChanged() {
  const bool was = Modified();
  fDataChanged = true;
  fAutoSavePending = true;
  // Typed data go into the next automatic save without waiting a minute.
  fLastAutoSaveTime = {};
  if (!was) Changed();
}

int TDocumentCommands::AutoSaveDelayMs() {
  if (!fAutoSavePending) return -1;
  if (!fLastAutoSaveTime.isValid()) return 0;
  const qint64 elapsed = qAbs(fLastAutoSaveTime.msecsTo(Now()));
  return int(std::max<qint64>(0, kAutoSaveIntervalMs + 1 - elapsed));
}

bool TDocumentCommands::AutoSaveIfDue() {
  if (AutoSaveDelayMs() != 0) return false;
  return !AutoSaveNow().isEmpty();
}

QString TDocumentCommands::AutoSaveNow() {
  fLastAutoSaveTime = Now();
  fAutoSavePending = false;
  try {
    fAutoSave.SetFolder(fSettings.ePathTemp);
    if (Hooks.KatalogOpen && Hooks.KatalogOpen() && Hooks.KatalogAutoSave) {
      const TKatalogAutoSave katalog = Hooks.KatalogAutoSave();
      if (!katalog.Bytes.isEmpty()) return fAutoSave.Write(katalog.Bytes, katalog.FileName, Now());
    }
    return fAutoSave.Write(DocumentBytes(true), fFileName, Now());
  } catch (...) {
    DebugLogCurrentException(u"tmrEditing.EXCEPTION");
    return {};
  }
}

bool TDocumentCommands::OfferRecovery() {
  const QStringList files = TAutoSaveSession::TakeOrphanedAutoSaves(fSettings.ePathTemp);
  if (files.isEmpty()) return false;
  const QFileInfo newest(files.first());
  // The older automatic saves of that document are earlier states of the same work.
  QStringList sameDocument;
  for (const QString& file : files)
    if (SameAutoSaveDocument(file, newest.filePath())) sameDocument << file;
  const QString ownFile = RecordedOwnFile(newest.filePath());
  const QString question =
      T(QStringLiteral("AutoSave.Recover"),
        QStringLiteral("Program nebyl minule řádně ukončen. Chcete načíst automaticky uložený "
                       "dokument?")) +
      QStringLiteral("\r\n\r\n") +
      // The automatic save's own file name means nothing to the user.
      (ownFile.isEmpty()
           ? T(QStringLiteral("AutoSave.Unsaved"), QStringLiteral("dosud neuložený dokument"))
           : QDir::toNativeSeparators(ownFile)) +
      QStringLiteral(" (") + newest.lastModified().toString(QStringLiteral("d. M. yyyy hh:mm")) +
      u')';
  const int answer = Hooks.AskYesNoCancel ? Hooks.AskYesNoCancel(question) : int(mrCancel);
  // Closing the question decides nothing: the files stay in the menu.
  if (answer != mrYes && answer != mrNo) return false;
  const bool recovered = answer == mrYes && LoadRecovered(newest.filePath());
  if (answer == mrYes && !recovered) return false;
  // The recovered work is in an automatic save of this session before the
  // crashed session's files go.
  if (recovered && AutoSaveNow().isEmpty()) return true;
  for (const QString& file : sameDocument)
    if (!fAutoSave.Files().contains(file)) QFile::remove(file);
  return recovered;
}

// -- undo --

namespace {

// An undo state: the drawn document and the data of the value fields, so
// that a typed value is undone like a moved item.
QByteArray UndoState(const QByteArray& aDocument, const QByteArray& aValues) {
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s << aDocument << aValues;
  return out;
}

bool SplitUndoState(const QByteArray& aState, QByteArray& aDocument, QByteArray& aValues) {
  QDataStream s(aState);
  s >> aDocument >> aValues;
  return s.status() == QDataStream::Ok;
}

} // namespace

void TDocumentCommands::StoreUndo() {
  if (fUndoing) return;
  fLastAutoSaveTime = {};
  try {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      TStoredGuard stored(fPainter);
      fPainter.SaveToStream(buffer);
    }
    fUndo.Store(UndoState(buffer.data(), fValues.ValuesState()));
  } catch (...) {
    DebugLogCurrentException(u"tmrStoreUndo.EXCEPTION");
  }
  Changed();
}

void TDocumentCommands::ClearUndo() {
  fUndo.Clear();
  Changed();
}

bool TDocumentCommands::GotoUndo(int aIndex) {
  const QByteArray* state = fUndo.Goto(aIndex);
  if (!state) return false;
  fUndoing = true;
  // The items the user worked on stay selected where they are still there.
  const TKeptSelection selection(fPainter);
  // Not part of a state: the print background and the embedded pictures.
  const QString background = fPainter.fBackgroundImageName;
  const int alpha = fPainter.fBackgroundImageAlpha;
  std::vector<TEmbeddedPicture> pictures;
  for (int i = 0; i < fPainter.FPictureStore.Count(); ++i)
    pictures.push_back(fPainter.FPictureStore.At(i));
  bool ok = false;
  bool valuesChanged = false;
  try {
    QByteArray document, values;
    if (!SplitUndoState(*state, document, values)) throw std::runtime_error("Damaged undo state");
    LoadDocument(fPainter, document);
    valuesChanged = fValues.RestoreValuesState(values);
    ok = true;
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.GotoUndo.EXCEPTION");
  }
  fPainter.FStoredVariables.clear();
  fPainter.fBackgroundImageName = background;
  fPainter.fBackgroundImageAlpha = alpha;
  for (TEmbeddedPicture& picture : pictures) fPainter.FPictureStore.Add(std::move(picture));
  if (ok) selection.Restore(fPainter);
  RunHook(Hooks.AfterUndo, u"ParteForm.GotoUndo.EXCEPTION");
  fUndoing = false;
  fLastPainterXML = Fingerprint();
  fCanvasChanged = fLastPainterXML != fCurrentPainterXML;
  // Data put back by an undo are in no file yet.
  if (valuesChanged) fDataChanged = true;
  fAutoSavePending = true;
  if (ok) RunHook(Hooks.KatalogPageUndone, u"ParteForm.KatalogPageUndone.EXCEPTION");
  Changed();
  return ok;
}

bool TDocumentCommands::Undo() {
  return CanUndo() && GotoUndo(fUndo.Index() - 1);
}

bool TDocumentCommands::Redo() {
  return CanRedo() && GotoUndo(fUndo.Index() + 1);
}
