// TNoticeSettings: the editor's settings that live between runs - its folders,
// the text library file, the cloud storage code, a few display options and the
// order of the process buttons - kept in the settings store under this
// installation's own section, plus the alternative folders gathered from the
// sections of other installations, and the translation function T.
//
// Contract:
// - SetDefaults fills every folder from the root folder (and the data folder
//   for the temporary one); LoadOptionsFromIni reads over them value by value;
//   a value that is missing or of the wrong type keeps what the field held.
// - The cloud code is a secret: it is never written to the debug log, and it is
//   saved only when it holds no mask character "•" (a masked text shown by a
//   widget must never overwrite the real code).
// - The codes of the history are secrets alike: stored, never logged.
// - DoLoadRegistry moves an earlier version's own cloud address into the web
//   service's settings (see web_service_address.h) before it reads.
// - DoLoadRegistry and DoSaveRegistry never throw; a failure is logged and
//   reported by the result.
// - TTranslator::T may be called from any thread; it serialises on its lock.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <mutex>

class TParteLibrary;
class TSettingsStore;

inline constexpr int kProcessButtonCount = 7;

// The root folder of the editor: the program's folder when "Library.xml" lies
// beside the program, else the data folder. Ends with '/'.
QString EditorRootPath();
// The section of this installation: the fingerprint of root folder + program
// file name (over the name "Registry"), then "_Options".
QString RegistryOptionsName(const QString& aRootPath, const QString& aProgramFileName);

// Settings given on the command line for this run.
struct TStartSettings {
  QString CloudCode;   // "-cloud CODE"
  QString LibraryFile; // "-library FILE"
};

struct TAlterPaths {
  QStringList fAlterFilePaths;    // picture folders of every installation
  QStringList fAlterKalenosPaths; // document and sample folders
};

class TNoticeSettings {
public:
  QString ePathParte, ePathImages, ePathTemplate, ePathTemp, ePathLibrary, eCloudCode, ePathVzory,
      ePathKatalogy;
  // The codes entered before, newest first, one a line (see RememberCloudCode).
  QString fCloudCodeHistory;
  bool bNapovedaDown = false;
  bool miShowGridChecked = false;
  bool miShowFastPanelChecked = false;
  bool miRunWebServerChecked = false;
  // Printing and the print-shop PDF of a notice the family has not approved
  // ask first; a funeral service turns it on.
  bool miRequireApprovalChecked = false;
  std::array<int, kProcessButtonCount> fProcessButtonLefts{};

  static const std::array<const char*, kProcessButtonCount>& ProcessButtonNames();

  void SetDefaults(const QString& aRootPath);
  // "*.library" and "library*.xml" under the root folder: the library field's pick list.
  static QStringList LibraryFileChoices(const QString& aRootPath);
  // The cloud code as a widget shows it: one "•" per character.
  QString MaskedCloudCode() const;
  // What the code field's text does to the code: a text with the mask
  // character leaves it, an empty one clears it, a valid code replaces it, an
  // invalid one is refused and leaves it.
  enum class TCloudCodeEntry { Unchanged, Set, Cleared, Invalid };
  TCloudCodeEntry EnterCloudCode(const QString& aFieldText);
  // Puts the current code in front of the history (each code once, at most
  // kCloudCodeHistoryLimit); an empty code changes nothing.
  void RememberCloudCode();
  QStringList CloudCodeHistory() const;
  static constexpr int kCloudCodeHistoryLimit = 10;
  // The command line's settings (stage 3): "cloud" when it is a valid code,
  // "library" when it is an existing file. Returns what was taken.
  QStringList ApplyCommandLine(const struct TStartSettings& aStart);

  void LoadOptionsFromIni(const TSettingsStore& aIni, const QString& aSection);
  void SaveOptionsToIni(TSettingsStore& aIni, const QString& aSection) const;
  // Open the store, read or write this installation's section, log the folders.
  bool DoLoadRegistry(const QString& aSection);
  bool DoSaveRegistry(const QString& aSection) const;

  // Creates the folders the editor works in when they are missing: notices,
  // templates, samples, catalogues, pictures and automatic saves. A folder that
  // cannot be created is logged ("ParteForm.EXCEPTION") and left missing; the
  // result names those folders.
  QStringList CreateFolders() const;

  // Every section's picture, document and sample folders that are longer than
  // three characters, seen once (ignoring case), existing, each list sorted.
  static TAlterPaths ReadAlterPaths(const TSettingsStore& aIni);
};

// T(key, Czech default): the interface text for a key from the library's
// translations; the default when there is no key or no library.
class TTranslator {
public:
  explicit TTranslator(TParteLibrary* aLibrary = nullptr) : fLibrary(aLibrary) {}
  void SetLibrary(TParteLibrary* aLibrary);
  QString T(const QString& aItemName, const QString& aDefault);

private:
  std::mutex fLock;
  TParteLibrary* fLibrary;
};
