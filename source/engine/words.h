// The dictionary catalogue: the compressed dictionaries (every ordinary file "*.vcb" of the
// working directory) that every search reads, in the order it reads them. Built once per run;
// the entry numbers 1, 2, ... also name the subset files of a multi-word search.
#pragma once

#include <cstdint>

// One entry: a file name as long as the file system allows one (NAME_MAX, 255 bytes) and its
// terminator.
constexpr int DictNameSize = 256;
using DictName = char[DictNameSize];

// The entries in catalogue order; pdictNames[i - 1] is dictionary number i. Room for one entry
// more than dictCount. Null until the catalogue is built; lives until the program ends.
extern DictName* pdictNames;
extern int16_t dictCount;

// Builds pdictNames and dictCount from the working directory and returns dictCount. A name that
// does not fit an entry (none the file system can hold) is not listed (cutting it would name
// another file): a message says so.
int16_t BuildCatalogue();

// The file name of dictionary number n (1 to dictCount), or nullptr outside that range.
const char* CatalogueEntry(int n);
