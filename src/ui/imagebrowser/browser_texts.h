// What the image browser writes under its thumbnails and the order of its
// pictures, without widgets.
//
// A picture's caption is its file name as it is ("anděl_004.jpg"); the path
// line of a selected picture keeps as many of the last folders as fit and
// marks the rest with "…" ("…/Kvetiny/ruze.png"), never a "../" that reads
// like a folder. Pictures and folders come in the order a person counts:
// numbers inside names by their value (velka_foto_2 before velka_foto_10),
// letters by the Czech alphabet without regard to case.
#pragma once

#include <QString>
#include <QStringList>

QString BrowserCaption(const QString& aFile);
QString BrowserShortPath(const QString& aFile, int aLength);
void SortNaturally(QStringList& aFiles);
