// The byte-for-byte copy of the expansion calls, on real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/lzexpand.h"

namespace fs = std::filesystem;

namespace {

// Drives the LZ open, copy and close calls on files in a directory of the test's own, and checks
// the results with standard streams so that the code under test does not judge itself. The
// directory name holds the process id and the test name, which keeps parallel runs apart. `Copy`
// makes the whole round trip for the success cases, while the error tests hold handles themselves
// to reach each failure. Injected faults outlast a call, so TearDown clears them before it cleans
// up.
class LzCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kestrum-lz-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        DosClearFaults();
        std::error_code ec;
        // A test may have made a file read-only, so write permission is given back before removal.
        // The error_code overloads keep a failure here from throwing.
        for (auto& e : fs::recursive_directory_iterator(dir_, ec))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    std::string Path(const char* name) { return (dir_ / name).string(); }
    void WriteRaw(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string ReadRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Copies `from` to `to` the way a save does; answers LZCopy's result.
    LONG Copy(const std::string& from, const std::string& to) {
        OFSTRUCT of;
        HFILE in = LZOpenFile(from.c_str(), &of, OF_READ);
        EXPECT_GT(in, 0);
        HFILE out = LZOpenFile(to.c_str(), &of, OF_CREATE);
        EXPECT_GT(out, 0);
        LONG result = LZCopy(in, out);
        LZClose(in);
        LZClose(out);
        return result;
    }
    fs::path dir_;
};

TEST_F(LzCopyTest, CopiesEveryByteUnchanged) {
    std::string bytes;
    // Since 7 is odd, each run of 256 bytes holds every byte value once, and i / 256 shifts the
    // next run so that misplaced blocks show.
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
    // Line ends, lone carriage returns and 0x1A are what a text-mode copy would alter or stop at.
    bytes += "\r\n\x1a\r\r\n";
    WriteRaw(Path("src.kst"), bytes);
    WriteRaw(Path("dst.kst"), std::string(100000, 'x'));  // longer: must be cut to the copy
    // The result is the byte count, 70000 + 6 = 70006.
    EXPECT_EQ(static_cast<LONG>(bytes.size()), Copy(Path("src.kst"), Path("dst.kst")));
    EXPECT_EQ(bytes, ReadRaw(Path("dst.kst")));

    WriteRaw(Path("empty"), "");
    // Zero is a success here, and the destination must still be created.
    EXPECT_EQ(0, Copy(Path("empty"), Path("empty.out")));
    EXPECT_TRUE(fs::exists(Path("empty.out")));
    EXPECT_EQ(0u, fs::file_size(Path("empty.out")));
}

TEST_F(LzCopyTest, OpenFailuresSayWhy) {
    WriteRaw(Path("locked.kst"), "keep");
    fs::permissions(Path("locked.kst"), fs::perms::owner_write, fs::perm_options::remove);
    struct Case {
        const char* what;
        std::string name;
        UINT style;
        UINT error;
    } cases[] = {
        {"missing source", Path("none.kst"), OF_READ, 2},
        {"missing directory", Path("nodir/x.kst"), OF_CREATE, 3},
        {"read-only destination", Path("locked.kst"), OF_CREATE, 5},
        {"read-only for writing", Path("locked.kst"), OF_WRITE, 5},
        {"empty name", "", OF_READ, 2},
    };
    for (const Case& c : cases) {
        OFSTRUCT of;
        EXPECT_EQ(LZERROR_BADINHANDLE, LZOpenFile(c.name.c_str(), &of, c.style)) << c.what;
        EXPECT_EQ(c.error, of.nErrCode) << c.what;
    }
    // The refused OF_CREATE must fail before it truncates the file.
    EXPECT_EQ("keep", ReadRaw(Path("locked.kst")));

    OFSTRUCT of;
    // OF_EXIST only asks whether the file is there, so read-only does not matter and no close
    // follows.
    EXPECT_EQ(1, LZOpenFile(Path("locked.kst").c_str(), &of, OF_EXIST));
    EXPECT_EQ(0u, of.nErrCode);
    EXPECT_EQ(Path("locked.kst"), of.szPathName);
}

TEST_F(LzCopyTest, CopyErrorsAreNegative) {
    WriteRaw(Path("src"), std::string(5000, 's'));
    OFSTRUCT of;
    HFILE in = LZOpenFile(Path("src").c_str(), &of, OF_READ);
    HFILE alsoIn = LZOpenFile(Path("src").c_str(), &of, OF_READ);
    HFILE out = LZOpenFile(Path("dst").c_str(), &of, OF_CREATE);
    ASSERT_GT(in, 0);
    ASSERT_GT(out, 0);
    // The good handle beside each bad one shows which side the error code blames.
    EXPECT_EQ(LZERROR_BADINHANDLE, LZCopy(9999, out));
    EXPECT_EQ(LZERROR_BADOUTHANDLE, LZCopy(in, 9999));
    EXPECT_EQ(LZERROR_BADOUTHANDLE, LZCopy(in, alsoIn));  // not open for writing

    DosInjectFault(DosOp::Write, 1, true);
    EXPECT_EQ(LZERROR_WRITE, LZCopy(in, out));
    DosClearFaults();
    LZClose(in);
    LZClose(alsoIn);
    LZClose(out);
    EXPECT_EQ(LZERROR_BADINHANDLE, LZCopy(in, out));  // closed handles are gone

    in = LZOpenFile(Path("src").c_str(), &of, OF_READ);
    // Both files are opened afresh, as the earlier handles are closed. This time the read fails,
    // which must not be reported as a write error.
    out = LZOpenFile(Path("dst").c_str(), &of, OF_CREATE);
    DosInjectFault(DosOp::Read, 1);
    EXPECT_EQ(LZERROR_READ, LZCopy(in, out));
    DosClearFaults();
    LZClose(in);
    LZClose(out);
}

}  // namespace
