// One help page, or one additional block of a help page, of the built-in manual.
//
// ComponentName is the key: the dotted path of the control the page describes
// ("panZaver.SpeedButton15"), a class name ("TPanel") or a chapter code
// ("a0000"). A suffix ".popis1" to ".popis9" marks a further block of the page
// named by the part before the last dot. Several entries may share one name.
//
// The caption "%caption%" stands for the caption of the control itself; the
// owning library resolves it through the resolver the user interface installs
// (TParteLibrary::SetCaptionResolver), and it reads as empty without one.
#pragma once

#include <QString>
#include <QStringList>

class TParteLibrary;

class TManualEntry {
public:
  explicit TManualEntry(const QString& aComponentName, const TParteLibrary* aOwner = nullptr)
      : ComponentName(aComponentName), fOwner(aOwner) {}
  TManualEntry(const TManualEntry&) = delete;
  TManualEntry& operator=(const TManualEntry&) = delete;

  QString ComponentName;
  QString fCaption;    // as stored; may be "%caption%"
  QStringList AllText; // one paragraph per line
  double Zapsano = 0;  // day number of the last write; 0 when not set
  int Poradi = 0;      // position in the manual's order, 1 to 99; 0 when not set

  // The heading: fCaption, or the control's own caption for "%caption%".
  QString Caption() const;
  // ComponentName without its last dot and what follows; unchanged without a dot.
  QString ParentComponentName() const;

private:
  const TParteLibrary* fOwner;
};
