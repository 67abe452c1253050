// What a search needs from the program that runs it, and nothing else: where the user
// dictionary is, a sink for the records it finds, the yield through which the program sees its
// messages while a long search or subset build runs, and the few messages that stop a search.
//
// The engine knows the program only through this interface. The program installs its host
// once, before the first search; tests install one of their own. Until a host is installed, a
// quiet one stands in: it takes no records, never pumps, and shows nothing.
#pragma once

#include <cstdint>

#include "platform/types.h"

class SearchHost {
public:
    virtual ~SearchHost() = default;

    // Word sources beside the dictionaries of the catalogue: the user dictionary's file name
    // and the buffer a plain reader of it uses.
    virtual const char* userDictionaryName() = 0;
    virtual int16_t userDictionaryBufferSize() = 0;

    // The record sink. recordWidth is the width of every record of the results file being
    // written; appendRecord answers 1 when the record was taken; recordsStopped is true once the
    // sink takes no more (the search ends there).
    virtual int16_t recordWidth() = 0;
    virtual int appendRecord(const char* text) = 0;
    virtual bool recordsStopped() = 0;

    // The yield of a running search: the program's messages are seen; 1 when the work is to
    // stop. progressMinimised says whether the window that follows the work is minimised (the
    // throttle yields twice as often then).
    virtual int yield() = 0;
    virtual bool progressMinimised() = 0;

    // A number that tells this running program from others sharing its directory (subset file
    // names carry it).
    virtual HINSTANCE instance() = 0;

    // Messages that stop the work: a dictionary could not be opened or read (noMoreFiles when
    // the system had no file left to open), and any other stop, with its text and caption,
    // owned by `owner` (0 for none).
    virtual void cannotOpenDictionary(bool noMoreFiles) = 0;
    virtual void showStop(HWND owner, const char* text, const char* caption) = 0;
};

// The host searches use from now on; nullptr puts the quiet one back.
void SetSearchHost(SearchHost* host);
// The host in force.
SearchHost& CurrentSearchHost();
