// The ids of the program's string table: the one list that kestrum.rc and the C++ sources
// both include, so that a message's number is written once. kestrum-rc reads this file too,
// which is why it holds only #define lines and comments.
#pragma once

// Search form validation
#define IDS_FIND_WORD_TOO_LONG 1
#define IDS_AFTER_REST_MARKER 64
#define IDS_INVALID_PATTERN_CAPTION 65
#define IDS_INCLUDE_EXCLUDE 66
#define IDS_INPUT_ERROR_CAPTION 67
#define IDS_FIND_TOO_LONG 68
#define IDS_FIND_LETTER_NOT_IN_FROM 69
#define IDS_FIND_LONGER_THAN_FROM 70
#define IDS_MULTIWORD_NEEDS_FROM 71
#define IDS_TOO_MANY_WORDS 75
#define IDS_NO_FIND 76

// Main window
#define IDS_OTHER_INSTANCES 7
#define IDS_NEW_WORD_UNAVAILABLE_CAPTION 8
#define IDS_INCLUDE_EXCLUDE_TYPED 72

// Instances: the instance registry and a lock file in the working directory are both unusable
#define IDS_INSTANCES_UNKNOWN_CAPTION 19
#define IDS_INSTANCES_UNKNOWN_NEW_WORD 20
#define IDS_INSTANCES_UNKNOWN_CLEANUP 21

// Adding a word
#define IDS_WORD_EXISTS 2
#define IDS_USER_DICTIONARY_OPEN_ERROR 3
#define IDS_TEMPORARY_OPEN_ERROR 4
#define IDS_USER_DICTIONARY_READ_ONLY 5
#define IDS_UPDATE_FAILED_CAPTION 6
#define IDS_BAD_NEW_WORD 9
#define IDS_TEMPORARY_WRITE_ERROR 10
#define IDS_BACKUP_ERROR 11
#define IDS_REPLACE_ERROR 12
#define IDS_NOT_SYNCED 13

// Opening results files
#define IDS_CANNOT_OPEN_OUTPUT 16
#define IDS_FILE_ERROR_CAPTION 17
#define IDS_NOT_RESULTS_FILE 18

// Saving, reloading and deleting results; ending a search
#define IDS_SAVE_ERROR_CAPTION 32
#define IDS_UNABLE_TO_RELOAD 34
#define IDS_DELETE_ERROR_CAPTION 48
#define IDS_UNABLE_TO_DELETE 49
#define IDS_DELETE_QUESTION 50          // "Delete %s?"
#define IDS_DELETE_CAPTION 51
#define IDS_END_SEARCH_QUESTION 73
#define IDS_EXITING_CAPTION 74
#define IDS_SEARCH_STOPPED_CAPTION 40
#define IDS_RESULTS_NOT_WRITTEN 41      // "... %ld ..."
#define IDS_RESULTS_FLOOR 42            // "... %s ... %ld ..."
#define IDS_RESULTS_COUNT_LIMIT 43      // "... %ld ..."

// Copying and exporting files
#define IDS_CANNOT_OPEN_SOURCE 80
#define IDS_CANNOT_OPEN_DESTINATION 81
#define IDS_COPY_FAILED 82
#define IDS_NO_ROOM_TO_COPY 83          // "... %s ... %s ..."

// Settings (all shown with the caption IDS_SETTINGS_PROBLEM_CAPTION)
#define IDS_PATH_IS_A_FILE 96
#define IDS_SETTINGS_PROBLEM_CAPTION 97
#define IDS_CANNOT_CREATE_SETTINGS 98
#define IDS_CANNOT_CREATE_DIRECTORY 99

// ASCII export header, written as formats
#define IDS_EXPORT_FIELDS 112           // "Find Field: %s\nFrom Field: %s\n..."
#define IDS_EXPORT_TITLE 113
#define IDS_EXPORT_RULE 114
#define IDS_EXPORT_USE_ALL 115
#define IDS_EXPORT_COUNTERS 116         // "Words Checked: %9ld\nWords Found: %9ld\n\n"
#define IDS_EXPORT_SUPPRESS 117

// Opening dictionaries
#define IDS_NO_MORE_FILES 128
#define IDS_OPEN_DICTIONARY_CAPTION 129
#define IDS_CANNOT_OPEN_DICTIONARY 130
#define IDS_NOTHING_SEARCHED 131

// About box: the title, then the lines below it in the order drawn
#define IDS_ABOUT_TITLE 146
#define IDS_ABOUT_AUTHOR 144
#define IDS_ABOUT_CONTACT 145
#define IDS_ABOUT_CONTACT_WAY 147
