// A notice editor without widgets for tests: the drawer, the values bound to
// it and the document commands, with every question answered No and messages
// swallowed. Tests add their own helpers by deriving.
#pragma once

#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "notice/notice_settings.h"
#include "notice/notice_values.h"

#include <memory>

struct TScriptedEditor {
  TKalenoDrawer painter;
  TNoticeValues values;
  std::unique_ptr<TDocumentCommands> commands;

  explicit TScriptedEditor(const TNoticeSettings& aSettings) {
    values.SetPainter(&painter);
    commands = std::make_unique<TDocumentCommands>(painter, values, aSettings);
    commands->Hooks.AskYesNo = [](const QString&) { return false; };
    commands->Hooks.AskYesNoCancel = [](const QString&) { return int(mrNo); };
    commands->Hooks.ShowMessage = [](const QString&) {};
  }
};
