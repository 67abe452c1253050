// The three-dimensional look of dialogs. A program registers at start, asks for every one of its
// dialogs to get the look automatically, passes on colour changes, and unregisters at the end.
// Painting code asks Ctl3dLookActive() whether to draw raised buttons and sunken fields.
#pragma once

#include "platform/types.h"

// Registers `instance`; answers TRUE. Registering twice counts twice.
BOOL Ctl3dRegister(HINSTANCE instance);
// Gives every dialog of the registered `instance` the look from now on. FALSE if not registered.
BOOL Ctl3dAutoSubclass(HINSTANCE instance);
// The system colours changed: the look takes the new colours at the next paint. FALSE when no
// instance is registered.
BOOL Ctl3dColorChange();
// Undoes one registration of `instance`; the look ends with the last one. FALSE if not registered.
BOOL Ctl3dUnregister(HINSTANCE instance);

// Our own: whether dialogs are drawn with the look (some instance registered and subclassing).
bool Ctl3dLookActive();
// Our own: goes up by one at every colour change, so painters can tell their colours are stale.
unsigned Ctl3dColorGeneration();
