// Confining names of the web folder.
//
// Every file the web server reads on behalf of a request or an include line
// goes through ResolveWebFile, so that nothing outside the web folder can be
// reached: not by "..", not by its percent-encoded or backslash forms (the
// callers decode first), not by an absolute name, and not by a symbolic link
// inside the folder that points out of it.
#pragma once

#include <QString>
#include <QStringView>

// The canonical full name of the regular file aRelative (already decoded;
// '/' or '\' separate folders) inside aRoot, or empty when it does not exist,
// is not a regular file, has a ".." segment or a NUL, or resolves outside aRoot.
// aCanonicalRoot, when given, is the canonical form of aRoot computed before.
QString ResolveWebFile(const QString& aRoot, QStringView aRelative,
                       const QString& aCanonicalRoot = {});

// aRoot + aRelative with separators made '/', empty and "." segments dropped;
// empty when aRelative has a ".." segment or a NUL. Nothing is checked on disk.
QString JoinWebPath(const QString& aRoot, QStringView aRelative);
