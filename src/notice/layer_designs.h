// TLayerDesigns: which designs the editor's layer choosers offer (frame,
// style, survivors and the layer switch on " Editace ").
//
// The rule: a chooser of layer n offers the designs of the template folder
// (with its subfolders) that have items in layer n and were made for a sheet
// of the notice paper's orientation: a landscape notice (wider than high) is
// offered the landscape designs, an upright one the upright designs, so that
// a chosen layer always fits the sheet. A square sheet counts as upright.
//
// What it promises:
// - Files() lists full paths in the order of the file names (without regard
//   to case); a file that does not load is left out.
// - Each file is read once while its size and modification time stay the
//   same; the index is refreshed on every call, so a template saved a moment
//   ago is offered at once.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

class TLayerDesigns {
public:
  QStringList Files(const QString& aFolder, int aLayer, bool bLandscape);

  // What the index knows of one design file; Loaded is false for a file that
  // could not be read.
  struct TDesign {
    qint64 Size = -1;
    QDateTime Modified;
    bool Loaded = false;
    bool Landscape = false;
    uint32_t Layers = 0; // bit n: the design has items in layer n
  };
  // The design's entry, read now when the file changed since the last time.
  const TDesign& Design(const QString& aFile);

private:
  QHash<QString, TDesign> fDesigns;
};

// The index of the template designs, shared by every editor of the program.
TLayerDesigns& SharedLayerDesigns();
