// The program-wide helpers built on the string table and MessageBox.
#include "platform/user/program.h"

#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

// Loads strings from the module that appInstance names at the time of the call, ShowMessage into
// local buffers for its box, LoadText into a static buffer that outlives the call.
HINSTANCE appInstance = 0;

int ShowMessage(HWND owner, UINT textId, UINT captionId, UINT flags) {
    char text[255];
    char caption[55];
    LoadString(appInstance, textId, text, sizeof text);
    LoadString(appInstance, captionId, caption, sizeof caption);
    return MessageBox(owner, text, caption, flags);
}

const char* LoadText(UINT id) {
    static char shared[256];
    LoadString(appInstance, id, shared, 255);
    return shared;
}
