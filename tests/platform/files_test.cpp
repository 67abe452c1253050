// The file services' DOS semantics: separators, case, read-only by the
// owner-write bit (also as root), text mode, wildcard search, fault injection.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>

#include "test_support.h"

namespace {

// Runs the Dos file calls on a temporary directory and checks the outcome with POSIX calls and raw
// reads, which show the bytes and names really on the disk. Streams come from DosOpen and end with
// DosClose; a replacement is created, written, and then ended by either a commit or a discard.
// Injected faults are not part of the fixture but shared by the whole process, so TearDown clears
// them, and a test that stops early cannot spoil the next one. Some cases need root to make a
// device node and are left out without it.
class FilesTest : public ::testing::Test {
protected:
    void TearDown() override { DosClearFaults(); }
    TempDir dir;
};

// Collects the file in pieces of up to 64 bytes until a read returns 0. A file that cannot be
// opened gives a marker text, so it is not mistaken for an empty one.
std::string ReadAll(const std::string& path, const char* mode = "rb") {
    DosFile* f = DosOpen(path.c_str(), mode);
    if (!f) return "<cannot open>";
    std::string out;
    char buffer[64];
    size_t n;
    while ((n = DosRead(f, buffer, sizeof buffer)) > 0) out.append(buffer, n);
    DosClose(f);
    return out;
}

TEST_F(FilesTest, ExistingNamesAreFoundWhateverTheirCaseAndSeparator) {
    ASSERT_EQ(0, mkdir((dir / "Files").c_str(), 0777));
    WriteRawFile(dir / "Files/English.VCB", "abc");
    // The last spelling holds two backslashes in a row once the escapes are read, so a doubled
    // separator has to count as one.
    const char* spellings[] = {"Files/English.VCB", "files/english.vcb", "FILES\\ENGLISH.vcb", "fIlEs\\\\eNgLiSh.VcB"};
    for (const char* name : spellings) {
        SCOPED_TRACE(name);
        EXPECT_EQ("abc", ReadAll(dir / name));
        // The resolved path has the spelling found on the disk, not the one asked for.
        EXPECT_EQ(dir / "Files/English.VCB", DosResolvePath((dir / name).c_str()));
        // Mode 0 asks only whether the name exists.
        EXPECT_EQ(0, DosAccess((dir / name).c_str(), 0));
    }
    EXPECT_EQ(-1, DosAccess((dir / "files\\missing.vcb").c_str(), 0));
}

TEST_F(FilesTest, NewFileKeepsTheNameAsGivenInTheExistingDirectory) {
    ASSERT_EQ(0, mkdir((dir / "Out").c_str(), 0777));
    // Only the part that exists is matched without regard to case: OUT becomes the existing Out,
    // while Result.KST is created as written.
    DosFile* f = DosOpen((dir / "OUT\\Result.KST").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, DosClose(f));
    EXPECT_EQ(0, access((dir / "Out/Result.KST").c_str(), F_OK));
    // Writing again under another case goes to the same file, not a second one.
    f = DosOpen((dir / "out/result.kst").c_str(), "ab");
    ASSERT_NE(nullptr, f);
    DosWrite(f, "x", 1);
    DosClose(f);
    EXPECT_EQ("x", ReadRawFile(dir / "Out/Result.KST"));
    // One entry shows that opening the file under the other case did not create a second file.
    EXPECT_EQ(1u, DosFindFiles((dir / "out/*.*").c_str()).size());
}

TEST_F(FilesTest, ReadOnlyFilesRefuseEveryKindOfChangeEvenForRoot) {
    std::string file = dir / "kestrum.usr";
    WriteRawFile(file, "keep");
    ASSERT_EQ(0, chmod(file.c_str(), 0444));
    WriteRawFile(dir / "new.tmp", "new");
    EXPECT_TRUE(DosIsReadOnly((dir / "KESTRUM.USR").c_str()));
    // "r+b" belongs here too: it neither creates nor empties a file, but it allows writing.
    for (const char* mode : {"wb", "ab", "r+b", "wt", "at", "w+b"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(nullptr, DosOpen(file.c_str(), mode));
    }
    // 2 asks for writing and 4 for reading. The system's own access call would grant root the
    // writing, so the answer has to come from the permission bits.
    EXPECT_NE(0, DosAccess(file.c_str(), 2));
    EXPECT_EQ(0, DosAccess(file.c_str(), 4));
    EXPECT_NE(0, DosRemove(file.c_str()));
    // A POSIX rename looks at the permissions of the directory and not at those of the target, so
    // keeping a read-only target needs a check of its own.
    EXPECT_NE(0, DosReplace((dir / "new.tmp").c_str(), file.c_str()));
    EXPECT_NE(0, DosRename((dir / "new.tmp").c_str(), file.c_str()));
    EXPECT_EQ("keep", ReadRawFile(file));
    EXPECT_EQ("keep", ReadAll(file));  // reading still works
    ASSERT_TRUE(DosSetReadOnly(file.c_str(), false));
    EXPECT_FALSE(DosIsReadOnly(file.c_str()));
    EXPECT_EQ(0, DosRemove(file.c_str()));
}

TEST_F(FilesTest, TextModeWritesCrLfAndReadsBothLineEnds) {
    std::string file = dir / "list.asc";
    DosFile* f = DosOpen(file.c_str(), "wt");
    ASSERT_NE(nullptr, f);
    // "ab 12\n" counts as 6 characters; the CR that text mode adds on the disk is not part of the
    // result.
    EXPECT_EQ(6, DosPrintf(f, "%s %d\n", "ab", 12));
    EXPECT_EQ(0, DosPuts("c\n\n", f));
    EXPECT_EQ(0, DosClose(f));
    EXPECT_EQ("ab 12\r\nc\r\n\r\n", ReadRawFile(file));

    WriteRawFile(file, "one\r\ntwo\nthree\rx\r\nlast");
    f = DosOpen(file.c_str(), "rt");
    ASSERT_NE(nullptr, f);
    // Room for 7 characters and the NUL. "three\rx" fills that exactly, so its line end arrives
    // alone as "\n" from the next call.
    char line[8];
    std::vector<std::string> lines;
    while (DosGets(line, sizeof line, f)) lines.push_back(line);
    DosClose(f);
    std::vector<std::string> expected = {"one\n", "two\n", "three\rx", "\n", "last"};
    EXPECT_EQ(expected, lines);  // a lone CR is data; a long line comes in pieces
    // Binary mode leaves both kinds of line end as they are: the first 9 bytes still include the
    // CR after "one".
    EXPECT_EQ("one\r\ntwo\n", ReadAll(file, "rb").substr(0, 9));
}

TEST_F(FilesTest, GetsNeverWritesPastItsBuffer) {
    std::string file = dir / "long.txt";
    WriteRawFile(file, "abcdefghij\n");
    DosFile* f = DosOpen(file.c_str(), "rt");
    ASSERT_NE(nullptr, f);
    char buffer[6];
    // The filler shows how far a call writes.
    std::memset(buffer, '#', sizeof buffer);
    // A size of 4 gives three characters and the NUL, in buffer[0] to buffer[3]; buffer[4] must
    // keep its filler.
    ASSERT_NE(nullptr, DosGets(buffer, 4, f));
    EXPECT_STREQ("abc", buffer);
    EXPECT_EQ('#', buffer[4]);
    // With size 0 there is no room even for the NUL, so the result is null.
    EXPECT_EQ(nullptr, DosGets(buffer, 0, f));
    DosClose(f);
}

TEST_F(FilesTest, BinaryStreamsSeekAndTellWithACallerBuffer) {
    std::string file = dir / "data.bin";
    DosFile* f = DosOpen(file.c_str(), "w+b", 512);
    ASSERT_NE(nullptr, f);
    // The CR LF in the middle would change length if it were translated; in binary mode five bytes
    // go in and the position is 5.
    std::string bytes = "\x01\x02\r\n\x05";
    EXPECT_EQ(bytes.size(), DosWrite(f, bytes.data(), bytes.size()));
    EXPECT_EQ(5, DosTell(f));
    // Besides moving to the CR, the seek is the step a C update stream requires between writing
    // and reading.
    EXPECT_EQ(0, DosSeek(f, 2, SEEK_SET));
    EXPECT_EQ('\r', DosGetc(f));
    EXPECT_EQ('\n', DosGetc(f));
    EXPECT_EQ(5, DosGetc(f));
    // This read past the last byte comes before the DosEof check, because in C streams the end is
    // noted only when a read meets it.
    EXPECT_EQ(-1, DosGetc(f));
    EXPECT_TRUE(DosEof(f));
    EXPECT_EQ(0, DosClose(f));
    EXPECT_EQ(bytes, ReadRawFile(file));
}

TEST_F(FilesTest, WildcardSearchListsOrdinaryFilesOnlyInLowerCaseOrder) {
    WriteRawFile(dir / "b.vcb", "");
    WriteRawFile(dir / "A.VCB", "");
    WriteRawFile(dir / "c.Vcb", "");
    WriteRawFile(dir / ".hidden.vcb", "");
    WriteRawFile(dir / "notes.txt", "");
    // Begins like a match but goes on after it: a pattern has to cover the name to its end.
    WriteRawFile(dir / "x.vcbz", "");
    ASSERT_EQ(0, mkdir((dir / "dir.vcb").c_str(), 0777));
    ASSERT_EQ(0, mkfifo((dir / "pipe.vcb").c_str(), 0666));
    ASSERT_EQ(0, symlink((dir / "dir.vcb").c_str(), (dir / "link.vcb").c_str()));
    ASSERT_EQ(0, symlink((dir / "b.vcb").c_str(), (dir / "tofile.vcb").c_str()));
    // Links are judged by what they lead to: the one to a file is listed, while those to a
    // directory and to nothing are not.
    ASSERT_EQ(0, symlink((dir / "gone").c_str(), (dir / "dangling.vcb").c_str()));

    // The names come back sorted, not in the order of creation, in which b.vcb was first.
    std::vector<std::string> expected = {"A.VCB", "b.vcb", "c.Vcb", "tofile.vcb"};
    EXPECT_EQ(expected, DosFindFiles((dir / "*.vcb").c_str()));
    EXPECT_EQ(expected, DosFindFiles((dir.path() + "\\*.VCB").c_str()));
    // "?" stands for exactly one character, which rules out tofile.vcb; x.vcbz fails because it
    // does not end in b.
    EXPECT_EQ((std::vector<std::string>{"A.VCB", "b.vcb", "c.Vcb"}), DosFindFiles((dir / "?.v*b").c_str()));
    EXPECT_EQ(std::vector<std::string>{"b.vcb"}, DosFindFiles((dir / "B.*").c_str()));
    // The four names above plus notes.txt and x.vcbz; the hidden file, the directory, the pipe and
    // the other two links do not count.
    EXPECT_EQ(6u, DosFindFiles((dir / "*.*").c_str()).size());
    EXPECT_TRUE(DosFindFiles((dir / "missing/*.vcb").c_str()).empty());
}

TEST_F(FilesTest, WildcardsMatchTheSubsetAndTemporaryNames) {
    for (const char* name : {"10001.{}", "1A2B12.{}", "1000.tmp", "Kest{}.tmp", "kestrum.usr"}) WriteRawFile(dir / name, "");
    // Braces are ordinary characters in a pattern, so "*.{}" finds only names that end in exactly
    // that.
    EXPECT_EQ((std::vector<std::string>{"10001.{}", "1A2B12.{}"}), DosFindFiles((dir / "*.{}").c_str()));
    EXPECT_EQ((std::vector<std::string>{"1000.tmp", "Kest{}.tmp"}), DosFindFiles((dir / "*.tmp").c_str()));
}

TEST_F(FilesTest, RenameRefusesAnExistingTargetButReplaceSwapsAtomically) {
    WriteRawFile(dir / "kestrum.usr", "old");
    WriteRawFile(dir / "Kest{}.tmp", "new");
    // The target exists only in lower case, yet it counts as existing. A plain POSIX rename would
    // have gone through and left two files.
    EXPECT_NE(0, DosRename((dir / "Kest{}.tmp").c_str(), (dir / "KESTRUM.USR").c_str()));
    EXPECT_EQ(EEXIST, errno);
    EXPECT_EQ("old", ReadRawFile(dir / "kestrum.usr"));

    EXPECT_EQ(0, DosReplace((dir / "kest{}.TMP").c_str(), (dir / "KESTRUM.USR").c_str()));
    EXPECT_EQ("new", ReadRawFile(dir / "kestrum.usr"));
    // The source was moved, not copied, although it was given in another case.
    EXPECT_EQ(-1, access((dir / "Kest{}.tmp").c_str(), F_OK));
    EXPECT_EQ(-1, access((dir / "KESTRUM.USR").c_str(), F_OK));  // replaced under its own name

    EXPECT_EQ(0, DosRename((dir / "kestrum.usr").c_str(), (dir / "kestrum.bak").c_str()));
    EXPECT_EQ("new", ReadRawFile(dir / "kestrum.bak"));
    EXPECT_NE(0, DosRename((dir / "missing").c_str(), (dir / "other").c_str()));
}

TEST_F(FilesTest, RemoveAndMakeDirectoryAndIdentity) {
    WriteRawFile(dir / "a.tmp", "");
    EXPECT_EQ(0, DosMakeDirectory((dir / "Sub").c_str()));
    EXPECT_NE(0, DosMakeDirectory((dir / "SUB").c_str()));  // exists, whatever the case
    EXPECT_TRUE(DosIsDirectory((dir / "sub").c_str()));
    EXPECT_NE(0, DosRemove((dir / "sub").c_str()));  // not a file
    // The two paths differ in case and separator but lead to one file.
    EXPECT_TRUE(DosSameFile((dir / "A.TMP").c_str(), (dir.path() + "\\a.tmp").c_str()));
    EXPECT_FALSE(DosSameFile((dir / "a.tmp").c_str(), (dir / "sub").c_str()));
    EXPECT_EQ(0, DosRemove((dir / "A.tmp").c_str()));
    // The removal under the name A.tmp took away a.tmp itself, so nothing is left to remove.
    EXPECT_NE(0, DosRemove((dir / "a.tmp").c_str()));
}

TEST_F(FilesTest, InjectedFaultsHitTheNthOperationOfTheirKind) {
    std::string file = dir / "r.tmp";
    // The count starts when the fault is set: the first open passes and the second fails, although
    // the file exists by then.
    DosInjectFault(DosOp::Open, 2);
    DosFile* first = DosOpen(file.c_str(), "wb");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, DosOpen(file.c_str(), "rb"));
    EXPECT_EQ(EIO, errno);

    // With true as the third argument the failing write reports ENOSPC, where the open above
    // reported EIO.
    DosInjectFault(DosOp::Write, 2, true);
    EXPECT_EQ(3u, DosWrite(first, "abc", 3));
    EXPECT_EQ(0u, DosWrite(first, "def", 3));
    EXPECT_EQ(ENOSPC, errno);
    EXPECT_TRUE(DosError(first));
    // A fault strikes once, so the third write goes through. Only "def" is missing from the file,
    // but the stream remembers the error until it is closed.
    EXPECT_EQ(3u, DosWrite(first, "ghi", 3));
    EXPECT_NE(0, DosClose(first));  // a write was lost: closing reports it
    EXPECT_EQ("abcghi", ReadRawFile(file));

    DosFile* f = DosOpen(file.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    DosInjectFault(DosOp::Close, 1);
    EXPECT_NE(0, DosClose(f));

    WriteRawFile(file, "abc");
    struct Case {
        DosOp op;
        // Returns true when the operation failed as it should.
        std::function<bool()> call;
    };
    std::vector<Case> cases = {
        {DosOp::Rename, [&] { return DosRename(file.c_str(), (dir / "s.tmp").c_str()) != 0; }},
        {DosOp::Remove, [&] { return DosRemove(file.c_str()) != 0; }},
        {DosOp::MakeDirectory, [&] { return DosMakeDirectory((dir / "d").c_str()) != 0; }},
        {DosOp::Read, [&] {
             DosFile* r = DosOpen(file.c_str(), "rb");
             char b[4];
             // A failed read returns 0 just as the end of the file does; only DosError tells them
             // apart.
             bool failed = DosRead(r, b, 3) == 0 && DosError(r);
             DosClose(r);
             return failed;
         }},
    };
    for (auto& c : cases) {
        DosInjectFault(c.op, 1);
        EXPECT_TRUE(c.call()) << static_cast<int>(c.op);
    }
    // The failed rename and the failed remove must have left the file in place and complete.
    EXPECT_EQ("abc", ReadRawFile(file));
    DosInjectFault(DosOp::Remove, 1);
    // Once cleared, the fault set just before must not reach the remove below.
    DosClearFaults();
    EXPECT_EQ(0, DosRemove(file.c_str()));
}

// Whatever is not a regular file is refused by every open, and a FIFO without a writer (or a
// reader) never holds the open up. A device node is made where the test may (as root).
TEST_F(FilesTest, OnlyRegularFilesAreOpened) {
    ASSERT_EQ(0, mkfifo((dir / "pipe.kst").c_str(), 0666));
    ASSERT_EQ(0, symlink("/dev/zero", (dir / "kestrum.usr").c_str()));
    // Making a device node takes privileges; the result is kept so that the cases named "null" can
    // be skipped without them.
    const bool device = mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        const char* name;
        const char* mode;
    } cases[] = {
        {"pipe.kst", "rb"}, {"pipe.kst", "wb"}, {"pipe.kst", "ab"}, {"pipe.kst", "r+b"},
        {"kestrum.usr", "rb"}, {"KESTRUM.USR", "rt"}, {"null", "wb"}, {"null", "rb"},
    };
    for (const Case& c : cases) {
        if (std::strcmp(c.name, "null") == 0 && !device) continue;
        SCOPED_TRACE(std::string(c.name) + " " + c.mode);
        // Reset for each case, so that the EINVAL checked below cannot be left over from an
        // earlier one.
        errno = 0;
        EXPECT_EQ(nullptr, DosOpen((dir / c.name).c_str(), c.mode));
        EXPECT_EQ(EINVAL, errno);
    }
    struct stat st;
    // The refused opens for writing must not have put a regular file in place of the pipe.
    ASSERT_EQ(0, stat((dir / "pipe.kst").c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (device) {
        ASSERT_EQ(0, stat((dir / "null").c_str(), &st));
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    // A link to a regular file is opened as that file.
    WriteRawFile(dir / "list", "cat\r\n");
    ASSERT_EQ(0, symlink("list", (dir / "link").c_str()));
    EXPECT_EQ("cat\r\n", ReadAll(dir / "link"));
}

// The status flags of the one descriptor this process holds open on `path`, read from /proc;
// -1 when there is none.
int StatusFlagsOf(const std::filesystem::path& path) {
    // The links in /proc/self/fd show resolved paths, so the path looked for has to be resolved as
    // well.
    const std::filesystem::path wanted = std::filesystem::canonical(path);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // With an error code, an entry that cannot be read as a link gives an empty path and is
        // passed over instead of throwing.
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) != wanted) continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        // Reads the text word by word; the word after "flags:" is the value.
        for (std::string key; info >> key;) {
            if (key != "flags:") continue;
            std::string octal;
            info >> octal;
            // The kernel prints the flags in octal: "02001" becomes 1025, which can then be tested
            // against the O_ constants.
            return static_cast<int>(std::stol(octal, nullptr, 8));
        }
    }
    return -1;
}

// Every stream is opened without blocking and then made blocking again; appending ones keep
// O_APPEND, so that every write lands at the end whatever the position says.
TEST_F(FilesTest, StreamsBlockAndAppendOnlyWhenOpenedToAppend) {
    const std::string path = dir / "list.kst";
    struct Case {
        const char* mode;
        bool append;
    } cases[] = {{"rb", false}, {"r+b", false}, {"wb", false}, {"w+b", false}, {"ab", true}, {"a+b", true}, {"at", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Written again for each case, since "wb" and "w+b" empty the file and the appending modes
        // make it longer.
        WriteRawFile(path, "cat\r\n");
        DosFile* f = DosOpen(path.c_str(), c.mode);
        ASSERT_NE(f, nullptr);
        // Has to be read while the stream is open, as its entry in /proc goes away with the
        // descriptor.
        const int flags = StatusFlagsOf(path);
        ASSERT_NE(flags, -1);
        EXPECT_EQ(flags & O_NONBLOCK, 0);
        EXPECT_EQ((flags & O_APPEND) != 0, c.append);
        if (c.append) {
            // Moves the position to the start on purpose: the write below must still land after
            // "cat".
            ASSERT_EQ(0, DosSeek(f, 0, SEEK_SET));
            EXPECT_EQ(4u, DosWrite(f, "dog\n", 4));
        }
        DosClose(f);
        if (c.append) {
            // The comparison stops before the line end because "at" writes CR LF there and the
            // binary modes only LF.
            EXPECT_EQ(ReadRawFile(path).rfind("cat\r\ndog", 0), 0u);
        }
    }
    // The streams that do not come from DosOpen must be blocking and not appending too.
    DosFile* f = DosOpenRegular(path.c_str(), 0, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(StatusFlagsOf(path) & (O_NONBLOCK | O_APPEND), 0);
    DosClose(f);
    f = DosCreateReplacement(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The replacement is written under a temporary name, found here as the one entry besides
    // list.kst. The value stays -1 if there is no such entry or no open descriptor on it.
    int replacement = -1;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename() != "list.kst") replacement = StatusFlagsOf(entry.path());
    EXPECT_NE(replacement, -1);
    EXPECT_EQ(replacement & (O_NONBLOCK | O_APPEND), 0);
    DosDiscardReplacement(f);
}

std::string LinkTarget(const std::string& path) {
    char buffer[4096];
    // readlink adds no NUL, so the string is built from the returned length; a path that is not a
    // link gives an empty string.
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

// What a directory holds besides `kept`: a replacement leaves no temporary file of its own.
std::vector<std::string> Others(const std::string& dir, std::vector<std::string> kept) {
    // The names come in whatever order the directory yields them; the tests compare the result
    // only with an empty list, so the order does not matter.
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (std::find(kept.begin(), kept.end(), name) == kept.end()) others.push_back(name);
    }
    return others;
}

TEST_F(FilesTest, AReplacementTakesThePlaceOfItsFileWhenCommittedAndNotBefore) {
    const std::string file = dir / "out.asc";
    WriteRawFile(file, "old");
    // Differs from the 0644 a new file gets under the common umask 022, so the check after the
    // commit can tell kept permissions from default ones.
    ASSERT_EQ(0, chmod(file.c_str(), 0640));
    DosFile* f = DosCreateReplacement(file.c_str(), "wt");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, DosPuts("new\n", f));
    EXPECT_EQ("old", ReadRawFile(file));  // nothing is seen before the commit
    EXPECT_EQ(0, DosCommitReplacement(f));
    EXPECT_EQ("new\r\n", ReadRawFile(file));
    struct stat st;
    ASSERT_EQ(0, stat(file.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);  // the permissions of the file replaced
    EXPECT_EQ(Others(dir.path(), {"out.asc"}), std::vector<std::string>{});

    f = DosCreateReplacement(file.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    DosWrite(f, "half", 4);
    // Discarding also ends the stream, so f is not closed separately.
    DosDiscardReplacement(f);
    EXPECT_EQ("new\r\n", ReadRawFile(file));
    EXPECT_EQ(Others(dir.path(), {"out.asc"}), std::vector<std::string>{});

    // A new name: made as given, with a temporary name of the caller's choice beside it.
    f = DosCreateReplacement((dir / "New.usr").c_str(), "wb", 0, "Kest{}.tmp");
    ASSERT_NE(nullptr, f);
    // The temporary file is on the disk under the given name while the stream is open; the check
    // after the commit finds it gone.
    EXPECT_EQ(0, access((dir / "Kest{}.tmp").c_str(), F_OK));
    EXPECT_EQ(0, DosCommitReplacement(f));
    EXPECT_EQ(Others(dir.path(), {"out.asc", "New.usr"}), std::vector<std::string>{});
}

// A link is followed: its target is replaced in the target's own directory and the link stays
// a link. A name that is not a regular file, or a link to none, is refused and left as it is.
TEST_F(FilesTest, AReplacementFollowsALinkAndRefusesWhatIsNotAFile) {
    ASSERT_EQ(0, mkdir((dir / "elsewhere").c_str(), 0777));
    WriteRawFile(dir / "elsewhere/list", "old");
    // A relative target is read from the directory of the link, so this leads to the file in
    // elsewhere.
    ASSERT_EQ(0, symlink("elsewhere/list", (dir / "kestrum.usr").c_str()));
    // The commit comes first and the replace second, each with its own text, so content left by
    // the first pass cannot satisfy the second.
    for (bool committedByReplace : {false, true}) {
        SCOPED_TRACE(committedByReplace ? "DosReplace" : "DosCommitReplacement");
        if (committedByReplace) {
            WriteRawFile(dir / "elsewhere/new.tmp", "by replace");
            EXPECT_EQ(0, DosReplace((dir / "elsewhere/new.tmp").c_str(), (dir / "kestrum.usr").c_str()));
        } else {
            DosFile* f = DosCreateReplacement((dir / "kestrum.usr").c_str(), "wb");
            ASSERT_NE(nullptr, f);
            DosWrite(f, "by commit", 9);
            EXPECT_EQ(0, DosCommitReplacement(f));
        }
        EXPECT_EQ("elsewhere/list", LinkTarget(dir / "kestrum.usr"));
        EXPECT_EQ(committedByReplace ? "by replace" : "by commit", ReadRawFile(dir / "elsewhere/list"));
        // Neither the commit's temporary file nor new.tmp may remain beside the target.
        EXPECT_EQ(Others(dir / "elsewhere", {"list"}), std::vector<std::string>{});
    }

    ASSERT_EQ(0, mkfifo((dir / "pipe").c_str(), 0666));
    ASSERT_EQ(0, mkdir((dir / "folder").c_str(), 0777));
    ASSERT_EQ(0, symlink("missing", (dir / "dangling").c_str()));
    ASSERT_EQ(0, symlink("pipe", (dir / "to-pipe").c_str()));
    std::vector<std::string> names = {"pipe", "folder", "dangling", "to-pipe"};
    // Added last and only if it could be made, so names.back() tells further down whether the
    // device exists.
    if (mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) names.push_back("device");
    WriteRawFile(dir / "new.tmp", "x");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // An empty string is the refusal: there is no path that may be replaced.
        EXPECT_EQ("", DosReplacementTarget((dir / name).c_str()));
        EXPECT_EQ(nullptr, DosCreateReplacement((dir / name).c_str(), "wb"));
        // The same new.tmp is offered for every name, so each refusal has to leave the source in
        // place too.
        EXPECT_NE(0, DosReplace((dir / "new.tmp").c_str(), (dir / name).c_str()));
    }
    struct stat st;
    // lstat looks at the name itself; stat would follow the dangling link and fail.
    ASSERT_EQ(0, lstat((dir / "pipe").c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(0, lstat((dir / "dangling").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Nothing may have been created through the dangling link.
    EXPECT_NE(0, access((dir / "missing").c_str(), F_OK));
    if (names.back() == "device") {
        ASSERT_EQ(0, lstat((dir / "device").c_str(), &st));
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_EQ("x", ReadRawFile(dir / "new.tmp"));
}

// The file is synced before its rename and its directory after it: a failed sync of the file
// leaves the old one; a failed sync of the directory is reported though the new one is in place.
TEST_F(FilesTest, AReplacementIsOnTheDiskBeforeItCountsAsDone) {
    const std::string file = dir / "kestrum.ini";
    // The result tells how far the commit came: -1 when syncing the file failed and the old
    // content stands, -3 when the new content is in place but syncing the directory failed. The
    // failed rename after the loop gives -2.
    struct Case {
        int nth;
        int committed;
        const char* content;
    } cases[] = {{1, -1, "old"}, {2, -3, "new"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nth);
        WriteRawFile(file, "old");
        DosFile* f = DosCreateReplacement(file.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        DosWrite(f, "new", 3);
        // Set after the writing and just before the commit, so that the count covers the commit's
        // own syncs: the first is the file, the second its directory.
        DosInjectFault(DosOp::Sync, c.nth);
        EXPECT_EQ(c.committed, DosCommitReplacement(f));
        // No fault left waiting shows that the commit really reached the sync that was meant to
        // fail.
        EXPECT_EQ(0, DosPendingFaults());
        DosClearFaults();
        EXPECT_EQ(c.content, ReadRawFile(file));
        EXPECT_EQ(Others(dir.path(), {"kestrum.ini"}), std::vector<std::string>{});
    }
    DosFile* f = DosCreateReplacement(file.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    DosInjectFault(DosOp::Rename, 1);
    EXPECT_EQ(-2, DosCommitReplacement(f));
    // "new" is what the last case of the loop left; the empty replacement whose rename failed must
    // not have touched it.
    EXPECT_EQ("new", ReadRawFile(file));
    EXPECT_EQ(Others(dir.path(), {"kestrum.ini"}), std::vector<std::string>{});
    // Read-only: refused before anything is written.
    ASSERT_TRUE(DosSetReadOnly(file.c_str(), true));
    EXPECT_EQ(nullptr, DosCreateReplacement(file.c_str(), "wb"));
    EXPECT_EQ(EACCES, errno);
}

TEST_F(FilesTest, RealWriteFailureIsReportedAtClose) {
    // A real write that the system refuses: a file-size limit of 4 bytes (the signal it sends
    // is ignored, so the write fails with EFBIG instead). Nothing else is written meanwhile.
    struct rlimit before;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without privileges.
    struct rlimit limited = before;
    limited.rlim_cur = 4;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    // The buffer of 16 bytes takes all 10, so the limit of 4 is met only when closing flushes
    // them.
    DosFile* f = DosOpen((dir / "limited").c_str(), "wb", 16);
    // The results are kept in variables and checked only after the limit and the signal handler
    // are restored: an ASSERT that left the test earlier would leave the whole process with the
    // 4-byte limit.
    const bool opened = f != nullptr;
    if (f) DosWrite(f, "0123456789", 10);  // fits the buffer
    const int closed = f ? DosClose(f) : 0;
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(opened);
    EXPECT_NE(0, closed);
}

}  // namespace
