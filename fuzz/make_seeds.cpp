// Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/ (the directory given):
//   build-fuzz/fuzz/kestrum_fuzz_seeds fuzz/corpus
// Dictionaries in the seeds are made with the program's own writer from the handful of words
// below, so that the fuzzers start from well-formed files and work outwards.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dictionary_compiler.h"
#include "engine/dictionary_writer.h"
#include "platform/kernel/files.h"
#include "results/results_file.h"

namespace {

// Must be set before the first Put, which builds each path from it; main fills it from its one
// argument.
std::string root;

// Creates the target's directory when needed and replaces a seed of the same name. A failed write
// ends the process with status 1, so a partly written corpus never ends in success.
void Put(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::string dir = root + "/" + target;
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // The close is tested too, because buffered bytes may only reach the disk then, and a full
    // disk would otherwise go unnoticed.
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// A compressed dictionary of `words` (already in dictionary order), made by the writer.
std::string Dictionary(const std::vector<const char*>& words) {
    // The writer works on an open file, not on memory, so the bytes take a detour through a
    // temporary file that is removed before returning.
    const std::string path = std::filesystem::temp_directory_path() / "kestrum-seed.vcb";
    DosFile* f = DosOpen(path.c_str(), "w+b");
    DictionaryWriter writer;
    // From here the first failure turns ok false and short-circuits the remaining writer calls. An
    // empty list goes straight from begin to finish, giving a dictionary without words.
    bool ok = f != nullptr && writer.begin(f) == WriterOk;
    for (const char* w : words) ok = ok && writer.writeWord(w) == WriterOk;
    ok = ok && writer.finish() == WriterOk;
    // Closes even after a failed write, and before the file is read back through a second handle,
    // which could otherwise miss buffered bytes.
    if (f != nullptr && DosClose(f) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "cannot write the seed dictionary\n");
        std::exit(1);
    }
    std::string bytes;
    FILE* in = std::fopen(path.c_str(), "rb");
    char chunk[4096];
    size_t got;
    while (in != nullptr && (got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, got);
    if (in != nullptr) std::fclose(in);
    std::filesystem::remove(path);
    return bytes;
}

// The reader targets' layout (reader_harness.h): options, minLength, startLetter, three fields.
std::string ReaderInput(unsigned options, unsigned minLength, char startLetter, const char* first,
                        const char* pool, const char* second, const std::string& body) {
    std::string s;
    s += static_cast<char>(options);
    s += static_cast<char>(minLength);
    // A startLetter of 0 still adds one zero byte, so the fields begin at offset 3 in every seed.
    s += startLetter;
    // The fields must not hold a newline themselves, since the target cuts at each one. The body
    // comes last and may hold any byte.
    s += std::string(first) + "\n" + pool + "\n" + second + "\n";
    return s + body;
}

// Builds a header, then records of exactly width bytes without separators, then partial as it
// stands. The header's matchCount leaves partial out, so a non-empty one looks like a record that
// was cut off.
std::string ResultsFile(int16_t width, const char* find, const char* from, const std::vector<const char*>& records,
                        const char* partial) {
    ResultsHeader h{};
    h.lineWidth = width;
    h.signature = ResultsSignature;
    h.matchCount = static_cast<int32_t>(records.size());
    h.wordsChecked = 1234;
    std::snprintf(h.findText, sizeof h.findText, "%s", find);
    std::snprintf(h.fromLetters, sizeof h.fromLetters, "%s", from);
    h.useAllFromLetters = 1;
    unsigned char bytes[ResultsHeaderSize];
    EncodeResultsHeader(h, bytes);
    std::string s(reinterpret_cast<const char*>(bytes), sizeof bytes);
    for (const char* r : records) {
        std::string line(r);
        // Pads with spaces, or cuts a longer record: "cat" at width 17 gets 14 spaces. Record n
        // then starts n * width bytes after the header.
        line.resize(static_cast<size_t>(width), ' ');
        s += line;
    }
    return s + partial;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-DIRECTORY\n", argv[0]);
        return 2;
    }
    root = argv[1];

    // Dictionary order here is by length, then alphabetical: "it" precedes "cat", and
    // "abbreviations" comes last.
    const std::string small = Dictionary({"a", "i", "at", "be", "it", "cat", "cot", "dog", "tea", "able",
                                          "stab", "stag", "star", "stone", "abbreviations"});
    const std::string empty = Dictionary({});
    Put("compressed_reader", "question_marks", ReaderInput(0, 0, 0, "???", "", "", small));
    Put("compressed_reader", "star_with_pool", ReaderInput(1 | 2, 0, 0, "*", "tacos", "s*", small));
    // Option 4 selects buffer index 1 (2048 bytes). The start letter d deliberately differs from
    // the pattern's own s.
    Put("compressed_reader", "prefix_and_letter", ReaderInput(4, 4, 'd', "st?*", "", "", small));
    // Options 9 put the pool in force with the 100-byte buffer; the capital T makes t unlimited
    // and the pool total 255.
    Put("compressed_reader", "unlimited_pool", ReaderInput(1 | 8, 0, 0, "?t*", "aTeb", "", small));
    Put("compressed_reader", "no_words", ReaderInput(12, 0, 0, "c?t", "", "", empty));
    // Enough words of one length, some with z and q, for the pass over words without a rare
    // letter to take whole 64-byte blocks.
    std::vector<std::string> rare;
    // Gives 5 * 3 * 4 * 3 = 180 distinct words of 4 to 7 letters, 60 of them with five letters.
    for (const char* a : {"b", "f", "j", "q", "z"})
        for (const char* b : {"a", "u", "z"})
            for (const char* c : {"b", "u", "z", "zz"})
                for (const char* d : {"e", "es", "ing"}) rare.push_back(std::string(a) + b + c + d);
    SortDictionaryWords(rare);
    // These pointers refer into the strings of rare, so they are taken after the sort, which moves
    // the strings; rare must stay unchanged while they are used.
    std::vector<const char*> rareWords;
    for (const std::string& w : rare) rareWords.push_back(w.c_str());
    Put("compressed_reader", "rare_letters", ReaderInput(0, 0, 0, "*zz*", "", "", Dictionary(rareWords)));
    // Twelve words contain "qu"; another 24 begin with q but have a or z next, so finding the q
    // alone does not settle a match.
    Put("compressed_reader", "rare_letter_and_follower", ReaderInput(8, 0, 0, "*qu*", "", "", Dictionary(rareWords)));

    const std::string words = "a\r\nat\r\nit\r\ncat\r\ndog\r\nable\r\nbird\r\nstone\r\n";
    Put("user_dictionary", "words", ReaderInput(0, 0, 0, "???", "", "", words));
    // The pool stays in force for the second pattern: "dog" fits ?o? but cannot be spelled from t,
    // a and c.
    Put("user_dictionary", "pool_two_passes", ReaderInput(1 | 2, 0, 0, "*", "tac", "?o?", words));
    // Covers an empty line, a leading space, a bare line feed, a capital, a 17-letter word and a
    // last line without an ending.
    Put("user_dictionary", "odd_lines", ReaderInput(1, 0, 0, "*", "Zebras", "",
                                                   "\r\n b\r\nab\nCat\r\nabcdefghijklmnopq\r\nzebra"));

    Put("results_header", "one_word", ResultsFile(17, "c?t", "", {"cat", "cot"}, ""));
    Put("results_header", "multi_word", ResultsFile(24, "* *", "tacos", {"act so", "cat os", "cost a"}, "cos"));
    Put("results_header", "header_only", ResultsFile(55, "!", "abcdefghijklmnopqrstuvwxyzabcdefghijklmn", {}, ""));

    // The list: columns, multi-word flag, requests (code index, line), then the file.
    auto listInput = [](unsigned columns, unsigned multi, const std::vector<std::pair<unsigned, int32_t>>& requests,
                        const std::string& file) {
        std::string s;
        s += static_cast<char>(columns);
        s += static_cast<char>(multi);
        s += static_cast<char>(requests.size());
        for (const auto& [code, line] : requests) {
            s += static_cast<char>(code);
            // Low byte first. The unsigned cast keeps the bit pattern of a negative line: -5
            // becomes FB FF FF FF.
            for (int b = 0; b < 4; ++b) s += static_cast<char>((static_cast<uint32_t>(line) >> (8 * b)) & 0xFF);
        }
        return s + file;
    };
    const std::string oneWord = ResultsFile(17, "c?t", "", {"cat", "cot", "cut"}, "");
    Put("results_list", "one_per_row", listInput(10, 0, {{0, 0}, {1, 2}, {4, 0}, {5, 2}, {2, -5}}, oneWord));
    Put("results_list", "side_by_side",
        listInput(200, 1, {{3, 0}, {8, 0}, {8, 0}, {10, 0}, {6, 40}, {9, 0}, {2, 99}, {12, 0}},
                  ResultsFile(24, "* *", "tacos", {"act so", "cat os", "cost a", "scat o", "taco s"}, "co")));
    Put("results_list", "not_results", listInput(80, 0, {{1, 0}}, "not a results file"));

    auto profile = [](unsigned size, const char* section, const char* key, const char* value,
                      const char* other, const std::string& file) {
        return std::string(1, static_cast<char>(size)) + section + "\n" + key + "\n" + value + "\n" + other + "\n" +
               file;
    };
    Put("profile", "files_path", profile(127, "FILES", "PATH", "c:\\kestrum\\files", "Other",
                                         "[FILES]\r\nPATH=c:\\old\r\n\r\n[Other]\r\nkey = value\r\n"));
    // Size byte 8 means a 9-byte buffer. The names differ from the file's in case, the section
    // "more" occurs twice, and the last line has no ending.
    Put("profile", "lf_and_comments", profile(8, "files", "path", "  spaced  ", "more",
                                              "; comment\n[more]\na=1\nb=2\n[FILES]\nPath=x\n[more]\nc=3"));
    Put("profile", "new_section", profile(2, "NEW", "KEY", "v", "FILES", "[FILES]\r\nPATH=."));
    auto form = [](unsigned answer, const char* find, const char* from, const char* include, const char* exclude,
                   const char* expand) {
        // No newline follows the fifth field: a field without one runs to the end of the input.
        return std::string(1, static_cast<char>(answer)) + find + "\n" + from + "\n" + include + "\n" + exclude +
               "\n" + expand;
    };
    Put("validation", "one_word", form(0, "c?t", "tacx", "a", "z", "c3t"));
    Put("validation", "multi_word", form(0, "  3  * ! ", "tacosB", "", "", "12 34"));
    // The last field, twenty nines, is too large for a 64-bit integer.
    Put("validation", "rest_marker", form(1, "ab! cd", "abcd", "", "", "99999999999999999999"));
    Put("validation", "too_long", form(0, "35", "", "ab", "b", "1 2 3 4 5 6 7 8 9 10"));
    std::printf("seeds written under %s\n", root.c_str());
    return 0;
}
