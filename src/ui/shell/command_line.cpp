/*
 * Named command-line parameters are read through FindParam, the single lookup every other function
 * here uses, and each function tries its alternative names in a fixed order. The root folder and
 * the file to open are checked against the file system; the start settings are copied as given.
 * ApplyCommandLineValues walks the value codes that TNoticeValues reports and writes back the
 * values it finds, and WriteCommandsFile lists the same codes to a file.
 */
#include "ui/shell/command_line.h"

#include "notice/notice_settings.h"
#include "notice/notice_values.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

std::optional<QString> FindParam(const QStringList& aArgs, const QString& aName) {
  const QString name = aName.trimmed();
  if (name.isEmpty()) return std::nullopt;
  // Starting at size-2 keeps i+1 in range. Scanning backwards makes the last occurrence win:
  // {"-open","a","-open","b"} matches at i=2 and gives "b". With fewer than two arguments the loop
  // does not run.
  for (qsizetype i = aArgs.size() - 2; i >= 0; --i) {
    const QString p = aArgs[i].trimmed();
    for (const QString& form : {name, u'-' + name, u'/' + name, u'\\' + name})
      if (p.compare(form, Qt::CaseInsensitive) == 0) return aArgs[i + 1];
  }
  return std::nullopt;
}

QString CommandLineRootPath(const QStringList& aArgs) {
  for (const char* n : {"directory", "root", "rootpath"}) {
    // The first name present decides the result: when its value is not an existing folder, the
    // result is empty, and the later names are not tried.
    if (auto v = FindParam(aArgs, QString::fromLatin1(n))) {
      if (QFileInfo(v->trimmed()).isDir()) return v->trimmed();
      return QString();
    }
  }
  return QString();
}

TStartSettings CommandLineSettings(const QStringList& aArgs) {
  TStartSettings start;
  start.CloudCode = FindParam(aArgs, QStringLiteral("cloud")).value_or(QString());
  start.LibraryFile = FindParam(aArgs, QStringLiteral("library")).value_or(QString());
  return start;
}

QString CommandLineFile(const QStringList& aArgs) {
  for (const char* n : {"file", "load", "open"}) {
    // Unlike the root path, a name whose value is not an existing file falls through to the next
    // name.
    if (auto v = FindParam(aArgs, QString::fromLatin1(n)); v && QFileInfo(v->trimmed()).isFile())
      return v->trimmed();
  }
  if (!aArgs.isEmpty()) {
    const QString first = aArgs.first().trimmed();
    if (!first.startsWith(u'-') && QFileInfo(first).isFile()) return first;
  }
  return QString();
}

QStringList ApplyCommandLineValues(const QStringList& aArgs, TNoticeValues& aValues) {
  QStringList codes;
  aValues.ReadValueNames(codes);
  QSet<QString> usedShort;
  QStringList set;
  for (const QString& code : codes) {
    std::optional<QString> value = FindParam(aArgs, code);
    if (!value) {
      // The short name is the second dotted part: "UDAJE.JMENO" gives "JMENO", "A.B.C" gives "B",
      // and a code without a dot gives an empty name, which is skipped.
      const QString shortName = code.section(u'.', 1, 1);
      if (!shortName.isEmpty() && shortName.compare(code, Qt::CaseInsensitive) != 0 &&
          !usedShort.contains(shortName.toUpper())) {
        value = FindParam(aArgs, shortName);
        if (value) usedShort.insert(shortName.toUpper());
      }
    }
    // A blank value leaves the code unchanged and unreported, but a short name that found it is
    // still marked as used.
    if (value && !value->trimmed().isEmpty()) {
      aValues.SetValueByName(code, *value);
      set << code;
    }
  }
  return set;
}

bool WriteCommandsFile(const QString& aFileName, const TNoticeValues& aValues) {
  QStringList codes;
  aValues.ReadValueNames(codes);
  // QSaveFile replaces the target only on commit(), so a failed write leaves any earlier file as
  // it was.
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(codes.join(QStringLiteral("\r\n")).toUtf8());
  file.write("\r\n");
  return file.commit();
}
