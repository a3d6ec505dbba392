// kaleno-cli: where the commands that draw a notice find its pictures and the
// text library.
//
// Pictures come from files named in the document, the picture folders of the
// data folder ("Images", then the data folder itself, subfolders included),
// the document's own folder, the bundled pictures, and last the pictures
// embedded in the document. Found names are remembered per finder.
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
  explicit TPictureFinder(const QString& aDocumentFolder);
  // The file of the picture aName, or empty.
  QString Find(const QString& aName);
  // Makes aDrawer look its pictures up here; the finder must outlive its use.
  void Attach(TCustomRuzozaDrawer& aDrawer);

private:
  QStringList fFolders;
  QHash<QString, QString> fFound;
};

// The text library the notice model takes its lists from: the user's, else the
// bundled one; none when neither can be read.
std::unique_ptr<TParteLibrary> OpenLibrary();

} // namespace cli
