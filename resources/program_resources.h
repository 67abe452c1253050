// The program's own resources (resources/kestrum.rc), built into the binary.
#pragma once

#include "platform/user/resource_script.h"
#include "platform/types.h"

// Registers the program's string table, dialog templates and icon for the
// instance, so that LoadString, ShowMessage, LoadText, DialogBox, CreateDialog
// and LoadIcon find them. Returns false (registering nothing) only if the
// embedded script were unreadable, which the build already rules out.
bool LoadProgramResources(HINSTANCE instance);

// Registers the string table alone, for a program that shows messages and texts but no
// dialog (kestrum-cli): the table kestrum-rc wrote out at build time, ids resolved, so that
// nothing of the script is parsed at start-up. The same strings as LoadProgramResources
// registers, byte for byte.
bool LoadProgramStrings(HINSTANCE instance);

// The embedded script, parsed once (icons carry their file's contents).
const ResourceScript& ProgramResourceScript();
