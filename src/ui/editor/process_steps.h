// The guided process of the editor: the seven steps through which a user fills
// a notice, the data panels that each step shows, and the texts of the step
// label. Pure data and functions, no widgets, so the rules can be checked on
// their own.
//
// Panels are named by their component names ("panOsobniUdaje"). The value
// panels follow the order of ValuePanelCaptions() (notice/value_fields.h); the
// five design panels of the first step are the editor's own.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <vector>

struct TProcessStep {
  const char* Name;    // component name of the button, "bProcessRam"
  const char* Caption; // "Vzhled"
  int Step;            // 1, 10, 20, ...
  const char* Hint;
  int DesignedLeft; // designed left-to-right order
  int GlyphBase;
};

inline constexpr int kProcessStepCount = 7;
const std::array<TProcessStep, kProcessStepCount>& ProcessSteps();
// The index into ProcessSteps() of a step number, or -1.
int ProcessStepIndex(int aStep);

// The left-to-right order of the process buttons (indices into ProcessSteps())
// from their stored left positions, given by button name (aNames[i] has the
// left aLefts[i]). A button without a stored position (0 or below, or not
// named) keeps its designed left; equal lefts keep the designed order.
std::vector<int> ProcessButtonOrder(const std::array<const char*, kProcessStepCount>& aNames,
                                    const std::array<int, kProcessStepCount>& aLefts);
// The left position stored for the button at place aSlot (0 = leftmost).
int ProcessSlotLeft(int aSlot);

// Component names of the value panels, by the panel index of TValueFieldDef.
const std::vector<QString>& ValuePanelNames();
// The design panels of the first step, in their designed order.
const QStringList& DesignPanelNames();

// Whether a panel belongs to a step (1, 10, ..., 60). The fifth picture panel
// "panPaty" belongs to none: it follows the picture cascade.
bool PanelBelongsToStep(QStringView aPanelName, int aStep);

// The fixed top that brings a panel to the front of a step's stack (a
// negative number), or 0 when the step does not rank it.
int StepPanelTop(int aStep, QStringView aPanelName);

// The second line of the step label for the pressed step.
//   aMessage non-empty: "  ..doplňte: <message>" (line breaks -> ", ", double
//   blanks -> one; over 100 characters cut to 99, trimmed, "..").
//   else "  ..je OK" when complete, else "  ..<hint>" or
//   "  ..ještě je potřeba doplnit" when the hint is empty.
QString ProcessLabelSecondLine(const QString& aMessage, bool bComplete, const QString& aHint);

// Font colour of a step button: silver blended toward black by 40 % when the
// step has used fields plus 50 % when it is complete.
unsigned ProcessButtonColor(bool bHasFields, bool bComplete);
