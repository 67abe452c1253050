// The user dictionary as a search reads it, once: every kind of line end, lines that are not
// words, a hand-edited file out of order, and names that are not a regular file (a directory,
// a FIFO, a device or a link to one), which are never waited on or read forever.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "engine/user_word_list.h"

namespace {

namespace fs = std::filesystem;

class UserWordListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kestrum-wordlist-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "kestrum.usr").string();
        DosClearFaults();
    }
    void TearDown() override {
        DosClearFaults();
        fs::remove_all(dir_);
    }
    void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    static std::vector<std::string> Words(const UserWordList& list) {
        std::vector<std::string> words;
        for (const UserWord& w : list.words) words.emplace_back(w.text, w.length);
        return words;
    }
    fs::path dir_;
    std::string path_;
};

TEST_F(UserWordListTest, ReadsEveryLineEndAndPutsTheWordsInTheSearchsOrder) {
    using WordVec = std::vector<std::string>;
    const std::string longLine(100000, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        WordVec words;
        int64_t skipped;
    } cases[] = {
        {"CR LF", "a\r\ncat\r\ndog\r\n", {"a", "cat", "dog"}, 0},
        {"a lone CR ends a line", "cat\rdog\rqqq\r", {"cat", "dog", "qqq"}, 0},
        {"LF alone, and a CR inside CR LF", "cat\ndog\r\r\nemu", {"cat", "dog", "emu"}, 0},
        {"out of order and twice", "zebra\r\ncat\r\nable\r\ncat\r\nab\r\n", {"ab", "cat", "able", "zebra"}, 1},
        {"lines that are not words", "\r\n cat\r\nCat\r\nc4t\r\nabcdefghijklmnop\r\nok\r\n", {"ok"}, 4},
        {"a line longer than any read", "cat\r\n" + longLine + "\r\ndog", {"cat", "dog"}, 1},
        {"empty", "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.bytes);
        UserWordList list;
        EXPECT_EQ(LoadUserWordList(path_.c_str(), list, nullptr), UserWordList::Loaded);
        EXPECT_EQ(Words(list), c.words);
        EXPECT_EQ(list.linesSkipped, c.skipped);
        // firstOfLength[L]: the first word of at least L letters.
        for (int length = 1; length <= MaxWordLength + 1; ++length) {
            uint32_t first = 0;
            while (first < list.words.size() && list.words[first].length < length) ++first;
            EXPECT_EQ(list.firstOfLength[length], first) << length;
        }
    }
    UserWordList list;
    Write("tea\r\n");
    ASSERT_EQ(LoadUserWordList(path_.c_str(), list, nullptr), UserWordList::Loaded);
    EXPECT_EQ(list.words[0].counts.n['t' - 'a'], 1);
    EXPECT_EQ(list.words[0].counts.n['e' - 'a'], 1);
    EXPECT_EQ(list.words[0].vowels, 2);
}

TEST_F(UserWordListTest, WhatIsNotARegularFileIsPassedOverOrRefusedWithoutWaiting) {
    struct Case {
        const char* what;
        std::function<void()> make;
        UserWordList::State state;
    } cases[] = {
        {"missing", [] {}, UserWordList::Missing},
        {"a directory", [this] { fs::create_directory(path_); }, UserWordList::Missing},
        {"a FIFO", [this] { ASSERT_EQ(0, mkfifo(path_.c_str(), 0600)); }, UserWordList::Refused},
        {"a link to /dev/zero", [this] { fs::create_symlink("/dev/zero", path_); }, UserWordList::Refused},
        {"a link to a FIFO", [this] {
             ASSERT_EQ(0, mkfifo((dir_ / "pipe").c_str(), 0600));
             fs::create_symlink(dir_ / "pipe", path_);
         }, UserWordList::Refused},
        {"a link to a word list", [this] {
             std::ofstream(dir_ / "words.txt", std::ios::binary) << "cat\r\n";
             fs::create_symlink(dir_ / "words.txt", path_);
         }, UserWordList::Loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        c.make();
        UserWordList list;
        EXPECT_EQ(LoadUserWordList(path_.c_str(), list, nullptr), c.state);
        EXPECT_EQ(list.words.empty(), c.state != UserWordList::Loaded);
    }
    // A character device of its own, where the test may make one.
    if (geteuid() == 0) {
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        ASSERT_EQ(0, mknod(path_.c_str(), S_IFCHR | 0600, makedev(1, 5)));  // as /dev/zero
        UserWordList list;
        EXPECT_EQ(LoadUserWordList(path_.c_str(), list, nullptr), UserWordList::Refused);
    }
}

// A huge file, or one line of many megabytes, is read a megabyte at a time with the program's
// messages (and a stop) seen in between; a read that fails loses the list rather than some of it.
int steps = 0;
bool CountSteps() { return ++steps < 3; }

TEST_F(UserWordListTest, AHugeLineIsReadInBoundedStepsAndCanBeStopped) {
    Write("cat\r\n" + std::string(10 << 20, 'y') + "\r\ndog\r\n");
    UserWordList list;
    steps = 0;
    EXPECT_EQ(LoadUserWordList(path_.c_str(), list, CountSteps), UserWordList::Stopped);
    EXPECT_EQ(steps, 3);  // asked once a megabyte, and the third answer stopped it
    EXPECT_TRUE(list.words.empty());

    steps = -1000;
    EXPECT_EQ(LoadUserWordList(path_.c_str(), list, CountSteps), UserWordList::Loaded);
    EXPECT_EQ(Words(list), (std::vector<std::string>{"cat", "dog"}));
    EXPECT_EQ(steps, -1000 + 10);

    DosInjectFault(DosOp::Read, 2);
    EXPECT_EQ(LoadUserWordList(path_.c_str(), list, nullptr), UserWordList::ReadFailed);
    EXPECT_TRUE(list.words.empty());
}

}  // namespace
