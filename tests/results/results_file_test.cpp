/*
 * Checks the results file from its 127 header bytes up to whole searches. The first tests call the
 * header encoder, decoder and width rule directly; the fixture tests go through shared state: the
 * request, resultsFileName, the resultsFile stream, matchCount and wordsChecked. A search creates
 * the file, appends records, finishes the header, and may resume and finish again. The tests then
 * read the bytes back from disk or through ReadResultsHeader, so that what was reported can be
 * held against what was stored. Injected faults and read-only files drive the failure paths, whose
 * messages are read from the headless boxes.
 */
#include <cstring>

#include "platform/windows.h"
#include "results/results_window.h"
#include "results_fixture.h"

using namespace results_test;

namespace {

// The numbers are chosen so that a wrong byte order or a mixed-up field shows. 0x01020304 has four
// different bytes, -2 tests the sign, and the two flags differ: 1 sets the low byte of its field,
// 0x0100 the high byte of the other.
ResultsHeader SampleHeader() {
    ResultsHeader h{};
    h.lineWidth = 0x0127;
    h.signature = ResultsSignature;
    h.matchCount = 0x01020304;
    h.wordsChecked = -2;
    std::strcpy(h.findText, "c?t");
    std::strcpy(h.fromLetters, "tacT");
    std::strcpy(h.includeLetters, "a");
    std::strcpy(h.excludeLetters, "zq");
    h.useAllFromLetters = 1;
    h.suppressPermutations = 0x0100;
    return h;
}

}  // namespace

TEST(ResultsHeaderLayout, FieldsSitAtTheirOffsetsLittleEndian) {
    unsigned char bytes[ResultsHeaderSize];
    // A filler that occurs in no expected field, so a byte the encoder leaves unwritten shows up,
    // including the zeros that must follow each short text.
    std::memset(bytes, 0xEE, sizeof bytes);
    EncodeResultsHeader(SampleHeader(), bytes);

    struct Field {
        int offset;
        std::string expected;
    };
    // The explicit lengths are needed because these strings hold zero bytes: built from the
    // literal alone, "\x14\x99\x02\x00" would end after three bytes and the last one would go
    // unchecked.
    const Field fields[] = {
        {0, std::string("\x27\x01", 2)},
        {2, std::string("\x14\x99\x02\x00", 4)},  // 170260 = 0x00029914
        {6, std::string("\x04\x03\x02\x01", 4)},
        {10, std::string("\xFE\xFF\xFF\xFF", 4)},
        {14, std::string("c?t") + std::string(33, '\0')},
        {50, std::string("tacT") + std::string(37, '\0')},
        {91, std::string("a") + std::string(15, '\0')},
        {107, std::string("zq") + std::string(14, '\0')},
        {123, std::string("\x01\x00", 2)},
        {125, std::string("\x00\x01", 2)},
    };
    // Each offset is the end of the field before it, and the sizes add up to the whole header: 2 +
    // 4 + 4 + 4 + 36 + 41 + 16 + 16 + 2 + 2 = 127. A field added to the format must be added to
    // the table too, or this sum falls short.
    int covered = 0;
    for (const Field& f : fields) {
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes) + f.offset, f.expected.size()),
                  f.expected)
            << "field at offset " << f.offset;
        covered += static_cast<int>(f.expected.size());
    }
    EXPECT_EQ(covered, ResultsHeaderSize);

    // The same bytes are decoded again, so the encoder and decoder are held to one layout, and -2
    // must come back with its sign.
    ResultsHeader back{};
    DecodeResultsHeader(bytes, &back);
    EXPECT_EQ(back.lineWidth, 0x0127);
    EXPECT_EQ(back.signature, ResultsSignature);
    EXPECT_EQ(back.matchCount, 0x01020304);
    EXPECT_EQ(back.wordsChecked, -2);
    EXPECT_STREQ(back.findText, "c?t");
    EXPECT_STREQ(back.fromLetters, "tacT");
    EXPECT_STREQ(back.includeLetters, "a");
    EXPECT_STREQ(back.excludeLetters, "zq");
    EXPECT_EQ(back.useAllFromLetters, 1);
    EXPECT_EQ(back.suppressPermutations, 0x0100);
}

TEST(ResultsHeaderLayout, DamagedTextsStayInsideTheirFields) {
    unsigned char bytes[ResultsHeaderSize];
    // Each text is cut one short of its field to leave room for the terminator: the 36-byte find
    // text gives 35 characters, the 41-byte FROM letters 40, and the two 16-byte fields 15 each.
    // The signature bytes are 'x' as well, so the header is refused.
    std::memset(bytes, 'x', sizeof bytes);  // no terminator anywhere
    ResultsHeader h{};
    DecodeResultsHeader(bytes, &h);
    EXPECT_EQ(std::strlen(h.findText), 35u);
    EXPECT_EQ(std::strlen(h.fromLetters), 40u);
    EXPECT_EQ(std::strlen(h.includeLetters), 15u);
    EXPECT_EQ(std::strlen(h.excludeLetters), 15u);
    EXPECT_FALSE(IsResultsHeader(h));
}

TEST(ResultsHeaderLayout, AcceptsOnlyTheSignatureAndAUsableWidth) {
    struct Case {
        uint32_t signature;
        int16_t width;
        bool accepted;
    };
    // The widths sit on both sides of each limit: 0 and 1 at the bottom, MaxLineWidth and one more
    // at the top. 170261 is the signature plus one, which shows that a near match is refused even
    // with a good width.
    const Case cases[] = {
        {ResultsSignature, 5, true},  {ResultsSignature, 1, true},
        {ResultsSignature, 39, true}, {ResultsSignature, MaxLineWidth, true},
        {ResultsSignature, 0, false}, {ResultsSignature, -3, false},
        {ResultsSignature, MaxLineWidth + 1, false}, {170261, 5, false},
    };
    for (const Case& c : cases) {
        ResultsHeader h{};
        h.signature = c.signature;
        h.lineWidth = c.width;
        EXPECT_EQ(IsResultsHeader(h), c.accepted) << c.signature << " / " << c.width;
    }
}

TEST(LineWidth, FollowsTheRuleAndWidensOnlyWhereAMatchCouldNotFit) {
    struct Case {
        const char* pattern;
        int fromLength;
        int multiWord;
        int width;
    };
    // The base rule comes first, then a check that the longest match fits. For "!" with 25 letters
    // the rule gives min(50, 35) + 4 = 39, but 15 words need a blank each, 25 + 15 = 40, so the
    // record widens to 40. For "* *" with 40 letters, two words of at most 15 letters need 30 + 2
    // = 32, and 39 stays.
    const Case cases[] = {
        {"c?t", 0, 0, 5},             // one word: length + 2
        {"c*t", 0, 0, 17},            // one word with '*': MaxWordLength + 2
        {"? ????", 4, 1, 10},         // fixed words: length + 4
        {"!", 20, 1, 39},             // min(40, 35) + 4
        {"!", 6, 1, 16},              // 12 + 4
        {"a* !", 10, 1, 24},          // '!' is tested before '*'
        {"* *", 6, 1, 15},            // min(6 + 1 + 4, 35) + 4
        {"* *", 40, 1, 39},           // two words hold at most 30 letters + 2 blanks
        {"!", 24, 1, 39},             // 24 letters over 15 words: 39 fits exactly
        {"!", 25, 1, 40},             // 25 letters over 15 words need 40
        {"!", 40, 1, MaxLineWidth},   // 40 letters over 15 words need 55
        {"* * *", 40, 1, 43},         // 40 letters over 3 words need 43
        {"??? ????", 40, 1, 12},      // fixed words never widen
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineWidthFor(c.pattern, c.fromLength, c.multiWord), c.width)
            << c.pattern << " from " << c.fromLength << " multi " << c.multiWord;

    // The allowance is the number added to the length in the cases above: 4 for a multi-word
    // search, 2 for a single word.
    EXPECT_EQ(WidthAllowance(1), 4);
    EXPECT_EQ(WidthAllowance(0), 2);
}

TEST_F(ResultsTest, ComputeLineWidthReadsTheRequest) {
    // The FROM length and the multi-word choice are now taken from the request instead of being
    // passed in. With 20 letters, "!" gives min(40, 35) + 4 = 39, as in the table above.
    SetRequest("!", "abcdefghijklmnopqrst", true);
    EXPECT_EQ(ComputeLineWidth("!"), 39);
    EXPECT_EQ(WidthAllowance(), 4);
    SetRequest("c?t", "", false);
    EXPECT_EQ(ComputeLineWidth("c?t"), 5);
    EXPECT_EQ(WidthAllowance(), 2);
}

TEST_F(ResultsTest, FileNameIsTheInstanceInHexOrTheTextGiven) {
    struct Case {
        HINSTANCE instance;
        const char* name;
    };
    // The hex digits are upper case without leading zeros, so 0x0F gives "F.tmp" and not "0F.tmp".
    for (const Case& c : {Case{0x2A3, "2A3.tmp"}, Case{0x0F, "F.tmp"}, Case{0xBEEF, "BEEF.tmp"}}) {
        appInstance = c.instance;
        EXPECT_STREQ(SetResultsFileName(""), c.name);
    }
    appInstance = 0x2A3;
    SetResultsFileName("");

    // A null argument hands back the shared buffer itself, which callers can use to get at the
    // current name.
    EXPECT_EQ(SetResultsFileName(nullptr), resultsFileName);
    EXPECT_STREQ(resultsFileName, "2A3.tmp");

    // One slash and 126 letters make 127 characters, the longest name taken. The 128 characters
    // tried below get a null pointer, and the name set before them stays in force.
    const std::string path127 = "/" + std::string(126, 'p');
    ASSERT_EQ(SetResultsFileName(path127.c_str()), resultsFileName);
    EXPECT_EQ(std::string(resultsFileName), path127);

    SetResultsFileName("saved.kst");
    EXPECT_STREQ(resultsFileName, "saved.kst");
    // "saved.kst" ends with its terminator at index 9. The 127-character path stood in the buffer
    // just before, so a plain string copy would leave its letters from index 10 on.
    for (int i = 10; i < ResultsFileNameSize; ++i) ASSERT_EQ(resultsFileName[i], '\0') << i;

    const std::string path128(128, 'q');
    EXPECT_EQ(SetResultsFileName(path128.c_str()), nullptr);
    EXPECT_STREQ(resultsFileName, "saved.kst");
}

TEST_F(ResultsTest, ASearchWritesPaddedRecordsAndAFinishedHeader) {
    SetRequest("c?t", "tacxo", false, true, false, "a", "z");
    ASSERT_EQ(CreateResultsFile(), 1);
    EXPECT_EQ(resultsLineWidth, 5);
    EXPECT_STREQ(resultsFileName, "2A3.tmp");
    EXPECT_NE(resultsFile, nullptr);

    // AppendResultRecord does not count: the caller raises matchCount for each match, and
    // FinishResultsFile stores that number in the header.
    ++matchCount;
    ASSERT_EQ(AppendResultRecord("cat "), 1);
    ++matchCount;
    ASSERT_EQ(AppendResultRecord("cot "), 1);
    wordsChecked = 1234;
    ASSERT_EQ(FinishResultsFile(0), 1);
    // The stream was open, so it is open again, for reading.
    ASSERT_NE(resultsFile, nullptr);
    // The header is read through the reopened stream, and the last check of this test compares it
    // with the bytes on disk. The seek makes the read start at the header wherever the stream was
    // left.
    unsigned char first[ResultsHeaderSize];
    ASSERT_EQ(DosSeek(resultsFile, 0, SEEK_SET), 0);
    ASSERT_EQ(DosRead(resultsFile, first, sizeof first), sizeof first);
    CloseResultsFile();

    const std::string bytes = ReadAll(dir_ / "2A3.tmp");
    // Records follow the header directly with no line breaks. "cat " has four characters and is
    // padded to the width of 5, so two records take 10 bytes.
    ASSERT_EQ(bytes.size(), 127u + 2 * 5);
    EXPECT_EQ(bytes.substr(127), "cat  cot  ");
    ResultsHeader h{};
    DecodeResultsHeader(reinterpret_cast<const unsigned char*>(bytes.data()), &h);
    EXPECT_EQ(h.lineWidth, 5);
    EXPECT_EQ(h.signature, ResultsSignature);
    EXPECT_EQ(h.matchCount, 2);
    EXPECT_EQ(h.wordsChecked, 1234);
    EXPECT_STREQ(h.findText, "c?t");
    EXPECT_STREQ(h.fromLetters, "tacxo");
    EXPECT_STREQ(h.includeLetters, "a");
    EXPECT_STREQ(h.excludeLetters, "z");
    EXPECT_EQ(h.useAllFromLetters, 1);
    EXPECT_EQ(h.suppressPermutations, 0);
    EXPECT_EQ(std::memcmp(first, bytes.data(), ResultsHeaderSize), 0);
}

TEST_F(ResultsTest, ProvisionalHeaderAloneWhenNothingMatched) {
    SetRequest("? ????", "acostx", true);
    // Values left over from an earlier search, which CreateResultsFile must set back to 0 for the
    // new one.
    matchCount = 7;
    wordsChecked = 9;
    ASSERT_EQ(CreateResultsFile(), 1);
    EXPECT_EQ(matchCount, 0);
    EXPECT_EQ(wordsChecked, 0);
    // The file is closed without being finished. The header written at creation already carries
    // the width (6 + 4 = 10) and the signature.
    CloseResultsFile();
    const std::string bytes = ReadAll(dir_ / "2A3.tmp");
    ASSERT_EQ(bytes.size(), 127u);
    ResultsHeader h{};
    DecodeResultsHeader(reinterpret_cast<const unsigned char*>(bytes.data()), &h);
    EXPECT_EQ(h.lineWidth, 10);
    EXPECT_EQ(h.signature, ResultsSignature);
}

TEST_F(ResultsTest, PauseAndResumeMakeOneUnbrokenSequence) {
    SetRequest("? ????", "acostx", true);
    ASSERT_EQ(CreateResultsFile(), 1);
    ++matchCount;
    ASSERT_EQ(AppendResultRecord("a cost "), 1);
    // Pause: the header is finished with the count so far, the file can be read.
    ASSERT_EQ(FinishResultsFile(0), 1);
    ResultsFileInfo info{};
    ASSERT_EQ(ReadResultsHeader(resultsFileName, &info), ResultsReadOk);
    EXPECT_EQ(info.header.matchCount, 1);
    EXPECT_EQ(info.recordCount, 1);

    // Resuming must go on after the last record and keep matchCount. Starting over would lose "a
    // cost " or leave the header's count out of step with the records.
    ASSERT_EQ(ResumeResultsFile(), 1);
    ++matchCount;
    ASSERT_EQ(AppendResultRecord("a cots "), 1);
    ++matchCount;
    ASSERT_EQ(AppendResultRecord("a scot "), 1);
    ASSERT_EQ(FinishResultsFile(0), 1);
    CloseResultsFile();

    const std::string bytes = ReadAll(dir_ / "2A3.tmp");
    // Each text is 7 characters in a record of 10, so three blanks of padding join its own
    // trailing one. An unbroken run of 30 bytes shows that the pause left neither a gap nor an
    // overwritten record.
    EXPECT_EQ(bytes.substr(127), "a cost    a cots    a scot    ");
    ASSERT_EQ(ReadResultsHeader("2A3.tmp", &info), ResultsReadOk);
    EXPECT_EQ(info.header.matchCount, 3);
    EXPECT_EQ(info.recordCount, 3);
    EXPECT_EQ(info.partialBytes, 0);
}

TEST_F(ResultsTest, FinishingAPauseWithNoMatchesCountsZero) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(CreateResultsFile(), 1);
    // The words checked are stored even when no record was taken, so a pause with no matches still
    // gives a readable file with a true word count.
    wordsChecked = 50;
    ASSERT_EQ(FinishResultsFile(0), 1);
    ResultsFileInfo info{};
    ASSERT_EQ(ReadResultsHeader("2A3.tmp", &info), ResultsReadOk);
    EXPECT_EQ(info.header.matchCount, 0);
    EXPECT_EQ(info.header.wordsChecked, 50);
    EXPECT_EQ(info.recordCount, 0);
}

// A long search reads more words than the header's signed 32-bit field holds: the header then
// records the largest count it can, never a wrapped, negative one.
TEST_F(ResultsTest, ACountBeyondTheHeaderFieldIsRecordedAsItsLargestValue) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(CreateResultsFile(), 1);
    // The first value just fits the field, the second is one too many, and the third is far beyond
    // it. All three must read back as INT32_MAX. Finishing three times in a row also shows that
    // the header can be rewritten without a resume in between.
    for (int64_t checked : {int64_t{INT32_MAX}, int64_t{INT32_MAX} + 1, int64_t{6000000000}}) {
        wordsChecked = checked;
        ASSERT_EQ(FinishResultsFile(0), 1);
        ResultsFileInfo info{};
        ASSERT_EQ(ReadResultsHeader("2A3.tmp", &info), ResultsReadOk);
        EXPECT_EQ(info.header.wordsChecked, INT32_MAX) << checked;
    }
}

TEST_F(ResultsTest, ATextLongerThanTheRecordIsNeverWritten) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(CreateResultsFile(), 1);
    // The trailing blank counts towards the width: "cats " is 5 characters and fits, "catsup " is
    // 7 and is refused whole. A record written past its width would shift each record after it,
    // since readers find them by multiples of the width.
    EXPECT_EQ(AppendResultRecord("cats "), 1);    // exactly the width
    EXPECT_EQ(AppendResultRecord("catsup "), 0);  // would break the layout
    CloseResultsFile();
    EXPECT_EQ(ReadAll(dir_ / "2A3.tmp").substr(127), "cats ");
}

TEST_F(ResultsTest, TheLongestFifteenWordMatchFitsAWidenedRecord) {
    // 30 FROM letters: the rule gives 39, but a match of 15 two-letter words is 45 bytes long.
    SetRequest("!", "aaaaaaaaaaaaaaabbbbbbbbbbbbbbb", true);
    ASSERT_EQ(CreateResultsFile(), 1);
    // 30 letters plus one blank for each of 15 words make 45.
    EXPECT_EQ(resultsLineWidth, 45);
    std::string longest;
    for (int i = 0; i < 15; ++i) longest += "ab ";
    ++matchCount;
    ASSERT_EQ(AppendResultRecord(longest.c_str()), 1);
    ++matchCount;
    ASSERT_EQ(AppendResultRecord("ab "), 1);
    ASSERT_EQ(FinishResultsFile(0), 1);
    CloseResultsFile();
    ResultsFileInfo info{};
    ASSERT_EQ(ReadResultsHeader("2A3.tmp", &info), ResultsReadOk);
    EXPECT_EQ(info.header.lineWidth, 45);
    EXPECT_EQ(info.recordCount, 2);
    // The second record starts 45 bytes after the header. It must be "ab" and blanks alone, with
    // no letters left from the full-width record before it.
    EXPECT_EQ(ReadAll(dir_ / "2A3.tmp").substr(127 + 45), "ab" + std::string(43, ' '));
}

TEST_F(ResultsTest, FinishReportsAFileItCannotRewriteOrReopen) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(CreateResultsFile(), 1);
    CloseResultsFile();
    // With the file gone there is nothing to rewrite the header in, so the finish returns 0 and
    // shows one box owned by the window passed in.
    ASSERT_EQ(DosRemove("2A3.tmp"), 0);
    const HWND owner = MakeOwnerWindow();
    ASSERT_NE(owner, 0);
    headless::Answer(IDOK);
    EXPECT_EQ(FinishResultsFile(owner), 0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].owner, owner);
    EXPECT_EQ(headless::Boxes()[0].text, "Kestrum Was Unable to Reload your Results File.");
    EXPECT_EQ(headless::Boxes()[0].caption, "Save Error");
    EXPECT_EQ(headless::Boxes()[0].flags, 0x10);

    // Rewritten, but the reopening for reading fails.
    ASSERT_EQ(CreateResultsFile(), 1);
    // The fault is set after CreateResultsFile, so that call's own opening is not counted. The
    // header rewrite takes the first open and succeeds, and the second one fails.
    DosInjectFault(DosOp::Open, 2);  // 1: "r+b" for the header, 2: "rb" to reopen
    headless::Answer(IDOK);
    EXPECT_EQ(FinishResultsFile(0), 0);
    // After a failed reopen the stream must be null, so that later code does not use one that is
    // already closed.
    EXPECT_EQ(resultsFile, nullptr);
    EXPECT_EQ(headless::Boxes().size(), 2u);
}

TEST_F(ResultsTest, RecordsLostToAFullDiskStopTheFileWithATrueCount) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(CreateResultsFile(), 1);
    // The full disk shows at the flush of the close: the record never reached the file.
    DosInjectFault(DosOp::Write, 1, true);
    ++matchCount;
    // The append still answers 1 because the record is only held in memory at this point. The
    // failure comes to light in FinishResultsFile, which takes matchCount back from 1 to 0 so that
    // the header agrees with the empty body.
    EXPECT_EQ(AppendResultRecord("cat "), 1);
    // The finish itself succeeds, as the header can be written and the file reopened. The lost
    // record is told through ResultsStopReason, and no box is shown here.
    EXPECT_EQ(FinishResultsFile(0), 1);
    EXPECT_EQ(ResultsStopReason(), ResultsStopWriteFailed);
    EXPECT_EQ(matchCount, 0);
    EXPECT_EQ(ReadAll(dir_ / "2A3.tmp").size(), 127u);
    EXPECT_TRUE(headless::Boxes().empty());

    // A resumed file starts clean again.
    DosClearFaults();
    // Resuming clears the stop reason, so records are taken again. The next one lands straight
    // after the header, where the lost record would have been.
    ASSERT_EQ(ResumeResultsFile(), 1);
    EXPECT_EQ(ResultsStopReason(), ResultsStopNone);
    ++matchCount;
    ASSERT_EQ(AppendResultRecord("cot "), 1);
    EXPECT_EQ(FinishResultsFile(0), 1);
    EXPECT_EQ(ReadAll(dir_ / "2A3.tmp").substr(127), "cot  ");
}

TEST_F(ResultsTest, DeleteRemovesTheFileOrKeepsTheListWorking) {
    WriteAll(dir_ / "kept.kst", std::string(127, '\0'));
    SetResultsFileName("kept.kst");
    // A stream is opened on the file first, as when a list is showing it. A failed delete must
    // leave such a stream open, or the list would have nothing to read from.
    resultsFile = DosOpen(resultsFileName, "rb");
    ASSERT_TRUE(DosSetReadOnly("kept.kst", true));
    const HWND window = MakeOwnerWindow();
    ASSERT_NE(window, 0);
    headless::Answer(IDOK);
    EXPECT_EQ(DeleteResultsFile(window), 0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text, "Kestrum was Unable to Delete your Results File.");
    EXPECT_EQ(headless::Boxes()[0].caption, "Delete Error");
    EXPECT_EQ(headless::Boxes()[0].owner, window);
    EXPECT_NE(resultsFile, nullptr);  // reopened for the list
    EXPECT_TRUE(std::filesystem::exists(dir_ / "kept.kst"));

    MSG msg;
    // A delete that failed must not post the Exit command, or the results window would close on a
    // file that is still there.
    EXPECT_FALSE(PeekMessage(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    ASSERT_TRUE(DosSetReadOnly("kept.kst", false));
    EXPECT_EQ(DeleteResultsFile(window), 1);
    EXPECT_EQ(resultsFile, nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "kept.kst"));
    // Still the one box from the failed attempt: a successful delete shows no message.
    EXPECT_EQ(headless::Boxes().size(), 1u);
    // The Exit command is posted to the results window.
    ASSERT_TRUE(PeekMessage(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, IDCANCEL);
    DestroyWindow(window);
}

TEST_F(ResultsTest, ReadingAHeaderBackTellsResultsFromOtherFiles) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(WriteResults({"cat ", "cot ", "cut "}, 77), 1);
    CloseResultsFile();
    const std::string good = ReadAll(dir_ / "2A3.tmp");
    // The body is now 3 * 5 + 2 = 17 bytes. The two extra bytes are reported as partialBytes and
    // do not add a fourth record, and the file is still accepted.
    WriteAll(dir_ / "partial.kst", good + "ca");

    ResultsFileInfo info{};
    ASSERT_EQ(ReadResultsHeader("partial.kst", &info), ResultsReadOk);
    EXPECT_EQ(info.recordCount, 3);
    EXPECT_EQ(info.partialBytes, 2);
    EXPECT_EQ(info.header.wordsChecked, 77);
    ASSERT_EQ(ReadResultsHeader("PARTIAL.KST", &info), ResultsReadOk);  // DOS names

    std::string wrongSignature = good;
    // Byte 2 is the lowest byte of the signature, so 0x14 becoming 0x15 turns 170260 into 170261.
    wrongSignature[2] = 0x15;
    std::string zeroWidth = good;
    // The width of 5 lies wholly in the low byte, so clearing that byte makes the width 0.
    zeroWidth[0] = 0;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each file fails for its own reason: no bytes at all, one byte less than a header, a wrong
    // signature, a zero width, and ordinary text that is long enough to be decoded as a header.
    const Case rejected[] = {
        {"empty.kst", ""},
        {"short.kst", good.substr(0, 126)},
        {"signature.kst", wrongSignature},
        {"width.kst", zeroWidth},
        {"words.txt", "cat\r\ndog\r\n" + std::string(200, 'x')},
    };
    for (const Case& c : rejected) {
        WriteAll(dir_ / c.name, c.bytes);
        EXPECT_EQ(ReadResultsHeader(c.name, &info), ResultsReadNotResults) << c.name;
    }
    // A file that is not there gets its own answer, so a caller can tell it from one that exists
    // but holds something else.
    EXPECT_EQ(ReadResultsHeader("missing.kst", &info), ResultsReadNoFile);
}
