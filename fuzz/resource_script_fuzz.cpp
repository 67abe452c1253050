// Fuzz target: the resource script reader. The input is the text of a script.
//
// The reader must never crash or read past its text, must report every fault it refuses with a
// line that exists in the text and a message, and what it accepts must be found again by name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/user/resource_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : text) lines += (c == '\n') ? 1 : 0;

    ResourceScript script;
    ResourceScriptError error;
    if (!ParseResourceScript(text, script, error)) {
        fuzz::Check(error.line >= 1 && error.line <= lines, "fault line outside the text",
                    std::to_string(error.line) + " of " + std::to_string(lines));
        fuzz::Check(!error.message.empty(), "fault without a message");
        fuzz::Check(!error.Describe("kestrum.rc").empty(), "empty description");
        return 0;
    }
    for (const DialogTemplate& dialog : script.dialogs) {
        fuzz::Check(dialog.line >= 1 && dialog.line <= lines, "dialog line outside the text");
        fuzz::Check(script.FindDialog(dialog.name.c_str()) != nullptr, "dialog not found by its name", dialog.name);
        for (const DialogItemTemplate& item : dialog.items)
            fuzz::Check(item.line >= dialog.line && item.line <= lines, "control line outside its dialog");
    }
    for (const IconResource& icon : script.icons)
        fuzz::Check(script.FindIcon(icon.name.c_str()) != nullptr, "icon not found by its name", icon.name);

    // Any word of the text may be asked for as a style name.
    DWORD value = 0;
    LookUpStyleName(text.substr(0, 64), value);
    return 0;
}
