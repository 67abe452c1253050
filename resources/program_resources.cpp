// The embedded resource script and its registration.
#include "resources/program_resources.h"

#include "platform/resources.h"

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

struct Parsed {
    ResourceScript script;
    bool ok = false;
};

const Parsed& ParsedScript() {
    static const Parsed parsed = [] {
        Parsed p;
        ResourceScriptError error;
        p.ok = ParseResourceScript(std::string(embeddedResourceScript, embeddedResourceScriptSize),
                                   p.script, error);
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

bool LoadProgramResources(HINSTANCE instance) {
    const Parsed& parsed = ParsedScript();
    if (!parsed.ok) return false;
    RegisterResources(instance, parsed.script);
    return true;
}
