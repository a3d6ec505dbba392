// Unique names: GUID texts, temporary file names and names of form instances.
//
// The counters behind UniqueTempFileName and UniqueInstanceName are
// process-wide and atomic; the instance-name map is guarded, so every
// function here may be called from any thread.
#pragma once

#include <QString>
#include <QStringView>

// 32 upper-case hexadecimal digits of a new GUID (no braces, no dashes).
QString UniqueName();
// A new GUID as "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (upper case).
QString NewGUIDString();
// A path in the application-data folder: its file name is the file-name part
// of aFileName, or, when that is blank, "yyyymmddhhnnsszzz" of now followed by
// the counter (at least three digits) and ".tmp". Throws std::runtime_error
// when the folder cannot be created.
QString UniqueTempFileName(QStringView aFileName = {});
// A fresh component name for one more instance of a form: "UNQnnn" from the
// counter, framed as first character + "UNQnnn" + aName when aName is not
// blank ("fImgEditor" -> "fUNQ007fImgEditor").
QString UniqueInstanceName(const QString& aName);
// The name UniqueInstanceName made aName from, or aName itself.
QString OriginalInstanceName(const QString& aName);
