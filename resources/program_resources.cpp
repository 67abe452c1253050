// The embedded resource script and its registration.
#include "resources/program_resources.h"

#include "platform/user/resources.h"

#include <cstddef>
#include <cstdio>
#include <string>

struct EmbeddedResourceFile {
    const char* name;
    const char* data;
    size_t size;
};
extern const char embeddedResourceScript[];
extern const size_t embeddedResourceScriptSize;
extern const EmbeddedResourceFile embeddedResourceFiles[];
extern const size_t embeddedResourceFileCount;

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
    const std::string script(embeddedResourceScript, embeddedResourceScriptSize);
    // The lines that start with '#' (the string ids' #include among them), then the blocks.
    std::string strings;
    for (size_t at = 0; at < script.size();) {
        size_t end = script.find('\n', at);
        end = end == std::string::npos ? script.size() : end + 1;
        if (script[at] == '#') strings.append(script, at, end - at);
        at = end;
    }
    for (size_t at = 0; (at = script.find("\nSTRINGTABLE", at)) != std::string::npos;) {
        const size_t end = script.find("\nEND", at + 1);
        if (end == std::string::npos) return LoadProgramResources(instance);
        strings.append(script, at, end + 4 - at);
        strings += '\n';
        at = end + 4;
    }
    ResourceScript table;
    ResourceScriptError error;
    if (!ParseResourceScript(strings, table, error, EmbeddedIncludes()) || table.strings.empty())
        return LoadProgramResources(instance);
    RegisterResources(instance, table);
    return true;
}

bool LoadProgramResources(HINSTANCE instance) {
    const Parsed& parsed = ParsedScript();
    if (!parsed.ok) return false;
    RegisterResources(instance, parsed.script);
    return true;
}
