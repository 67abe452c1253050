// Add New Word: the dialog NEW_WORD (procedure NEWWORDPROC) and the update that puts one word
// into the user dictionary "kestrum.usr" in its order (shortest first, then byte order).
//
// A word is added only when no compressed dictionary ("*.vcb" of the working directory) and
// not the user dictionary hold it already. The update never loses a word:
//   1. the old list is read from its bytes, in bounded steps: a line ends at LF, CR LF or a
//      CR alone; a line of 1 to 15 letters a to z is a word, an empty line or one that begins
//      with a blank is dropped, and every other line (such as "Zebra", "cat " or "café" typed
//      by hand) is kept byte for byte;
//   2. the new list is written whole to "Kest{}.tmp" beside the list: every word of the old
//      list and the new one, sorted by length and byte order without duplicates (so a list
//      edited out of order is put back in order), then the kept lines in their order, each
//      line ended by CR LF;
//   3. the old list is copied byte for byte to "KestBak.tmp", which takes the place of
//      "kestrum.bak" in one step;
//   4. "Kest{}.tmp" takes the place of "kestrum.usr" in one step.
// Each file is on the disk (synced, and its directory synced) before it takes its place, so
// that after a crash, a kill or a power cut "kestrum.usr" and "kestrum.bak" are each either
// the old file or the new one. A "kestrum.usr" that is a symbolic link keeps being one: its
// target is replaced. Whatever fails, "kestrum.usr" holds every word it held before, the
// failure is reported, and no temporary file is left behind.
#pragma once

#include <cstdint>

#include "platform/types.h"

class UserDictionaryReader;

// Outcomes of the update (16-bit codes).
constexpr int16_t ADDWORD_OK = 0;            // the word was added
constexpr int16_t ADDWORD_FILE_ERROR = 1;    // a dictionary cannot be read, or the user
                                             // dictionary cannot be created or read whole
constexpr int16_t ADDWORD_EXISTS = 2;        // a dictionary already holds the word
constexpr int16_t ADDWORD_ABORTED = 3;       // a scan was stopped by abortFlag; nothing changed
constexpr int16_t ADDWORD_READ_ONLY = 4;     // the user dictionary is not readable and writable
constexpr int16_t ADDWORD_TEMP_ERROR = 5;    // the temporary file cannot be created
constexpr int16_t ADDWORD_BAD_WORD = 6;      // not 1 to MaxWordLength letters a to z
constexpr int16_t ADDWORD_WRITE_ERROR = 7;   // the new list could not be written whole
constexpr int16_t ADDWORD_BACKUP_ERROR = 8;  // the old list could not be kept as kestrum.bak
constexpr int16_t ADDWORD_REPLACE_ERROR = 9; // the new list could not take kestrum.usr's place
constexpr int16_t ADDWORD_NOT_SYNCED = 10;   // the new list took its place, but the directory
                                             // could not be synced to the disk

// The files of the update, in the working directory.
constexpr const char* UserDictionaryBackupName = "kestrum.bak";
constexpr const char* UserDictionaryTempName = "Kest{}.tmp";
constexpr const char* UserDictionaryBackupTempName = "KestBak.tmp";  // the new backup, being written

// Controls of NEW_WORD and its help context.
constexpr int IDC_NEW_WORD_EDIT = 201;
constexpr int IDC_ADD_WORD = 202;
constexpr int IDC_NEW_WORD_HELP = 998;
constexpr DWORD NewWordHelpContext = 1026;

// True when `text` is a word the user dictionary can hold: 1 to MaxWordLength letters a to z.
bool IsUserDictionaryWord(const char* text);

// The update itself, with a reader over "kestrum.usr" that the caller owns (its stream is
// closed by a successful update). Every scan runs through nextCandidate, so it counts words
// and yields like a search. Answers an ADDWORD_* code; shows no message of its own (a
// dictionary that cannot be opened is reported by its reader).
int16_t UpdateUserDictionary(UserDictionaryReader* reader, const char* word);

// Adds one word and reports a failure to the user (beep, then the message owned by `dialog`,
// caption 6 "Dictionary Update Failed.", stop icon):
//   ADDWORD_FILE_ERROR 3, ADDWORD_EXISTS 2, ADDWORD_READ_ONLY 5, ADDWORD_TEMP_ERROR 4,
//   ADDWORD_BAD_WORD 9, ADDWORD_WRITE_ERROR 10, ADDWORD_BACKUP_ERROR 11,
//   ADDWORD_REPLACE_ERROR 12, ADDWORD_NOT_SYNCED 13; ADDWORD_OK and ADDWORD_ABORTED show
//   nothing.
// A word that is not 1 to MaxWordLength letters a to z is refused before any file is touched.
// A missing "kestrum.usr" is first created empty. Answers the update's code.
int16_t AddNewWord(const char* word, HWND dialog);

// The dialog procedure of NEW_WORD: LOWERALPHA over the edit (limited to MaxWordLength),
// Add Word (202, also Enter) runs AddNewWord and empties the edit after a success, Help (998)
// opens context 1026 of "kestrum.hlp", Cancel (2, also Escape and Close) puts the edit's own
// procedure back and ends the dialog with 0. The dialog stays open after each word.
BOOL NEWWORDPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
