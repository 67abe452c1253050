// The resources of each instance: dialog templates, icons and the string
// table, registered from a resource script.
//
// The program registers its own script at start-up (LoadProgramResources in
// resources/program_resources.h); tests register scripts of their own. Names
// are found without regard to case. As with string tables, the resources of
// instance 0 serve every instance that has none of its own.
#pragma once

#include "platform/user/resource_script.h"
#include "platform/types.h"

#include <string>

// Registers the script's templates and icons for the instance and hands its
// string table to RegisterStringTable. Replaces what the instance had.
void RegisterResources(HINSTANCE instance, const ResourceScript& script);

// Parses `text` and registers it. On a fault nothing is registered and the
// fault (with its line) is in `error`.
bool RegisterResourceScriptText(HINSTANCE instance, const std::string& text, ResourceScriptError* error);

// Forgets the instance's resources (its string table stays with the kernel).
void UnregisterResources(HINSTANCE instance);

// The template or icon of that name (MAKEINTRESOURCE numbers match a numeric
// name), or nullptr. The pointer stays valid until the instance's resources
// are registered again or unregistered.
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name);
const IconResource* FindIconResource(HINSTANCE instance, LPCSTR name);
