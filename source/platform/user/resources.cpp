// Registry of the resources of each instance (see resources.h).
#include "platform/user/resources.h"

#include "platform/kernel/kernel.h"

#include <map>
#include <memory>
#include <string>

namespace {

// The map is a function-local static, so it is built on the first call and is ready even when
// another file's static initialiser registers resources.
std::map<HINSTANCE, std::shared_ptr<const ResourceScript>>& Registry() {
    static std::map<HINSTANCE, std::shared_ptr<const ResourceScript>> registry;
    return registry;
}

const ResourceScript* ScriptFor(HINSTANCE instance) {
    auto& reg = Registry();
    auto it = reg.find(instance);
    // Instance 0 stands in only when the instance has no entry at all. A name absent from an
    // instance's own script is not looked for in instance 0.
    if (it == reg.end()) it = reg.find(0);
    return it == reg.end() ? nullptr : it->second.get();
}

std::string NameOf(LPCSTR name) {
    // Such a value is a number carried in the pointer and must not be read as text: 101 becomes
    // "101" and matches a resource whose name is written 101.
    if (IS_INTRESOURCE(name)) return std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

}  // namespace

void RegisterResources(HINSTANCE instance, const ResourceScript& script) {
    // Stores a copy, so the caller's script may go away afterwards. Overwriting an entry releases
    // the old script, and with it the templates and icons earlier lookups pointed to.
    Registry()[instance] = std::make_shared<const ResourceScript>(script);
    RegisterStringTable(instance, script.strings);
}

bool RegisterResourceScriptText(HINSTANCE instance, const std::string& text, ResourceScriptError* error) {
    ResourceScript script;
    ResourceScriptError err;
    // No loader is passed, so a script with an #include fails here. Parsing into a local leaves
    // the earlier registration untouched on a fault.
    if (!ParseResourceScript(text, script, err)) {
        if (error) *error = err;
        return false;
    }
    RegisterResources(instance, script);
    return true;
}

void UnregisterResources(HINSTANCE instance) { Registry().erase(instance); }

const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    const ResourceScript* script = ScriptFor(instance);
    return script ? script->FindDialog(NameOf(name).c_str()) : nullptr;
}

const IconResource* FindIconResource(HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    const ResourceScript* script = ScriptFor(instance);
    return script ? script->FindIcon(NameOf(name).c_str()) : nullptr;
}
