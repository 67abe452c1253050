// Private profile files: the INI text files in which the program keeps its settings.
//
// A profile file is text made of sections ("[name]") holding "key=value" lines. Section and key
// names are matched without regard to case, blanks around names and values are ignored, and a
// line that starts with ';' is a comment. Lines may end in CR LF or in LF alone (a person may edit
// the file); the file is always written back with CR LF.
//
// Writing never damages what is there: the new contents go to a hidden file beside the profile,
// which then replaces the profile in one step. If anything fails on the way, the profile is left
// exactly as it was and the call answers FALSE.
#pragma once

#include "platform/types.h"

// Copies the value of `key` in `section` of the profile `fileName` into `buffer` (at most
// size - 1 characters and a terminating zero) and answers the number of characters copied.
// A key that is missing (or a file that is missing or unreadable) gives `defaultValue`
// (nullptr meaning the empty text). A key that is present with nothing after '=' gives the empty
// text, not the default. A value longer than the buffer is cut to size - 1 characters and the
// answer is then size - 1.
// With `key` == nullptr the buffer receives the names of every key of the section, each ended by
// a zero and the list ended by a second zero; the answer counts every character except the last
// zero. A list that does not fit holds only the names that fit whole, and answers size - 2.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName);

// Reads a key as a number: the decimal digits at the start of its value (a leading '-' allowed),
// or `defaultValue` when the key is missing or its value does not start with a digit.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);

// Sets `key` in `section` of the profile `fileName` to `value`, creating the section, and the file
// itself, as needed. A nullptr `value` removes the key; a nullptr `key` removes the whole section.
// Every other line of the file is kept as it was. Answers TRUE when the file now holds the change,
// FALSE when it could not be written (read-only file, missing directory, full disk...): the file
// is then unchanged. Names and values that hold a line break, or a section name holding ']' or a
// key holding '=', are refused (FALSE), since they could not be read back.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
