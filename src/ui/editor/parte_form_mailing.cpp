// TfParteForm: the window "Obálky a štítky" for the notice's address list.
#include "document/kaleno_drawer.h"
#include "notice/mailing_output.h"
#include "ui/editor/mailing_window.h"
#include "ui/editor/parte_form.h"

#include <QDir>

// Shows the envelopes and labels window. While fMailingWindow holds no window, one is built with a
// TMailingSource of getters and stored there; later calls show that same window again. Pending
// timers run first, so recent field edits have reached the model before the window reads them.
void TfParteForm::miEnvelopesClick() {
  processTimers();
  auto* window = static_cast<TfObalky*>(fMailingWindow.data());
  if (!window) {
    // value turns an editor name into a getter that looks the field up each time it is called. The
    // window therefore reads current text rather than a copy from when it opened, and a field that
    // does not exist gives an empty string.
    const auto value = [this](const char16_t* aEdit) {
      return [this, aEdit] {
        const TValueField* field = fValues.FindEditorByName(aEdit);
        return field ? field->Text : QString();
      };
    };
    TMailingSource source;
    source.DocumentFile = [this] { return CurrentFileName(); };
    source.FontFamily = [this] { return MailingFontFamily(*fPainter); };
    source.OrdererName = value(u"eObjednavatelJmeno");
    source.OrdererAddress = value(u"eObjednavatelAdresa");
    source.DeceasedName = value(u"eJmeno");
    source.ExportFolder = [this] { return fRootPath + QStringLiteral("Tisky"); };
    window = new TfObalky(std::move(source), this);
    window->setWindowFlag(Qt::Window);
    // The new window is inset by 40 px on every side of the main window.
    window->setGeometry(this->window()->geometry().adjusted(40, 40, -40, -40));
    fMailingWindow = window;
  }
  window->ShowFor();
}
