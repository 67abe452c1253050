// kestrum-demo: shows the window layer's demonstration dialog in the terminal.
// It takes no arguments and ends when the dialog is closed (Exit, Escape or
// Close on its system menu).
#include "platform/demo_dialog.h"
#include "platform/user/resources.h"
#include "platform/windows.h"

#include <cstdio>

int main() {
    if (!PlatformInit(Backend::Terminal)) {
        std::fprintf(stderr, "kestrum-demo: no terminal to show the demonstration in\n");
        return 1;
    }
    appInstance = 1;
    ResourceScriptError error;
    if (!RegisterResourceScriptText(appInstance, DemoResourceScript(), &error)) {
        PlatformShutdown();
        std::fprintf(stderr, "kestrum-demo: %s\n", error.Describe("demo.rc").c_str());
        return 1;
    }
    HWND dialog = CreateDialog(appInstance, "Demo", 0, DEMODLGPROC);
    if (!dialog) {
        PlatformShutdown();
        std::fprintf(stderr, "kestrum-demo: the dialog cannot be created\n");
        return 1;
    }
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (IsWindow(dialog) && IsDialogMessage(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    PlatformShutdown();
    return static_cast<int>(msg.wParam);
}
