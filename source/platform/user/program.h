// Helpers every part of the program shares: the instance handle and the
// message-box helpers that take their texts from the string table.
#pragma once

#include "platform/types.h"

// The instance handle of the running program, stored at start-up.
extern HINSTANCE appInstance;

// Loads the text (at most 254 characters) and the caption (at most 54) from
// the string table of appInstance, shows a message box and answers the id of
// the button chosen. It does not beep; callers beep first when they want to.
int ShowMessage(HWND owner, UINT textId, UINT captionId, UINT flags);

// Loads the string (at most 254 characters) into one shared buffer of 256
// bytes and answers it; the next call overwrites it. Empty when there is none.
const char* LoadText(UINT id);
