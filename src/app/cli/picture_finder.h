// kaleno-cli: where the commands that draw a notice find its pictures and the
// text library.
//
// Pictures come first from the document itself (the pictures it embeds), then
// from files it names by an absolute path, then by their file name from the
// picture folders of the data folder ("Images", then the data folder itself,
// subfolders included), the document's own folder and the bundled pictures.
// A bare name is never looked for in the working directory. Found names are
// remembered per finder.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class TCustomRuzozaDrawer;
class TParteLibrary;

namespace cli {

class TPictureFinder {
public:
  // aDocumentFolder: the folder of the document (made absolute; empty for none).
  explicit TPictureFinder(const QString& aDocumentFolder);
  // The file of the picture aName, or empty.
  QString Find(const QString& aName);
  // Makes aDrawer look its pictures up here; the finder must outlive its use.
  void Attach(TCustomRuzozaDrawer& aDrawer);
  // The names of the pictures aDrawer shows (visible picture items, the
  // print-under picture), placeholders filled in, that neither the document
  // embeds nor any source above holds; each once, in draw-list order.
  QStringList Missing(TCustomRuzozaDrawer& aDrawer);

private:
  QStringList fFolders;
  QHash<QString, QString> fFound;
};

// The text library the notice model takes its lists from: the user's, else the
// bundled one; none when neither can be read.
std::unique_ptr<TParteLibrary> OpenLibrary();

// Before a notice is drawn into an output: the pictures it shows that cannot
// be found (TPictureFinder::Missing for the document aFileName) stop the
// command with a Czech message naming them, or, with bAllowMissing, are named
// on stderr and the notice is drawn without them.
void CheckPictures(TCustomRuzozaDrawer& aDrawer, const QString& aFileName, bool bAllowMissing);

} // namespace cli
