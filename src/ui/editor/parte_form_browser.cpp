// The design browser in the editor: a layer's design picked with the
// pictures of the designs, and the modeless browser that opens a design.
#include "ui/editor/parte_form.h"

#include "notice/layer_designs.h"
#include "ui/browser/fbrowser.h"

#include <QComboBox>
#include <QFileInfo>
#include <QScreen>

#include <algorithm>

namespace {

QStringList BrowserFolders(const TNoticeSettings& aSettings) {
  return {aSettings.ePathVzory, aSettings.ePathParte, aSettings.ePathTemplate};
}

} // namespace

void TfParteForm::PickLayerDesign(int aLayer) {
  // The designs of a layer live in the template folder's subfolders; start
  // where the design chosen last lies.
  QString folder = fSettings.ePathTemplate;
  const QString recorded =
      fValues.DesignChoice(aLayer == 1   ? eDesignVrstvaRamecek->objectName()
                           : aLayer == 2 ? eDesignVrstvaStyl->objectName()
                                         : eDesignVrstvaPozustali->objectName());
  QString current;
  for (const QString& file : SharedLayerDesigns().Files(fSettings.ePathTemplate, aLayer,
                                                        GetPaperWidth() > GetPaperHeight()))
    if (!recorded.isEmpty() && QFileInfo(file).completeBaseName() == recorded) current = file;
  if (!current.isEmpty())
    folder = QFileInfo(current).absolutePath();
  else
    for (const QString& file : SharedLayerDesigns().Files(fSettings.ePathTemplate, aLayer,
                                                          GetPaperWidth() > GetPaperHeight())) {
      folder = QFileInfo(file).absolutePath();
      break;
    }
  QStringList folders = BrowserFolders(fSettings);
  folders.prepend(folder);
  const QString picked =
      TFBrowser::SelectDesign(this, folders, folder, current, aLayer, Pictures());
  if (!picked.isEmpty()) {
    DesignChooserChanged(aLayer, picked);
    UpdateDesignChoosers();
  }
}

void TfParteForm::OpenDesignBrowser(const QString& aFolder) {
  auto* browser = findChild<TFBrowser*>(QStringLiteral("FBrowser"), Qt::FindDirectChildrenOnly);
  if (!browser) {
    browser = new TFBrowser(BrowserFolders(fSettings), Pictures(), this);
    browser->setWindowFlag(Qt::Window);
    browser->Library = Library();
    browser->OnOpenDesign = [this](const QString& aFile) {
      if (LoadFromFile(aFile, true)) {
        window()->raise();
        window()->activateWindow();
      }
    };
    // Beside the editor when the screen has room on its left, else over the
    // editor's left part; wide enough for a few columns of designs.
    const QRect editor = window()->geometry();
    const QRect area = window()->screen()->availableGeometry();
    const int width = std::clamp(area.width() * 2 / 5, std::min(560, area.width()), 900);
    const int x = editor.x() - width >= area.x() ? editor.x() - width : area.x() + 10;
    browser->setGeometry(x, editor.y(), width, std::min(editor.height(), area.height()));
  }
  browser->ShowFolder(aFolder.isEmpty() ? fSettings.ePathVzory : aFolder);
  browser->show();
  browser->raise();
}
