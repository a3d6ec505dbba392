/*
 * Loads, saves and edits the editor's settings, and provides the text lookup T. SetDefaults builds
 * folder paths from a root folder. DoLoadRegistry then reads the store section named by
 * RegistryOptionsName over those defaults, and DoSaveRegistry writes that section back. Reading
 * and writing the folders and the cloud code both walk one table of member pointers, so keys and
 * fields stay paired. A typed or command-line cloud code goes into a newline-separated history,
 * newest first, capped at kCloudCodeHistoryLimit. ReadAlterPaths scans every section for other
 * installations' folders, and TTranslator guards its library pointer with a mutex.
 */
#include "notice/notice_settings.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/settings_store.h"
#include "base/text_utils.h"
#include "library/parte_library.h"
#include "net/cloud_sync.h"
#include "net/web_service_address.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace {

// The mask character: MaskedCloudCode builds the shown text from it, and EnterCloudCode and
// SaveOptionsToIni treat any text containing it as not being a real code.
const QChar kMask(0x2022); // "•"

// Pairs a store key with a pointer to a QString member of TNoticeSettings, so one table drives
// both reading and writing of the same fields.
struct TFolderValue {
  const char* Name;
  QString TNoticeSettings::*Field;
};

// The stored values in the order they are read and written.
const TFolderValue kFolderValues[] = {
    {"ePathParte.InnerText", &TNoticeSettings::ePathParte},
    {"ePathImages.InnerText", &TNoticeSettings::ePathImages},
    {"ePathTemplate.InnerText", &TNoticeSettings::ePathTemplate},
    {"ePathTemp.InnerText", &TNoticeSettings::ePathTemp},
    {"ePathLibrary.InnerText", &TNoticeSettings::ePathLibrary},
    {"eCloudCode.InnerText", &TNoticeSettings::eCloudCode},
    {"ePathVzory.InnerText", &TNoticeSettings::ePathVzory},
    {"ePathKatalogy.InnerText", &TNoticeSettings::ePathKatalogy},
};

// Adds the UTF-16 code units; the quint32 sum wraps modulo 2^32 on overflow. For example,
// "Registry" sums to 857.
quint32 CodeUnitSum(QStringView aText) {
  quint32 sum = 0;
  for (QChar c : aText) sum += c.unicode();
  return sum;
}

// Sorts in place, ignoring case.
void SortUnique(QStringList& aList) {
  std::sort(aList.begin(), aList.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
}

} // namespace

QString EditorRootPath() {
  const QString program = ProgramFolder();
  if (QFileInfo(program + QStringLiteral("Library.xml")).isFile()) return program;
  return DataFolder();
}

// Worked example: "Registry" sums to 857, and 857 * 13 = 11141 is hex "2B85", so every section
// name starts with "2B85". The second part is the code-unit sum of root + program file name times
// 81, in uppercase hex and wrapping modulo 2^32. Installations in different folders therefore get
// different sections unless their sums happen to match.
QString RegistryOptionsName(const QString& aRootPath, const QString& aProgramFileName) {
  const quint32 a = CodeUnitSum(u"Registry") * 13u;
  const quint32 b = CodeUnitSum(QString(aRootPath + aProgramFileName)) * 81u;
  return QString::number(a, 16).toUpper() + QString::number(b, 16).toUpper() +
         QStringLiteral("_Options");
}

// The index of each name matches the same index in fProcessButtonLefts, and the .Left keys in the
// store are built from these names.
const std::array<const char*, kProcessButtonCount>& TNoticeSettings::ProcessButtonNames() {
  static const std::array<const char*, kProcessButtonCount> names{
      "bProcessRam",    "bProcessUdaje",  "bProcessProlog", "bProcessPoezie",
      "bProcessPohreb", "bProcessRodina", "bProcessOthers"};
  return names;
}

void TNoticeSettings::SetDefaults(const QString& aRootPath) {
  QString root = aRootPath;
  // A missing trailing '/' is added, so root "/opt/x" gives ePathParte "/opt/x/Parte". An empty
  // root leaves every path relative and skips the Varar check.
  if (!root.isEmpty() && !root.endsWith(u'/')) root += u'/';
  // Saved notices live in "Parte"; a folder of an earlier installation under
  // the old name "Varar" is still used when it is the only one there.
  ePathParte = root + QStringLiteral("Parte");
  if (!root.isEmpty() && !QFileInfo(ePathParte).isDir() &&
      QFileInfo(root + QStringLiteral("Varar")).isDir())
    ePathParte = root + QStringLiteral("Varar");
  ePathImages = root + QStringLiteral("Images");
  ePathTemplate = root + QStringLiteral("Template");
  // The temporary folder follows the data folder, not aRootPath.
  ePathTemp = DataFolder() + QStringLiteral("Temp");
  ePathLibrary = root + QStringLiteral("Library.xml");
  eCloudCode.clear();
  ePathVzory = root + QStringLiteral("Vzory");
  ePathKatalogy = root + QStringLiteral("Katalogy");
}

QStringList TNoticeSettings::LibraryFileChoices(const QString& aRootPath) {
  QStringList files;
  // An empty or missing root gives an empty list, rather than a scan of the working folder.
  if (aRootPath.isEmpty() || !QFileInfo(aRootPath).isDir()) return files;
  // Searches subfolders as well; each entry is the path the iterator returns.
  QDirIterator it(aRootPath, {QStringLiteral("*.library"), QStringLiteral("library*.xml")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  SortUnique(files);
  return files;
}

QString TNoticeSettings::MaskedCloudCode() const {
  return QString(eCloudCode.size(), kMask);
}

TNoticeSettings::TCloudCodeEntry TNoticeSettings::EnterCloudCode(const QString& aFieldText) {
  const QString text = aFieldText.trimmed();
  // Checked first, so a masked text never replaces the code, even when characters were typed
  // beside the mask.
  if (text.contains(kMask)) return TCloudCodeEntry::Unchanged;
  if (text.isEmpty()) {
    // Clearing a code that is already empty reports Unchanged.
    if (eCloudCode.isEmpty()) return TCloudCodeEntry::Unchanged;
    eCloudCode.clear();
    return TCloudCodeEntry::Cleared;
  }
  // Only a valid code that differs from the current one is stored and goes into the history.
  if (!ValidCloudCode(text)) return TCloudCodeEntry::Invalid;
  if (text == eCloudCode) return TCloudCodeEntry::Unchanged;
  eCloudCode = text;
  RememberCloudCode();
  return TCloudCodeEntry::Set;
}

QStringList TNoticeSettings::CloudCodeHistory() const {
  QStringList codes;
  // Each line is trimmed before checking. Invalid lines and repeats are dropped, the first
  // occurrence keeps its place, and the list is then cut to kCloudCodeHistoryLimit.
  for (const QString& line : fCloudCodeHistory.split(u'\n', Qt::SkipEmptyParts))
    if (ValidCloudCode(line.trimmed()) && !codes.contains(line.trimmed())) codes << line.trimmed();
  return codes.mid(0, kCloudCodeHistoryLimit);
}

void TNoticeSettings::RememberCloudCode() {
  // An invalid code, including an empty one, leaves the history as it is.
  if (!ValidCloudCode(eCloudCode)) return;
  QStringList codes = CloudCodeHistory();
  // Removing before prepending keeps each code once: a code that stood third moves to the front,
  // and the first two shift down one place.
  codes.removeAll(eCloudCode);
  codes.prepend(eCloudCode);
  fCloudCodeHistory = codes.mid(0, kCloudCodeHistoryLimit).join(u'\n');
}

QStringList TNoticeSettings::ApplyCommandLine(const TStartSettings& aStart) {
  QStringList taken;
  // Each option applies only when usable. An invalid code or a missing file leaves the loaded
  // value and is left out of the result.
  if (ValidCloudCode(aStart.CloudCode.trimmed())) {
    eCloudCode = aStart.CloudCode.trimmed();
    RememberCloudCode();
    taken << QStringLiteral("cloud");
  }
  const QString library = aStart.LibraryFile.trimmed();
  if (!library.isEmpty() && QFileInfo(library).isFile()) {
    // Stored as an absolute path, so a relative command-line path is resolved once, against the
    // working folder of this run.
    ePathLibrary = QFileInfo(library).absoluteFilePath();
    taken << QStringLiteral("library");
  }
  return taken;
}

void TNoticeSettings::LoadOptionsFromIni(const TSettingsStore& aIni, const QString& aSection) {
  // Every value is read with the field's current value as its fallback, so SetDefaults has to run
  // before this for missing keys to keep the defaults.
  for (const TFolderValue& v : kFolderValues)
    this->*v.Field = aIni.ReadString(aSection, QLatin1String(v.Name), this->*v.Field);
  fCloudCodeHistory =
      aIni.ReadString(aSection, QStringLiteral("fCloudCodeHistory"), fCloudCodeHistory);
  bNapovedaDown = aIni.ReadBool(aSection, QStringLiteral("bNapoveda.Down"), bNapovedaDown);
  miShowGridChecked =
      aIni.ReadBool(aSection, QStringLiteral("miShowGrid.Checked"), miShowGridChecked);
  miShowFastPanelChecked =
      aIni.ReadBool(aSection, QStringLiteral("miShowFastPanel.Checked"), miShowFastPanelChecked);
  miRunWebServerChecked =
      aIni.ReadBool(aSection, QStringLiteral("miRunWebServer.Checked"), miRunWebServerChecked);
  miRequireApprovalChecked = aIni.ReadBool(aSection, QStringLiteral("miRequireApproval.Checked"),
                                           miRequireApprovalChecked);
  // Each key is the button name plus ".Left", e.g. "bProcessRam.Left".
  for (int i = 0; i < kProcessButtonCount; ++i)
    fProcessButtonLefts[i] =
        aIni.ReadInteger(aSection, QLatin1String(ProcessButtonNames()[i]) + QStringLiteral(".Left"),
                         fProcessButtonLefts[i]);
}

void TNoticeSettings::SaveOptionsToIni(TSettingsStore& aIni, const QString& aSection) const {
  for (const TFolderValue& v : kFolderValues) {
    // A cloud code holding the mask character is not written, so the stored key keeps its earlier
    // value.
    if (v.Field == &TNoticeSettings::eCloudCode && eCloudCode.contains(kMask)) continue;
    aIni.WriteString(aSection, QLatin1String(v.Name), this->*v.Field);
  }
  aIni.WriteString(aSection, QStringLiteral("fCloudCodeHistory"), fCloudCodeHistory);
  aIni.WriteBool(aSection, QStringLiteral("bNapoveda.Down"), bNapovedaDown);
  aIni.WriteBool(aSection, QStringLiteral("miShowGrid.Checked"), miShowGridChecked);
  aIni.WriteBool(aSection, QStringLiteral("miShowFastPanel.Checked"), miShowFastPanelChecked);
  aIni.WriteBool(aSection, QStringLiteral("miRunWebServer.Checked"), miRunWebServerChecked);
  aIni.WriteBool(aSection, QStringLiteral("miRequireApproval.Checked"), miRequireApprovalChecked);
  for (int i = 0; i < kProcessButtonCount; ++i)
    aIni.WriteInteger(aSection, QLatin1String(ProcessButtonNames()[i]) + QStringLiteral(".Left"),
                      fProcessButtonLefts[i]);
}

bool TNoticeSettings::DoLoadRegistry(const QString& aSection) {
  try {
    TSettingsStore ini;
    // The store is synced only when the migration changed something, and that happens before the
    // options are read from it.
    if (MigrateWebServiceSettings(ini, aSection)) ini.Sync();
    LoadOptionsFromIni(ini, aSection);
    // Logs the folders only; the cloud code and its history are left out of the log.
    for (const auto& [name, value] : {std::pair("ePathParte = %1", &ePathParte),
                                      {"ePathTemplate = %1", &ePathTemplate},
                                      {"ePathKatalogy = %1", &ePathKatalogy},
                                      {"ePathImages = %1", &ePathImages},
                                      {"ePathVzory = %1", &ePathVzory},
                                      {"ePathTemp = %1", &ePathTemp}})
      DebugLogFmt(u"ParteForm", QString::fromLatin1(name), *value);
    // The result is whether the store was readable, even when every value kept its default.
    return ini.Readable();
  } catch (const std::exception& e) {
    DebugLogFmt(u"ParteForm.LoadOptionsFromIni.EXCEPTION", QStringLiteral("%1"),
                QString::fromUtf8(e.what()));
    return false;
  }
}

bool TNoticeSettings::DoSaveRegistry(const QString& aSection) const {
  try {
    TSettingsStore ini;
    SaveOptionsToIni(ini, aSection);
    // A failed sync logs the store's file name and returns false.
    if (ini.Sync()) return true;
    DebugLogFmt(u"DoSaveRegistry", QStringLiteral("DoSaveRegistry EXCEPTION: %1"), ini.FileName());
    return false;
  } catch (const std::exception& e) {
    DebugLogFmt(u"DoSaveRegistry", QStringLiteral("DoSaveRegistry EXCEPTION: %1"),
                QString::fromUtf8(e.what()));
    return false;
  }
}

QStringList TNoticeSettings::CreateFolders() const {
  QStringList failed;
  // ePathLibrary names a file and is not among these. Blank entries are skipped without counting
  // as failures.
  for (const QString* folder :
       {&ePathParte, &ePathTemplate, &ePathVzory, &ePathKatalogy, &ePathImages, &ePathTemp}) {
    if (folder->trimmed().isEmpty() || ForceFolders(folder->trimmed())) continue;
    DebugLogFmt(u"ParteForm.EXCEPTION", QStringLiteral("Cannot create folder %1"), *folder);
    failed << *folder;
  }
  return failed;
}

TAlterPaths TNoticeSettings::ReadAlterPaths(const TSettingsStore& aIni) {
  TAlterPaths paths;
  QStringList seen;
  // seen is shared by both lists and all sections. A folder is taken once, and it is marked seen
  // even when it does not exist, so a later section cannot add it.
  auto take = [&](const QString& aFolder, QStringList& aInto) {
    const QString folder = aFolder.trimmed();
    if (folder.size() <= 3 || InTextList(folder, seen)) return;
    seen << folder;
    if (QFileInfo(folder).isDir()) aInto << folder;
  };
  for (const QString& section : aIni.ReadSections()) {
    const QString images =
        aIni.ReadString(section, QStringLiteral("ePathImages.InnerText"), QString());
    // A section whose picture folder is three characters or fewer, or already seen, is skipped
    // whole, its document and sample folders included.
    if (images.trimmed().size() <= 3 || InTextList(images.trimmed(), seen)) continue;
    take(images, paths.fAlterFilePaths);
    take(aIni.ReadString(section, QStringLiteral("ePathParte.InnerText"), QString()),
         paths.fAlterKalenosPaths);
    take(aIni.ReadString(section, QStringLiteral("ePathVzory.InnerText"), QString()),
         paths.fAlterKalenosPaths);
  }
  SortUnique(paths.fAlterFilePaths);
  SortUnique(paths.fAlterKalenosPaths);
  return paths;
}

void TTranslator::SetLibrary(TParteLibrary* aLibrary) {
  // The lock makes the pointer change wait for any T call in progress.
  std::lock_guard lock(fLock);
  fLibrary = aLibrary;
}

QString TTranslator::T(const QString& aItemName, const QString& aDefault) {
  std::lock_guard lock(fLock);
  // The lock is held across the library call, and any exception from that call yields aDefault.
  if (aItemName.isEmpty() || !fLibrary) return aDefault;
  try {
    return fLibrary->RegisterAndTranslate(aItemName, aDefault);
  } catch (...) {
    return aDefault;
  }
}
