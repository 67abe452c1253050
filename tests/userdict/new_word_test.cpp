// Add New Word: the update of the user dictionary, its refusals and messages, its safety
// under injected faults, and kestrum-cli add.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "../support/faults.h"
#include "form/filters.h"
#include "engine/dictionary_compiler.h"
#include "engine/search_state.h"
#include "platform/kernel/files.h"
#include "platform/backends/headless.h"
#include "platform/backends/headless_driver.h"
#include "platform/kernel/kernel.h"
#include "platform/user/program.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "userdict/new_word.h"
#include "engine/user_dictionary_reader.h"
#include "results/program_search_host.h"

namespace {

namespace fs = std::filesystem;

using fault_test::Lines;
using fault_test::ReadAll;
using fault_test::WriteAll;

class NewWordTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = PlatformInit(Backend::Headless);
        ASSERT_TRUE(initialised);
        headless::Clear();
        DosClearFaults();
        previous_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("kestrum-newword-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        appInstance = 0x4B1;
        ASSERT_TRUE(LoadProgramResources(appInstance));
        wordsChecked = 0;
        abortFlag = 0;
        progressWindow = 0;
    }
    void TearDown() override {
        DosClearFaults();
        fs::current_path(previous_);
        std::error_code ignored;
        for (auto& entry : fs::directory_iterator(dir_, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    // A compressed dictionary of these words in the working directory.
    void Dictionary(const char* name, std::vector<std::string> words) {
        SortDictionaryWords(words);
        ASSERT_EQ(WriteDictionaryFile(name, words), CompileOk);
    }

    // AddNewWord with answers queued for the messages it may show; answers the code and sets
    // `message` to the text of the update's message ("" for none). A reader that cannot open
    // its dictionary reports that first, as in a search.
    int16_t Add(const char* word, std::string* message = nullptr) {
        headless::Clear();
        for (int i = 0; i < 3; ++i) headless::Answer(IDOK);
        const int16_t result = AddNewWord(word, 0);
        std::string shown;
        if (!headless::Boxes().empty()) {
            const headless::BoxRecord& box = headless::Boxes().back();
            EXPECT_EQ(box.caption, "Dictionary Update Failed.");
            EXPECT_EQ(box.flags, 0x10u);
            EXPECT_EQ(headless::Beeps().back(), 0xFFFFu);
            shown = box.text;
        }
        if (message) *message = shown;
        return result;
    }

    bool Exists(const char* name) const { return fs::exists(dir_ / name); }
    std::string Usr() const { return ReadAll(dir_ / "kestrum.usr"); }
    std::string Bak() const { return ReadAll(dir_ / "kestrum.bak"); }

    fs::path dir_;
    fs::path previous_;
};

TEST_F(NewWordTest, TheWordGoesInItsPlaceAndTheOldListBecomesTheBackup) {
    struct Case {
        const char* what;
        std::string before;
        const char* word;
        std::string after;
    };
    const Case cases[] = {
        {"between lengths and letters", Lines({"at", "dog", "able"}), "cat",
         Lines({"at", "cat", "dog", "able"})},
        {"longer than every word: last", Lines({"at", "dog", "able"}), "zebras",
         Lines({"at", "dog", "able", "zebras"})},
        {"shorter than every word: first", Lines({"at", "dog"}), "i", Lines({"i", "at", "dog"})},
        {"same length, after the last of it", Lines({"at", "dog", "able"}), "eel",
         Lines({"at", "dog", "eel", "able"})},
        {"empty list", "", "cat", Lines({"cat"})},
        {"LF-only lines are written with CR LF", "at\ndog\nable", "cat",
         Lines({"at", "cat", "dog", "able"})},
        {"empty and blank-led lines are dropped", "at\r\n\r\n dig\r\ndog\r\n", "cat",
         Lines({"at", "cat", "dog"})},
        {"lines that are not words are kept, after the words",
         "at\r\nZebra\r\ndog\r\ncat \r\n" + std::string(20, 'q') + "\r\n", "cow",
         Lines({"at", "cow", "dog", "Zebra", "cat ", "qqqqqqqqqqqqqqqqqqqq"})},
        {"a lone CR ends a line: nothing after it is lost", "cat\rdog\rqqq\r", "fox",
         Lines({"cat", "dog", "fox", "qqq"})},
        {"a CR inside a CR LF list", "at\r\ncat\rdog\r\nZ\rowl", "emu",
         Lines({"at", "cat", "dog", "emu", "owl", "Z"})},
        {"a list out of order is put back in order, once each", Lines({"dog", "at", "able", "cat", "at"}), "cow",
         Lines({"at", "cat", "cow", "dog", "able"})},
        {"bytes the list does not understand are kept as they are",
         "caf\xc3\xa9\r\nat\r\nnul" + std::string(1, '\0') + "l\r\n\x1b[2J\r\n", "ox",
         "at\r\nox\r\ncaf\xc3\xa9\r\nnul" + std::string(1, '\0') + "l\r\n\x1b[2J\r\n"},
    };
    for (const Case& c : cases) {
        WriteAll(dir_ / "kestrum.usr", c.before);
        WriteAll(dir_ / "kestrum.bak", "an older list\r\n");
        std::string message;
        EXPECT_EQ(Add(c.word, &message), ADDWORD_OK) << c.what;
        EXPECT_EQ(message, "") << c.what;
        EXPECT_EQ(Usr(), c.after) << c.what;
        EXPECT_EQ(Bak(), c.before) << c.what;
        EXPECT_FALSE(Exists("Kest{}.tmp")) << c.what;
    }
}

// A word that a search's scan of the list would not reach (after a lone CR, or in a list out
// of order, where the scan stops early) is known all the same.
TEST_F(NewWordTest, AWordAnywhereInTheListIsKnown) {
    const std::string lists[] = {"cat\rdog\rqqq\r", Lines({"dog", "qqq", "cat"}), "dog\r\nqqq\nca\rcat"};
    for (const std::string& list : lists) {
        WriteAll(dir_ / "kestrum.usr", list);
        for (const char* word : {"cat", "dog", "qqq"}) {
            EXPECT_EQ(Add(word), ADDWORD_EXISTS) << word;
            EXPECT_EQ(Usr(), list) << word;
            EXPECT_FALSE(Exists("kestrum.bak")) << word;
        }
    }
}

// kestrum.usr as a link: the list it points to is replaced in its own directory, the link
// stays, and so does a link kestrum.bak; neither directory keeps a temporary file.
TEST_F(NewWordTest, ALinkedListIsUpdatedThroughItsLink) {
    fs::create_directories(dir_ / "lists");
    WriteAll(dir_ / "lists" / "mine.usr", Lines({"at", "owl"}));
    WriteAll(dir_ / "lists" / "mine.bak", "older\r\n");
    fs::create_symlink("lists/mine.usr", dir_ / "kestrum.usr");
    fs::create_symlink("lists/mine.bak", dir_ / "kestrum.bak");
    EXPECT_EQ(Add("cat"), ADDWORD_OK);
    EXPECT_TRUE(fs::is_symlink(dir_ / "kestrum.usr"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "kestrum.bak"));
    EXPECT_EQ(ReadAll(dir_ / "lists" / "mine.usr"), Lines({"at", "cat", "owl"}));
    EXPECT_EQ(ReadAll(dir_ / "lists" / "mine.bak"), Lines({"at", "owl"}));
    std::vector<std::string> names;
    for (const fs::path& d : {dir_, dir_ / "lists"})
        for (const auto& entry : fs::directory_iterator(d)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kestrum.bak", "kestrum.usr", "lists", "mine.bak", "mine.usr"}));
}

// A list that is not a regular file is refused at once (message 3): a FIFO would hold the open
// up until a writer came, a device would be read for ever.
TEST_F(NewWordTest, AListThatIsNotAFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo((dir_ / "kestrum.usr").c_str(), 0666), 0);
    std::string message;
    EXPECT_EQ(Add("cat", &message), ADDWORD_FILE_ERROR);
    EXPECT_EQ(message, "Problem opening File: Kestrum.usr.");
    EXPECT_EQ(fs::status(dir_ / "kestrum.usr").type(), fs::file_type::fifo);
    fs::remove(dir_ / "kestrum.usr");
    fs::create_symlink("/dev/zero", dir_ / "kestrum.usr");
    EXPECT_EQ(Add("cat", &message), ADDWORD_FILE_ERROR);
    EXPECT_EQ(message, "Problem opening File: Kestrum.usr.");
    EXPECT_TRUE(fs::is_symlink(dir_ / "kestrum.usr"));
    EXPECT_FALSE(Exists("kestrum.bak"));
    EXPECT_FALSE(Exists("Kest{}.tmp"));
}

// A line of several megabytes is kept byte for byte without being held whole, and the update
// still hands control to the message loop inside it, where a stop is seen.
TEST_F(NewWordTest, AVeryLongLineIsKeptAndDoesNotHoldUpAStop) {
    std::string line(3 << 20, 'x');
    for (size_t i = 0; i < line.size(); i += 4099) line[i] = static_cast<char>('a' + i % 26);
    const std::string list = "at\r\n" + line + "\r\nowl\r\n";
    WriteAll(dir_ / "kestrum.usr", list);
    EXPECT_EQ(Add("cat"), ADDWORD_OK);
    EXPECT_EQ(Usr(), "at\r\ncat\r\nowl\r\n" + line + "\r\n");

    static int yields = 0;
    yields = 0;
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_COMMAND && w == PROGRESS_COMMAND && ++yields == 1) abortFlag = 1;
            return DefWindowProc(h, m, w, l);
        };
        wc.hInstance = appInstance;
        wc.lpszClassName = "LongLineStopper";
        registered = RegisterClass(&wc) != 0;
    }
    WriteAll(dir_ / "kestrum.usr", list);
    fs::remove(dir_ / "kestrum.bak");
    progressWindow = CreateWindow("LongLineStopper", "", 0, 0, 0, 1, 1, 0, 0, appInstance, nullptr);
    std::string message;
    EXPECT_EQ(Add("cat", &message), ADDWORD_ABORTED);
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(message, "");
    EXPECT_EQ(Usr(), list);
    EXPECT_FALSE(Exists("kestrum.bak"));
    EXPECT_FALSE(Exists("Kest{}.tmp"));
    DestroyWindow(progressWindow);
    progressWindow = 0;
}

TEST_F(NewWordTest, TheFirstWordEverMakesTheListAndAnEmptyBackup) {
    ASSERT_FALSE(Exists("kestrum.usr"));
    EXPECT_EQ(Add("cat"), ADDWORD_OK);
    EXPECT_EQ(Usr(), "cat\r\n");
    EXPECT_TRUE(Exists("kestrum.bak"));
    EXPECT_EQ(Bak(), "");
    EXPECT_FALSE(Exists("Kest{}.tmp"));

    // The list is found whatever the case of its name, and keeps that name.
    fs::rename(dir_ / "kestrum.usr", dir_ / "KESTRUM.USR");
    EXPECT_EQ(Add("dog"), ADDWORD_OK);
    EXPECT_EQ(ReadAll(dir_ / "KESTRUM.USR"), Lines({"cat", "dog"}));
    EXPECT_FALSE(Exists("kestrum.usr"));
    EXPECT_EQ(Bak(), "cat\r\n");
}

TEST_F(NewWordTest, AWordADictionaryHoldsIsRefusedAndNoFileChanges) {
    Dictionary("main.vcb", {"cat", "dog", "zebra"});
    Dictionary("more.vcb", {"ant"});
    const std::string list = Lines({"at", "owl"});
    WriteAll(dir_ / "kestrum.usr", list);
    WriteAll(dir_ / "kestrum.bak", "old\r\n");
    for (const char* word : {"cat", "zebra", "ant", "owl", "at"}) {
        std::string message;
        EXPECT_EQ(Add(word, &message), ADDWORD_EXISTS) << word;
        EXPECT_EQ(message, "The word to be added already exists.") << word;
        EXPECT_EQ(Usr(), list) << word;
        EXPECT_EQ(Bak(), "old\r\n") << word;
        EXPECT_FALSE(Exists("Kest{}.tmp")) << word;
    }
    // A new word is added once; the second time it is known.
    EXPECT_EQ(Add("emu"), ADDWORD_OK);
    std::string message;
    EXPECT_EQ(Add("emu", &message), ADDWORD_EXISTS);
    EXPECT_EQ(message, "The word to be added already exists.");
    EXPECT_EQ(Usr(), Lines({"at", "emu", "owl"}));
}

TEST_F(NewWordTest, AWordThatIsNotLettersAToZIsRefusedBeforeAnyFileIsTouched) {
    const char* const words[] = {"",     "Cat",  "c?t", "*",   "ca t", " cat", "cat!",
                                 "c4t",  "caf\xe9", "abcdefghijklmnop"};
    for (const char* word : words) {
        std::string message;
        EXPECT_EQ(Add(word, &message), ADDWORD_BAD_WORD) << word;
        EXPECT_EQ(message,
                  "The word to be added must be 1 to 15 letters from a to z, with no blanks, "
                  "digits or other characters.")
            << word;
        EXPECT_TRUE(fs::is_empty(dir_)) << word;  // not even an empty list was made
    }
    EXPECT_EQ(Add("abcdefghijklmno"), ADDWORD_OK);  // fifteen letters is a word
}

TEST_F(NewWordTest, FilesThatCannotBeUsedAreReportedAndTheListStaysAsItWas) {
    const std::string list = Lines({"at", "dog"});
    struct Case {
        const char* what;
        void (*prepare)(const fs::path& dir);
        int16_t result;
        const char* message;
        bool listUnchanged;
    };
    const Case cases[] = {
        {"read-only list",
         [](const fs::path& d) { DosSetReadOnly((d / "kestrum.usr").c_str(), true); },
         ADDWORD_READ_ONLY,
         "User Dictionary is Write Protected. It must be set to Read/Write before the Update can "
         "be completed.",
         true},
        {"temporary file cannot be created",
         [](const fs::path& d) { fs::create_directory(d / "Kest{}.tmp"); }, ADDWORD_TEMP_ERROR,
         "Problem opening Temporary File.", true},
        {"read-only backup",
         [](const fs::path& d) {
             WriteAll(d / "kestrum.bak", "old\r\n");
             DosSetReadOnly((d / "kestrum.bak").c_str(), true);
         },
         ADDWORD_BACKUP_ERROR,
         "Kestrum was unable to keep the previous User Dictionary as Kestrum.bak. Kestrum.usr is "
         "unchanged and the word was not added.",
         true},
        {"a directory named like a dictionary is none",
         [](const fs::path& d) { fs::create_directory(d / "broken.vcb"); }, ADDWORD_OK, "",
         false},
        {"the list is a directory",
         [](const fs::path& d) {
             fs::remove(d / "kestrum.usr");
             fs::create_directory(d / "kestrum.usr");
         },
         ADDWORD_FILE_ERROR, "Problem opening File: Kestrum.usr.", false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        WriteAll(dir_ / "kestrum.usr", list);
        c.prepare(dir_);
        std::string message;
        EXPECT_EQ(Add("cat", &message), c.result) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        if (c.listUnchanged) {
            EXPECT_EQ(Usr(), list) << c.what;
        }
        EXPECT_FALSE(fs::is_regular_file(dir_ / "Kest{}.tmp")) << c.what;
    }
}

TEST_F(NewWordTest, ADictionaryThatWillNotOpenStopsTheUpdateWithMessageThree) {
    Dictionary("main.vcb", {"cat"});
    WriteAll(dir_ / "kestrum.usr", Lines({"at"}));
    headless::Clear();
    // The third open: after the look at the list and its reader, the dictionary's.
    DosInjectFault(DosOp::Open, 3);
    headless::Answer(IDOK);
    headless::Answer(IDOK);
    EXPECT_EQ(AddNewWord("dog", 0), ADDWORD_FILE_ERROR);
    ASSERT_EQ(headless::Boxes().size(), 2u);
    EXPECT_EQ(headless::Boxes()[0].text,
              "Kestrum was Unable to Open its Dictionary. This search will be Abandoned.");
    EXPECT_EQ(headless::Boxes()[1].text, "Problem opening File: Kestrum.usr.");
    EXPECT_EQ(Usr(), Lines({"at"}));
}

TEST_F(NewWordTest, AStoppedScanChangesNothing) {
    // Enough words that the scans yield; a yield that finds abortFlag set stops the scan.
    std::string list;
    std::vector<std::string> words;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b) words.push_back(std::string("q") + a + b);
    for (const std::string& w : words) list += w + "\r\n";
    WriteAll(dir_ / "kestrum.usr", list);
    // The yield's progress message goes to the program's own queue (no progress window);
    // a window receiving it sets the stop flag, as closing the program does.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_COMMAND && w == PROGRESS_COMMAND) abortFlag = 1;
            return DefWindowProc(h, m, w, l);
        };
        wc.hInstance = appInstance;
        wc.lpszClassName = "NewWordStopper";
        registered = RegisterClass(&wc) != 0;
    }
    progressWindow = CreateWindow("NewWordStopper", "", 0, 0, 0, 1, 1, 0, 0, appInstance, nullptr);
    std::string message;
    EXPECT_EQ(Add("zzzz", &message), ADDWORD_ABORTED);
    EXPECT_EQ(message, "");
    EXPECT_EQ(Usr(), list);
    EXPECT_FALSE(Exists("kestrum.bak"));
    EXPECT_FALSE(Exists("Kest{}.tmp"));
    DestroyWindow(progressWindow);
    progressWindow = 0;
}

// One fault at each step of the update (every open, read, write, close and rename it makes, in
// turn): whatever fails, kestrum.usr holds either the old list or the new one, never anything
// else; a success has the backup; a failure is reported; no temporary file is left.
TEST_F(NewWordTest, AFaultAtAnyStepLosesNoWord) {
    Dictionary("main.vcb", {"cat", "dog"});
    const std::string before = "at\r\nowl\r\nKept\r\nable\r\n";
    const std::string after = "at\r\nemu\r\nowl\r\nable\r\nKept\r\n";
    int failures = 0;
    for (const fault_test::FaultKind& kind : fault_test::AllFaultKinds) {
        for (int nth = 1; nth <= 60; ++nth) {
            std::error_code ignored;
            for (const char* name : {"kestrum.usr", "kestrum.bak", "Kest{}.tmp"})
                fs::remove(dir_ / name, ignored);
            WriteAll(dir_ / "kestrum.usr", before);
            WriteAll(dir_ / "kestrum.bak", "older\r\n");
            headless::Clear();
            for (int i = 0; i < 3; ++i) headless::Answer(IDOK);
            DosInjectFault(kind.op, nth, kind.diskFull);
            const int16_t result = AddNewWord("emu", 0);
            DosClearFaults();
            const std::string where = std::string(kind.name) + " #" + std::to_string(nth);
            const std::string usr = Usr();
            if (result == ADDWORD_OK) {
                EXPECT_EQ(usr, after) << where;
                EXPECT_EQ(Bak(), before) << where;
                EXPECT_TRUE(headless::Boxes().empty()) << where;
            } else if (result == ADDWORD_NOT_SYNCED) {
                ++failures;  // in place, but not known to be on the disk
                EXPECT_TRUE(fault_test::MayLeaveTheNewFile(kind)) << where;
                EXPECT_EQ(usr, after) << where;
                EXPECT_EQ(Bak(), before) << where;
            } else {
                ++failures;
                EXPECT_EQ(usr, before) << where << " result " << result;
                EXPECT_TRUE(Bak() == "older\r\n" || Bak() == before) << where;
                ASSERT_FALSE(headless::Boxes().empty()) << where << " result " << result;
                EXPECT_EQ(headless::Boxes().back().caption, "Dictionary Update Failed.") << where;
            }
            EXPECT_FALSE(Exists("Kest{}.tmp")) << where;
        }
    }
    EXPECT_GT(failures, 10);  // the faults did reach the update
}

TEST_F(NewWordTest, AReaderThatReadsTheWholeListCanStillFindTheNewWord) {
    WriteAll(dir_ / "kestrum.usr", Lines({"at", "owl"}));
    ASSERT_EQ(Add("cat"), ADDWORD_OK);
    UserDictionaryReader reader("kestrum.usr", UserDictionaryBufferSize);
    const LetterPool none{};
    char out[MaxWordLength + 1];
    ASSERT_EQ(reader.nextCandidate(out, "c??", &none, 0, 0), CandidateFound);
    EXPECT_STREQ(out, "cat");
}

// The dialog as a person uses it: words typed and added one after another, a known word and
// a pasted one refused with the text kept, a character the field's filter refuses, Help, and
// Escape.
TEST_F(NewWordTest, TheDialogAddsWordAfterWordAndKeepsARefusedWord) {
    Dictionary("main.vcb", {"dog"});
    WriteAll(dir_ / "kestrum.usr", Lines({"at"}));
    WriteAll(dir_ / "kestrum.hlp",
             "#kestrum-help 1\n#contents 1\n#topic 1 All topics\nx\n"
             "#topic 1026 Adding words\nHow to add a word.\n");
    headless::Clear();
    driver::ClearProblems();
    static HWND dialog = 0;
    static HWND edit = 0;
    static std::string usr;
    static size_t boxes = 0;
    auto text = [] { return driver::TextOf(edit); };

    driver::Check([] {
        dialog = FindWindow(nullptr, "Add New Word");
        edit = GetDlgItem(dialog, IDC_NEW_WORD_EDIT);
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(GetWindowLong(edit, GWL_WNDPROC), MakeProcInstance(LOWERALPHA, appInstance));
    });
    driver::Type("Cat");  // the field takes capitals as lower case
    driver::Press(VK_RETURN);
    driver::Check([&] {
        usr = ReadAll(dir_ / "kestrum.usr");
        EXPECT_EQ(usr, Lines({"at", "cat"}));
        EXPECT_EQ(text(), "");
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_TRUE(headless::Boxes().empty());
    });
    driver::Type("emu");
    driver::Press(VK_RETURN);
    driver::Type("dog");
    driver::AnswerBox(IDOK);
    driver::Press(VK_RETURN);
    driver::Check([&] {
        EXPECT_EQ(ReadAll(dir_ / "kestrum.usr"), Lines({"at", "cat", "emu"}));
        ASSERT_EQ(headless::Boxes().size(), 1u);
        EXPECT_EQ(headless::Boxes()[0].text, "The word to be added already exists.");
        EXPECT_EQ(headless::Boxes()[0].caption, "Dictionary Update Failed.");
        EXPECT_EQ(headless::Boxes()[0].owner, dialog);
        EXPECT_EQ(text(), "dog");
        EXPECT_EQ(GetFocus(), edit);
        boxes = headless::Boxes().size();
    });
    driver::Press(VK_END);
    driver::Type("1-");  // refused by the filter, with a beep each
    driver::Check([&] {
        EXPECT_EQ(text(), "dog");
        EXPECT_EQ(headless::Boxes().size(), boxes);
        // A text that arrives other than by typing is not filtered: it is refused whole.
        SetWindowText(edit, "c?t");
    });
    driver::AnswerBox(IDOK);
    driver::Press(VK_RETURN);
    driver::Check([&] {
        ASSERT_EQ(headless::Boxes().size(), boxes + 1);
        EXPECT_EQ(headless::Boxes().back().text.substr(0, 45),
                  "The word to be added must be 1 to 15 letters ");
        EXPECT_EQ(text(), "c?t");
        EXPECT_EQ(ReadAll(dir_ / "kestrum.usr"), Lines({"at", "cat", "emu"}));
        SetWindowText(edit, "");
    });
    driver::Press(VK_RETURN);  // an empty field: nothing happens
    driver::Click(driver::Control("Add New Word", IDC_NEW_WORD_HELP));
    driver::Check([&] {
        HWND help = FindWindow("KestrumHelpWindow", nullptr);
        EXPECT_NE(help, 0);
        EXPECT_TRUE(driver::ScreenShows("How to add a word.")) << driver::Screen();
        EXPECT_EQ(headless::Boxes().size(), boxes + 1);
        WinHelp(dialog, "kestrum.hlp", HELP_QUIT, 0);
        SetActiveWindow(dialog);
    });
    driver::Type("abcdefghijklmnop");  // the field holds fifteen letters
    driver::Check([&] {
        EXPECT_EQ(text(), "abcdefghijklmno");
        SetWindowText(edit, "");
    });
    driver::Press(VK_ESCAPE);
    EXPECT_EQ(DialogBox(appInstance, "NEW_WORD", 0, NEWWORDPROC), 0);
    EXPECT_TRUE(driver::Problems().empty());
    EXPECT_EQ(headless::StepsLeft(), 0u);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_GE(headless::BeepCount(), 2);
}

// The update's scans hand control to the message loop; a press of Add Word that arrives then
// must not start a second update over the same files (its word would be lost when the first
// update puts its list in place).
TEST_F(NewWordTest, APressOfAddWordDuringAnUpdateIsRefused) {
    std::string list;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b) list += std::string("q") + a + b + "\r\n";
    WriteAll(dir_ / "kestrum.usr", list);
    static HWND dialog = 0;
    static bool pressed = false;
    pressed = false;
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // At the first yield: the user types another word and presses Add Word.
            if (m == WM_COMMAND && w == PROGRESS_COMMAND && !pressed && dialog != 0) {
                pressed = true;
                SetDlgItemText(dialog, IDC_NEW_WORD_EDIT, "other");
                SendMessage(dialog, WM_COMMAND, IDC_ADD_WORD, 0);
            }
            return DefWindowProc(h, m, w, l);
        };
        wc.hInstance = appInstance;
        wc.lpszClassName = "NewWordPresser";
        registered = RegisterClass(&wc) != 0;
    }
    progressWindow = CreateWindow("NewWordPresser", "", 0, 0, 0, 1, 1, 0, 0, appInstance, nullptr);
    headless::Clear();
    driver::ClearProblems();
    driver::Check([] { dialog = FindWindow(nullptr, "Add New Word"); });
    driver::Type("zzzz");
    driver::Press(VK_RETURN);
    // Steps are taken in the update's yields too: the next ones wait for its end.
    driver::WaitUntil([this] { return Exists("kestrum.bak"); }, "update done");
    driver::Check([] {
        EXPECT_TRUE(pressed);
        EXPECT_EQ(driver::TextOf(GetDlgItem(dialog, IDC_NEW_WORD_EDIT)), "");
    });
    driver::Press(VK_ESCAPE);
    EXPECT_EQ(DialogBox(appInstance, "NEW_WORD", 0, NEWWORDPROC), 0);
    EXPECT_EQ(Usr(), list + "zzzz\r\n");
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_EQ(headless::Beeps(), (std::vector<UINT>{0}));  // the refused press
    DestroyWindow(progressWindow);
    progressWindow = 0;
    dialog = 0;
}

#ifdef KESTRUM_CLI
// kestrum-cli add, as a shell runs it, with a registry of instances of its own so that other
// programs running meanwhile do not count.
class CliAddTest : public NewWordTest {
protected:
    int Run(const std::string& arguments) {
        const std::string command = "XDG_RUNTIME_DIR='" + (dir_ / "run").string() + "' timeout 60 '" +
                                    KESTRUM_CLI + "' add " + arguments + " >'" +
                                    (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() +
                                    "'";
        fs::create_directories(dir_ / "run");
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string Err() const { return ReadAll(dir_ / "err"); }
};

TEST_F(CliAddTest, AddsWordsAsTheDialogDoes) {
    Dictionary("main.vcb", {"cat"});
    WriteAll(dir_ / "kestrum.usr", Lines({"at", "able"}));
    const std::string in = "-C '" + dir_.string() + "' ";
    EXPECT_EQ(Run(in + "Dog emu"), 0);
    EXPECT_EQ(ReadAll(dir_ / "out"), "added: dog\nadded: emu\n");
    EXPECT_EQ(Usr(), Lines({"at", "dog", "emu", "able"}));
    EXPECT_EQ(Bak(), Lines({"at", "dog", "able"}));

    EXPECT_EQ(Run(in + "cat 'c t' owl"), 1);
    EXPECT_NE(Err().find("Dictionary Update Failed.: The word to be added already exists."),
              std::string::npos);
    EXPECT_NE(Err().find("must be 1 to 15 letters"), std::string::npos);
    EXPECT_EQ(Usr(), Lines({"at", "dog", "emu", "owl", "able"}));

    EXPECT_EQ(Run(in), 2);
    EXPECT_EQ(Run(in + "-z cat"), 2);
    EXPECT_EQ(Run("-C '" + (dir_ / "missing").string() + "' cat"), 1);
}

// The loss as a shell saw it: with old Mac line ends, each add kept only the first word, and the
// next one made that the backup too.
TEST_F(CliAddTest, KeepsEveryWordOfALoneCRListAndItsBackup) {
    WriteAll(dir_ / "kestrum.usr", "cat\rdog\rqqq\r");
    const std::string in = "-C '" + dir_.string() + "' ";
    EXPECT_EQ(Run(in + "fox"), 0) << Err();
    EXPECT_EQ(Run(in + "ant"), 0) << Err();
    EXPECT_EQ(Usr(), Lines({"ant", "cat", "dog", "fox", "qqq"}));
    EXPECT_EQ(Bak(), Lines({"cat", "dog", "fox", "qqq"}));
}

// A list linked to an endless device is refused, not read for ever (the run is bounded here
// by `timeout`, which a spinning add would run into).
TEST_F(CliAddTest, RefusesAListThatIsADevice) {
    fs::create_symlink("/dev/zero", dir_ / "kestrum.usr");
    EXPECT_EQ(Run("-C '" + dir_.string() + "' cat"), 1);
    EXPECT_NE(Err().find("Problem opening File: Kestrum.usr."), std::string::npos) << Err();
    EXPECT_TRUE(fs::is_symlink(dir_ / "kestrum.usr"));
}

TEST_F(CliAddTest, IsRefusedWhileAnotherInstanceRuns) {
    WriteAll(dir_ / "kestrum.usr", Lines({"at"}));
    fs::create_directories(dir_ / "run" / "kestrum");
    SetInstanceRegistryDirectory((dir_ / "run" / "kestrum").string());
    ASSERT_NE(AcquireInstance(), 0);
    const int status = Run("-C '" + dir_.string() + "' cat");
    ReleaseInstance();
    SetInstanceRegistryDirectory("");
    EXPECT_EQ(status, 1);
    EXPECT_NE(Err().find("Add New Word Unavailable: You can not add New Words"), std::string::npos);
    EXPECT_EQ(Usr(), Lines({"at"}));
}
#endif

}  // namespace
