// The lines kestrum-cli search lists for its records: the record as it is (text), or the record
// followed by its words split apart, for other programs to read (tsv, json).
//
//   text  act dog
//   tsv   act dog<TAB>act<TAB>dog
//   json  {"record":"act dog","words":["act","dog"]}
//
// Each line ends in LF. A record's words are its runs of non-blank characters.
#pragma once

#include <cstddef>

enum class RecordFormat { Text, Tsv, Json };

// The format named `name` (text, tsv or json); false when it names none of them.
bool ParseRecordFormat(const char* name, RecordFormat& format);

// The most bytes FormatRecordLine writes for a record of at most `width` bytes.
size_t RecordLineBound(RecordFormat format, size_t width);

// Writes the line of the record `record` (`length` bytes, its trailing blanks already cut) at
// `out`; answers the end of what it wrote.
char* FormatRecordLine(RecordFormat format, const char* record, size_t length, char* out);
