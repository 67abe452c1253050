// The embedded resource script and its registration.
#include "resources/program_resources.h"

#include "platform/kernel/kernel.h"
#include "platform/user/resources.h"

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

struct EmbeddedResourceFile {
    const char* name;
    const char* data;
    size_t size;
};
extern const char embeddedResourceScript[];
extern const size_t embeddedResourceScriptSize;
extern const EmbeddedResourceFile embeddedResourceFiles[];
extern const size_t embeddedResourceFileCount;

// The script's string table as kestrum-rc resolved it, in id order.
struct EmbeddedString {
    unsigned id;
    const char* text;
    size_t size;
};
extern const EmbeddedString embeddedStrings[];
extern const size_t embeddedStringCount;

namespace {

// The files the script includes, as kestrum-rc embedded them beside the icons.
const ResourceIncludeLoader& EmbeddedIncludes() {
    static const ResourceIncludeLoader loader = [](const std::string& name, std::string& text) {
        for (size_t i = 0; i < embeddedResourceFileCount; ++i) {
            if (name == embeddedResourceFiles[i].name) {
                text.assign(embeddedResourceFiles[i].data, embeddedResourceFiles[i].size);
                return true;
            }
        }
        return false;
    };
    return loader;
}

struct Parsed {
    ResourceScript script;
    bool ok = false;
};

const Parsed& ParsedScript() {
    static const Parsed parsed = [] {
        Parsed p;
        ResourceScriptError error;
        p.ok = ParseResourceScript(std::string(embeddedResourceScript, embeddedResourceScriptSize),
                                   p.script, error, EmbeddedIncludes());
        if (!p.ok) {
            std::fprintf(stderr, "%s\n", error.Describe("kestrum.rc").c_str());
            return p;
        }
        for (IconResource& icon : p.script.icons)
            for (size_t i = 0; i < embeddedResourceFileCount; ++i)
                if (icon.file == embeddedResourceFiles[i].name)
                    icon.data.assign(embeddedResourceFiles[i].data, embeddedResourceFiles[i].size);
        return p;
    }();
    return parsed;
}

}  // namespace

const ResourceScript& ProgramResourceScript() { return ParsedScript().script; }

bool LoadProgramStrings(HINSTANCE instance) {
    if (embeddedStringCount == 0) return LoadProgramResources(instance);
    std::map<UINT, std::string> strings;
    for (size_t i = 0; i < embeddedStringCount; ++i)
        strings.emplace_hint(strings.end(), static_cast<UINT>(embeddedStrings[i].id),
                             std::string(embeddedStrings[i].text, embeddedStrings[i].size));
    // No templates nor icons of its own, as a script of string tables alone would register;
    // the table is handed over once rather than copied twice.
    RegisterResources(instance, ResourceScript{});
    RegisterStringTable(instance, std::move(strings));
    return true;
}

bool LoadProgramResources(HINSTANCE instance) {
    const Parsed& parsed = ParsedScript();
    if (!parsed.ok) return false;
    RegisterResources(instance, parsed.script);
    return true;
}
