// kestrum-cli words on a user dictionary, as a shell runs it.
#ifdef KESTRUM_CLI

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

// Runs the command line program through the shell on one small list after another and compares its
// exit status, standard output and standard error with what each case expects. Both streams go to
// files beside the list, read back here as raw bytes so that line ends count too.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CliWords, ListsTheWordsOfAUserDictionary) {
    // The process id keeps test processes running at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kestrum-cli-words-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* what;
        std::string bytes;
        int status;
        std::string out;
        std::string err;  // what standard error says
    };
    // In the first case only "Bad" is counted as skipped: the empty line and the blank-led "  x"
    // are passed over uncounted, and zebra is listed though no line end follows it.
    const Case cases[] = {
        {"CR LF and LF lines, damaged lines passed over", "cat\r\ndog\nBad\r\n\r\n  x\r\nzebra", 0,
         "cat\ndog\nzebra\n", "kestrum-cli words: '" + (dir / "kestrum.usr").string() +
                                  "': 1 line skipped (not words of 1 to 15 letters a to z)\n"},
        {"a line in UTF-8 is skipped, not the list", "cat\r\ncaf\xc3\xa9\r\nna\xc3\xafve\r\nzebra\r\n", 0,
         "cat\nzebra\n", "kestrum-cli words: '" + (dir / "kestrum.usr").string() +
                             "': 2 lines skipped (not words of 1 to 15 letters a to z)\n"},
        {"empty file", "", 0, "", ""},
        {"not text", std::string("\x01\x02\x03", 3), 1, "", "kestrum-cli words: '" + (dir / "kestrum.usr").string() +
                                                                "' is not a Kestrum dictionary\n"},
    };
    for (const Case& c : cases) {
        const auto file = dir / "kestrum.usr";
        // The unnamed stream is closed at the end of this statement, so the list is complete
        // before the command starts.
        std::ofstream(file, std::ios::binary) << c.bytes;
        const std::string command = std::string("'") + KESTRUM_CLI + "' words '" +
                                    file.string() + "' >'" + (dir / "out").string() +
                                    "' 2>'" + (dir / "err").string() + "'";
        const int raw = std::system(command.c_str());
        // A run ended by a signal gives -1, which no case expects.
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << c.what;
        EXPECT_EQ(ReadAll(dir / "out"), c.out) << c.what;
        EXPECT_EQ(ReadAll(dir / "err"), c.err) << c.what;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

#endif
