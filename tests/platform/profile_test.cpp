// Private profile files on real files in a temporary directory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a temporary directory of its own, named from the process id and the test's
// name, so that runs side by side do not meet. A test puts exact bytes on disk with WriteRaw,
// calls the profile functions on ini_, and compares either the value that comes back through Get
// or the bytes that ReadRaw finds. Entries shows whether a write left a second file behind.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kestrum-profile-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover directory from an earlier process with the same id would show up in Entries
        // and fail the tests that compare the listing.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ini_ = (dir_ / "kestrum.ini").string();
    }
    void TearDown() override {
        // A fault still armed when a test ends early would otherwise strike in the next one.
        DosClearFaults();
        std::error_code ec;
        // AFailedWriteLosesNothing leaves its file read-only, and some systems refuse to delete
        // such a file, so the owner's write bit is put back first. If the directory cannot be
        // opened, the iterator made with an error code equals the end and the loop does nothing.
        for (auto& e : fs::recursive_directory_iterator(dir_, ec))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    // Binary mode keeps "\r\n" and "\n" as given. Opening truncates, so a loop can call this again
    // to restore the starting contents, and the temporary stream is closed before the call
    // returns.
    void WriteRaw(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string ReadRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The buffer gets 8 guard bytes of 'X' past the size that is passed on. With size 4 it is 12
    // bytes long, the call may fill indexes 0 to 3, and index 4 must still be 'X'. The returned
    // count must equal the length without the terminator. The result ends at the first zero byte,
    // so lists of keys are tested with a buffer of their own.
    std::string Get(const char* section, const char* key, const char* def = "default", int size = 128) {
        std::vector<char> buffer(static_cast<size_t>(size) + 8, 'X');
        int n = GetPrivateProfileString(section, key, def, buffer.data(), size, ini_.c_str());
        std::string got(buffer.data());
        EXPECT_EQ(static_cast<size_t>(n), got.size());
        EXPECT_EQ('X', buffer[static_cast<size_t>(size)]) << "wrote past the buffer";
        return got;
    }
    std::vector<std::string> Entries() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        return names;
    }
    fs::path dir_;
    std::string ini_;
};

// Section and key names match without regard to case, and blanks around names, values and the
// default are dropped while those inside stay: "  a b  " gives "a b". The first section of a name
// wins, so "late", which stands in the second [FILES], gives the default. A null default counts as
// an empty string.
TEST_F(ProfileTest, ReadsValuesWhateverTheCaseAndLineEnds) {
    WriteRaw(ini_,
             "; settings\r\n"
             "[Files]\r\n"
             "Path = .\\files  \r\n"
             "empty=\n"
             "  spaced key  =  a b  \n"
             ";path=commented\n"
             "[Other]\n"
             "path=other\n"
             "[FILES]\n"
             "late=second section of the same name is not read\n"
             "last=no line end");
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    } cases[] = {
        {"FILES", "PATH", "d", ".\\files"},
        {"files", "path", "d", ".\\files"},
        {"FILES", "EMPTY", "d", ""},            // present but empty: not the default
        {"FILES", "spaced key", "d", "a b"},
        {"FILES", "missing", "  dflt  ", "dflt"},
        {"FILES", "missing", nullptr, ""},
        {"FILES", "late", "d", "d"},
        {"other", "PATH", "d", "other"},
        {"nosuch", "PATH", "d", "d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Get(c.section, c.key, c.def)) << c.section << "/" << c.key;

    // Get reads through ini_, so pointing it at a name that does not exist tests the missing file,
    // which yields the default and no error.
    ini_ = (dir_ / "missing.ini").string();
    EXPECT_EQ("fallback", Get("FILES", "PATH", "fallback"));
}

// The size includes the terminator: 4 leaves room for "abc", 7 just holds "abcdef", and 1 holds
// nothing but the terminator. The default is cut by the same rule, so size 3 gives "lo".
TEST_F(ProfileTest, ValuesAreCutToTheCallersBuffer) {
    WriteRaw(ini_, "[s]\nk=abcdef\n");
    EXPECT_EQ("abc", Get("s", "k", "d", 4));
    EXPECT_EQ("abcdef", Get("s", "k", "d", 7));
    EXPECT_EQ("", Get("s", "k", "d", 1));
    EXPECT_EQ("lo", Get("s", "missing", "long default", 3));
}

// A null key asks for the key names, each ended by a zero byte, with one more zero after the last.
// "alpha" takes 6 bytes and "beta" 5, so the count is 11 and the closing zero is the twelfth byte.
// The commented-out gamma is not listed.
TEST_F(ProfileTest, ListsTheKeysOfASection) {
    WriteRaw(ini_, "[s]\nalpha=1\n;gamma=0\nbeta=2\n[t]\nx=1\n");
    char buffer[32];
    int n = GetPrivateProfileString("S", nullptr, "", buffer, sizeof buffer, ini_.c_str());
    EXPECT_EQ(std::string("alpha\0beta\0\0", 12), std::string(buffer, 12));
    EXPECT_EQ(11, n);
    n = GetPrivateProfileString("s", nullptr, "", buffer, 8, ini_.c_str());
    EXPECT_EQ(6, n);  // size - 2: only "alpha" fits whole
    EXPECT_EQ(std::string("alpha\0\0", 7), std::string(buffer, 7));
    std::memset(buffer, 'X', sizeof buffer);
    // An unknown section still yields a list, an empty one of two zero bytes, so a caller that
    // walks the names stops at once.
    EXPECT_EQ(0, GetPrivateProfileString("none", nullptr, "", buffer, sizeof buffer, ini_.c_str()));
    EXPECT_EQ(std::string("\0\0", 2), std::string(buffer, 2));
}

TEST_F(ProfileTest, WritingAMissingFileCreatesIt) {
    ASSERT_TRUE(WritePrivateProfileString("FILES", "PATH", ".\\files", ini_.c_str()));
    EXPECT_EQ("[FILES]\r\nPATH=.\\files\r\n", ReadRaw(ini_));
    EXPECT_EQ(".\\files", Get("files", "path"));
    EXPECT_EQ(std::vector<std::string>{"kestrum.ini"}, Entries());
}

// The original has bare "\n" line ends and each expected text has "\r\n", so a write also evens
// out the line ends. Blank lines stay in place: "added=x" goes in after "other=1" and before the
// blank line, and removing [Second] keeps the blank line that stood above it.
TEST_F(ProfileTest, WritingKeepsEveryOtherLine) {
    const std::string original =
        "; my settings\n"
        "[FILES]\n"
        "Path=old\n"
        "other=1\n"
        "\n"
        "[Second]\n"
        "k=v\n";
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        const char* expected;
    } cases[] = {
        {"replace keeps the file's spelling of the key", "files", "PATH", "new",
         "; my settings\r\n[FILES]\r\nPath=new\r\nother=1\r\n\r\n[Second]\r\nk=v\r\n"},
        {"a new key goes at the end of its section", "FILES", "added", "x",
         "; my settings\r\n[FILES]\r\nPath=old\r\nother=1\r\nadded=x\r\n\r\n[Second]\r\nk=v\r\n"},
        {"a new section goes at the end", "Third", "a", "b",
         "; my settings\r\n[FILES]\r\nPath=old\r\nother=1\r\n\r\n[Second]\r\nk=v\r\n\r\n[Third]\r\na=b\r\n"},
        {"a null value removes the key", "FILES", "path", nullptr,
         "; my settings\r\n[FILES]\r\nother=1\r\n\r\n[Second]\r\nk=v\r\n"},
        {"a null key removes the section", "second", nullptr, nullptr,
         "; my settings\r\n[FILES]\r\nPath=old\r\nother=1\r\n\r\n"},
    };
    for (const Case& c : cases) {
        WriteRaw(ini_, original);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, ini_.c_str())) << c.what;
        EXPECT_EQ(c.expected, ReadRaw(ini_)) << c.what;
    }
}

// Where file names are case-sensitive, kestrum.ini does not exist here. The write must find
// Kestrum.INI, change it under its own name and create no second file.
TEST_F(ProfileTest, AnExistingFileIsFoundWhateverTheCaseOfItsName) {
    std::string real = (dir_ / "Kestrum.INI").string();
    WriteRaw(real, "[FILES]\r\nPATH=a\r\n");
    ASSERT_TRUE(WritePrivateProfileString("FILES", "PATH", "b", ini_.c_str()));
    EXPECT_EQ("[FILES]\r\nPATH=b\r\n", ReadRaw(real));
    EXPECT_EQ(std::vector<std::string>{"Kestrum.INI"}, Entries());
}

TEST_F(ProfileTest, AFailedWriteLosesNothing) {
    const std::string original = "[FILES]\r\nPATH=keep\r\n";
    struct Case {
        const char* what;
        DosOp op;
        bool diskFull;
    } cases[] = {
        {"full disk", DosOp::Write, true},
        {"failed open of the new file", DosOp::Open, false},
        {"failed close", DosOp::Close, false},
        {"failed replace", DosOp::Rename, false},
    };
    for (const Case& c : cases) {
        WriteRaw(ini_, original);
        // The first open and close are those of reading the old contents; the fault hits the writing.
        DosInjectFault(c.op, c.op == DosOp::Open || c.op == DosOp::Close ? 2 : 1, c.diskFull);
        EXPECT_FALSE(WritePrivateProfileString("FILES", "PATH", "changed", ini_.c_str())) << c.what;
        // Disarmed here so that a fault that was not used up cannot reach the next case.
        DosClearFaults();
        EXPECT_EQ(original, ReadRaw(ini_)) << c.what;
        EXPECT_EQ(std::vector<std::string>{"kestrum.ini"}, Entries()) << c.what << ": leftovers";
    }

    // On POSIX systems renaming over a file needs write permission on the directory, not on the
    // file, so this checks that the file's own read-only mode stops the write too.
    fs::permissions(ini_, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(WritePrivateProfileString("FILES", "PATH", "changed", ini_.c_str()));
    EXPECT_EQ(original, ReadRaw(ini_));

    // The parent directory is missing; the call must fail instead of making it.
    EXPECT_FALSE(WritePrivateProfileString("FILES", "PATH", "x", (dir_ / "no" / "such.ini").string().c_str()));
}

// Each refused part would change meaning in the file: a line break would start a new line, '='
// would end the key early, and ']' would end the section name early. An empty key is refused as
// well, and the file must stay as it was.
TEST_F(ProfileTest, RefusesWhatCouldNotBeReadBack) {
    WriteRaw(ini_, "[s]\r\nk=v\r\n");
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "two\r\nlines", ini_.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("s", "a=b", "v", ini_.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("s]x", "k", "v", ini_.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("s", "", "v", ini_.c_str()));
    EXPECT_EQ("[s]\r\nk=v\r\n", ReadRaw(ini_));
}

// Leading digits count and the rest is ignored, so "42 files" gives 42. A negative number comes
// back as its unsigned equivalent. A value without a number gives the default, 7, just as a
// missing key does.
TEST_F(ProfileTest, ReadsNumbers) {
    WriteRaw(ini_, "[s]\nn=42 files\nneg=-3\nword=abc\n");
    EXPECT_EQ(42, GetPrivateProfileInt("s", "n", 7, ini_.c_str()));
    EXPECT_EQ(static_cast<UINT>(-3), GetPrivateProfileInt("s", "neg", 7, ini_.c_str()));
    EXPECT_EQ(7, GetPrivateProfileInt("s", "word", 7, ini_.c_str()));
    EXPECT_EQ(7, GetPrivateProfileInt("s", "missing", 7, ini_.c_str()));
}

}  // namespace
