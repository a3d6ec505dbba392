// The program's folders and small file queries.
//
// The data folder holds everything the program keeps for the user (designs,
// automatic saves, caches); its "Temp" subfolder holds reduced picture copies,
// previews and other throw-away files. On this platform the data folder is per
// user: $KALENO_DATA_DIR when set, else the folder word under the user's
// generic data location (~/.local/share/Kaleno). It is created on first use
// with owner-only permissions. The application-data folder is the same per-user
// folder. Folder results always end with '/'. Results are cached after the
// first successful call; the caches are guarded, so any thread may ask.
//
// File-name parts are taken after the last '/' or '\', so names coming from
// documents written on Windows lose their folder part as well; "." and ".."
// never count as a file name.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

// The word used as the folder name under the system's data location; the
// program entry sets it to the application name before anything else runs.
QString FolderWord();
// Changes the folder word and forgets the cached folders.
void SetFolderWord(const QString& aWord);
// Forgets the cached folders, so the next call reads the environment again.
void ClearFolderCaches();

// aPath with a trailing '/', added when it has none.
QString WithDelimiter(QString aPath);

// The folder of the running program file, with a trailing '/'.
QString ProgramFolder();

QString DataFolder();
// DataFolder() + aName.
QString DataFile(QStringView aName);
// Installed programs (in a folder the user cannot write to, or under
// "Program Files") keep their files in the data folder; a program run from
// its build or a portable folder keeps them beside itself.
QString ProgramOrDataFile(QStringView aName);
// The "Temp" subfolder of the data folder + the file-name part of aFileName.
// Throws std::runtime_error when the folder cannot be created.
QString TempFile(QStringView aFileName);
// The "Temp" subfolder itself, with a trailing '/', created when missing.
QString TempFolder();

// The user's application-data folder of the program; empty when it cannot be
// created.
QString AppDataFolder();
// AppDataFolder() + aName + '/', created when missing; empty when it cannot be.
QString AppDataSubfolder(QStringView aName);

// Creates every missing level of aPath ('\' is read as '/'); true when the
// folder exists afterwards.
bool ForceFolders(QStringView aPath);
// Size in bytes; 0 when the file is missing or unreadable.
qint64 FileSizeOf(const QString& aFileName);
// Last modification time; now minus one year when unavailable.
QDateTime FileDateOf(const QString& aFileName);

// The part of aPath after its last '/' or '\'; empty for "." and "..".
QString FileNamePart(QStringView aPath);
