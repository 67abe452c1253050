// What a search needs from the program that runs it, and nothing else: where the user
// dictionary is, a sink for the records it finds, the yield through which the program sees its
// messages while a long search or subset build runs, and the few messages that stop a search.
//
// The engine knows the program only through this interface. The program installs its host
// once, before the first search; tests install one of their own. Until a host is installed, a
// quiet one stands in: it takes no records, never pumps, and shows nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// The engine's own names for what it carries for the program without looking inside: the
// window a search runs for (passed down its levels as given) and the number of a running
// program among those that share its directory.
using SearchOwner = uint16_t;
using ProgramInstance = uint16_t;

// Which window owns a message that stops the work: none, or the one that follows the work (the
// program's progress window, when it has one).
enum class StopOwner { None, Progress };

// A table of plain functions rather than virtual ones: a host is called where the process may
// have no file handle left (a dictionary that could not be opened), and a virtual call there is
// one more thing that can go wrong.
struct SearchHost {
    // Word sources beside the dictionaries of the catalogue: the user dictionary's file name
    // and the buffer a plain reader of it uses.
    const char* (*userDictionaryName)();
    int16_t (*userDictionaryBufferSize)();

    // The record sink. recordWidth is the width of every record of the results file being
    // written (asked once a search). appendRecord takes the `length` characters of `text` as one
    // record and answers RecordTaken, RecordTakenLast when the sink takes no more after it (the
    // search ends there), or RecordRefused.
    int16_t (*recordWidth)();
    int (*appendRecord)(const char* text, size_t length);
    // A run of records at once: `count` texts of `length` characters each, the first at `first`
    // and each `stride` bytes after the one before (at least `length`, all of them readable:
    // `count` * `stride` bytes from `first`), taken exactly as `count` calls of
    // appendRecord in turn would take them, up to the first that is refused or taken last.
    // Answers how many were taken, and puts in `last` what appendRecord would have answered
    // for the last one tried (RecordTaken when every one was taken and more may follow). May be
    // nullptr: the search then hands the records over one by one.
    int (*appendRecords)(const char* first, size_t stride, size_t length, int count, int& last);

    // The yield of a running search: the program's messages are seen; 1 when the work is to
    // stop (abortFlag set). progressMinimised says whether the window that follows the work is
    // minimised (the throttle yields twice as often then).
    int (*yield)();
    bool (*progressMinimised)();

    // A number that tells this running program from others sharing its directory (subset file
    // names carry it).
    ProgramInstance (*instance)();

    // Messages that stop the work: a dictionary could not be opened or read (noMoreFiles when
    // the system had no file left to open; owned by the window that follows the work), and any
    // other stop, with its owner, text and caption.
    void (*cannotOpenDictionary)(bool noMoreFiles);
    void (*showStop)(StopOwner owner, const char* text, const char* caption);
};

// What a sink's appendRecord answers.
constexpr int RecordRefused = 0;
constexpr int RecordTaken = 1;
constexpr int RecordTakenLast = 2;

// The host searches use from now on; nullptr puts the quiet one back.
void SetSearchHost(const SearchHost* host);
// The host in force.
const SearchHost& CurrentSearchHost();
