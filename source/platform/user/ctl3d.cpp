// The three-dimensional look's registry (see ctl3d.h).
#include "platform/user/ctl3d.h"

#include <map>

namespace {

// Counts registrations per instance; an entry exists only while its count is above zero, so
// finding one is the test for being registered.
struct Registration {
    int count = 0;
    bool automatic = false;
};

std::map<HINSTANCE, Registration>& Registrations() {
    static std::map<HINSTANCE, Registration> registrations;
    return registrations;
}

// Outlives the registrations and wraps to zero on overflow, so compare it for a difference, not
// for greater.
unsigned colorGeneration = 0;

}  // namespace

BOOL Ctl3dRegister(HINSTANCE instance) {
    ++Registrations()[instance].count;
    return TRUE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE instance) {
    auto it = Registrations().find(instance);
    if (it == Registrations().end()) return FALSE;
    it->second.automatic = true;
    return TRUE;
}

BOOL Ctl3dColorChange() {
    if (Registrations().empty()) return FALSE;
    ++colorGeneration;
    return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE instance) {
    auto it = Registrations().find(instance);
    if (it == Registrations().end()) return FALSE;
    // Erasing also drops the automatic flag: after two registrations the second call gets here,
    // and a later registration must ask for the look again.
    if (--it->second.count == 0) Registrations().erase(it);
    return TRUE;
}

bool Ctl3dLookActive() {
    for (const auto& [instance, registration] : Registrations())
        if (registration.automatic) return true;
    return false;
}

unsigned Ctl3dColorGeneration() { return colorGeneration; }
