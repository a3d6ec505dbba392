// The platform's 8-bit code page, Windows-1250 (Central European).
//
// Documents and other files of the program are written as 8-bit text in this
// code page; everything inside the program is UTF-16 (QString). Bytes below
// 0x80 are ASCII. Undefined bytes read as U+FFFD; characters the code page
// cannot hold are written as '?'.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Decodes Windows-1250 bytes.
QString AnsiToString(QByteArrayView aBytes);
// Encodes into Windows-1250; unmappable characters become '?'.
QByteArray StringToAnsi(QStringView aText);
// The code unit of one Windows-1250 byte.
char16_t AnsiCharToUnicode(unsigned char aByte);
