// Resource scripts: the text form of the program's dialog templates, string
// table and icons.
//
// The reader understands the statements the program's own script uses:
//   name DIALOG [load options] x, y, cx, cy
//       STYLE style-expression
//       CAPTION "text"
//       FONT points, "face"
//   BEGIN
//       CONTROL "text", id, "class", style, x, y, cx, cy [, exstyle]
//       LTEXT | RTEXT | CTEXT | PUSHBUTTON | DEFPUSHBUTTON | CHECKBOX |
//       AUTOCHECKBOX | GROUPBOX  "text", id, x, y, cx, cy [, style [, exstyle]]
//       COMBOBOX | LISTBOX | EDITTEXT  id, x, y, cx, cy [, style [, exstyle]]
//   END
//   STRINGTABLE [load options] BEGIN  id[,] "text" ...  END
//   name ICON "file"
//   #define NAME number      the name stands for the number wherever a number may be written
//   #include "file"          the file (read through the caller's loader) holds only #define,
//                            #include and #pragma once lines and comments: a header that the
//                            program's C++ sources include too
//   #pragma once             in an included file: a second #include of it does nothing
// BEGIN/END may also be written { and }. Comments are // and /* */.
// Strings know \n, \t, \\ and "" (a quote). Style expressions combine names
// and numbers with | and take bits away with NOT.
//
// Resource names are kept as written but found without regard to case.
// Every fault is reported with its line; nothing is ever skipped silently.
#pragma once

#include "platform/types.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// One control of a dialog template. Coordinates are dialog units.
struct DialogItemTemplate {
    std::string className;  // "BUTTON", "STATIC", "EDIT", "COMBOBOX", "LISTBOX", "SCROLLBAR" or another registered class
    std::string text;
    int id = 0;
    DWORD style = 0;  // includes WS_CHILD | WS_VISIBLE unless NOT took them away
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    int line = 0;  // line of the script where the control is defined
};

struct DialogTemplate {
    std::string name;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    std::string className;  // CLASS statement, empty for the dialog class
    std::string fontFace;
    int fontPoints = 0;
    std::vector<DialogItemTemplate> items;
    int line = 0;
};

struct IconResource {
    std::string name;
    std::string file;  // as written in the script
    std::string data;  // the file's contents, when the loader read them
    int line = 0;
};

struct ResourceScript {
    std::map<UINT, std::string> strings;
    std::vector<DialogTemplate> dialogs;
    std::vector<IconResource> icons;

    // Lookups by name without regard to case; nullptr when absent.
    const DialogTemplate* FindDialog(const char* name) const;
    const IconResource* FindIcon(const char* name) const;
};

struct ResourceScriptError {
    int line = 0;
    std::string message;
    std::string file;  // the included file the fault is in; empty for the script itself
    // "file(line): message", naming `fileName` for a fault in the script itself
    std::string Describe(const std::string& fileName) const;
};

// Reads the file an #include names into `text`; false when it cannot.
using ResourceIncludeLoader = std::function<bool(const std::string& name, std::string& text)>;

// Parses a whole script. Returns true and fills `out` on success; on the first
// fault returns false with the line and a description in `error`. Without a
// loader, every #include is refused.
bool ParseResourceScript(const std::string& text, ResourceScript& out, ResourceScriptError& error,
                         const ResourceIncludeLoader& loader = {});

// The numeric value of a style or constant name the reader knows
// (WS_*, DS_*, SS_*, BS_*, ES_*, CBS_*, LBS_*, SBS_*, IDOK...). False if unknown.
bool LookUpStyleName(const std::string& name, DWORD& value);

// Case-insensitive comparison used for every resource name.
bool ResourceNameEquals(const std::string& a, const char* b);
