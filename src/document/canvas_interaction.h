// The words of mouse editing on the canvas: buttons, modifier keys and the axis
// lock of a drag. The handlers themselves are members of TCustomRuzozaDrawer
// (ruzoza_drawer_mouse.cpp); a host translates its toolkit's events into these.
#pragma once

enum class TMouseButton {
  mbLeft,
  mbRight,
  mbMiddle,
};

// Modifier keys held during a pointer event, or-ed together.
enum TShiftStateFlag : int {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
};
using TShiftState = int;

inline bool HasShiftOrCtrl(TShiftState aShift) {
  return (aShift & (ssShift | ssCtrl)) != 0;
}

// The axis a drag with Shift or Alt is locked to.
enum TMovingStyle {
  msUnknown,
  msHorizontal,
  msVertical,
};
