// KEEPFREE, the results file's own setting: the free space a results file must leave on its
// disk, read from section FILES of the settings file.
#pragma once

// KEEPFREE's text as bytes, or -1 when it is not a value the key takes.
long long ParseKeepFree(const char* text);

// Reads KEEPFREE from the settings file, when there is one, and hands it to the results file
// (the default floor when it is missing or bad). Writes nothing. LoadSettings calls it.
void LoadFreeSpaceSetting();
