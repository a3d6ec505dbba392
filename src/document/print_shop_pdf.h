// The print shop's variant of an exported PDF: PDF/X-1a:2001, made from the
// program's own PDF by Ghostscript (the program "gs").
//
// The result has an output intent with the CMYK profile Ghostscript ships
// (embedded, so the shop knows what the colours mean), every colour in CMYK
// or grey, and its fonts embedded as subsets. Every neutral colour, of text,
// lines and pictures alike, becomes black ink alone (C = M = Y = 0), never
// the four-colour black a profile's conversion makes of it; colours keep
// their hue (the grey part of each goes to the black ink). Pictures stay
// lossless. The page boxes (trim and bleed) are kept.
//
// Errors throw: TPrintShopToolMissing when Ghostscript or its profile is not
// installed, std::runtime_error (English) when the conversion fails.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

class TPrintShopToolMissing : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The CMYK profile of the output intent; empty when none is installed.
QString PrintShopCmykProfile();

// aPdf converted as described above; aTitle goes into its information.
QByteArray PrintShopPdf(const QByteArray& aPdf, const QString& aTitle);
