// Records are gathered and written a block at a time. These searches write enough records for
// several blocks, of every length the width allows, so that a record lost, cut or left with
// another record's letters at a block's edge, at a pause, at a stop or at a failed block write
// shows in the file.
#include <algorithm>
#include <string>
#include <vector>

#include "../support/faults.h"
#include "results_fixture.h"

using namespace results_test;

namespace {

// "!" over 15 FROM letters: records 34 bytes wide, a little under 2,000 to a block.
constexpr int Width = 34;
constexpr int Records = 9000;

// Record i: every length from 1 to the width in turn, letters that change with i, so that
// neighbours differ and a long record is followed by shorter ones.
std::string Text(int i) {
    std::string text;
    const int length = 1 + (i * 7) % Width;
    for (int k = 0; k < length; ++k) text.push_back(static_cast<char>('a' + (i + k) % 26));
    return text;
}

std::string Body(int from, int to) {
    std::string body;
    for (int i = from; i < to; ++i) {
        std::string text = Text(i);
        text.resize(Width, ' ');
        body += text;
    }
    return body;
}

class RecordBlocksTest : public ResultsTest {
protected:
    // Appends records [from, to); false at the first one refused.
    static bool Append(int from, int to) {
        for (int i = from; i < to; ++i) {
            ++matchCount;
            if (AppendResultRecord(Text(i).c_str()) != 1) return false;
        }
        return true;
    }
};

}  // namespace

TEST_F(RecordBlocksTest, EveryRecordIsInTheFileAtEachPauseAndAtTheEnd) {
    SetRequest("!", "anagramsolution", true);
    ASSERT_EQ(CreateResultsFile(), 1);
    ASSERT_EQ(resultsLineWidth, Width);
    // Pauses inside a block, right after one record, and with nothing new since the last.
    int written = 0;
    for (int pause : {2500, 2501, 2501, 6100, Records}) {
        ASSERT_TRUE(Append(written, pause));
        written = pause;
        wordsChecked = pause * 3;
        ASSERT_EQ(FinishResultsFile(0), 1) << pause;
        const std::string bytes = ReadAll(dir_ / "2A3.tmp");
        ASSERT_EQ(bytes.size(), static_cast<size_t>(ResultsHeaderSize) + size_t{Width} * pause);
        EXPECT_TRUE(bytes.substr(ResultsHeaderSize) == Body(0, pause)) << "pause at " << pause;
        ResultsHeader header{};
        DecodeResultsHeader(reinterpret_cast<const unsigned char*>(bytes.data()), &header);
        EXPECT_EQ(header.matchCount, pause);
        EXPECT_EQ(header.wordsChecked, pause * 3);
        if (pause != Records) {
            ASSERT_EQ(ResumeResultsFile(), 1);
        }
    }
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(RecordBlocksTest, AStopKeepsTheRecordsWrittenBeforeIt) {
    // The stop closes the stream without finishing the header (the driver has returned).
    SetRequest("!", "anagramsolution", true);
    ASSERT_EQ(CreateResultsFile(), 1);
    ASSERT_TRUE(Append(0, 4321));
    EXPECT_EQ(CloseResultsFile(), 0);
    EXPECT_TRUE(ReadAll(dir_ / "2A3.tmp").substr(ResultsHeaderSize) == Body(0, 4321));
}

// The first block write that fails ends the taking of records, whichever block it is: the
// records of the blocks before it stay in the file, in order, the finish counts exactly those,
// and the message says how many were kept. A stream that stops at the failure and one closed
// later end alike.
TEST_F(RecordBlocksTest, AFailedBlockWriteKeepsTheBlocksBeforeItUnderATrueHeader) {
    constexpr int PerBlock = 64 * 1024 / Width;
    const fault_test::FaultKind kinds[] = {{DosOp::Write, false, "write"},
                                           {DosOp::Write, true, "disk full"}};
    for (const fault_test::FaultKind& kind : kinds) {
        // Blocks 1 to 4 fill up while records are appended; block 5 is written by the close.
        for (int block : {1, 2, 5}) {
            SCOPED_TRACE(std::string(kind.name) + " at block " + std::to_string(block));
            for (bool closedFirst : {false, true}) {
                CloseResultsFile();
                DosClearFaults();
                headless::Clear();
                headless::Answer(IDOK);
                SetRequest("!", "anagramsolution", true);
                ASSERT_EQ(CreateResultsFile(), 1);
                DosInjectFault(kind.op, block, kind.diskFull);
                const bool allTaken = Append(0, Records);
                EXPECT_EQ(allTaken, block == 5);
                wordsChecked = 123456;
                if (closedFirst) {
                    EXPECT_NE(CloseResultsFile(), 0);
                }
                EXPECT_EQ(FinishResultsFile(0), 1);
                EXPECT_EQ(DosPendingFaults(), 0) << "the fault was never reached";
                EXPECT_EQ(ResultsStopReason(), ResultsStopWriteFailed);
                const int kept = (block - 1) * PerBlock;
                EXPECT_EQ(matchCount, kept);
                const std::string bytes = ReadAll(dir_ / "2A3.tmp");
                ASSERT_EQ(bytes.size(), static_cast<size_t>(ResultsHeaderSize) + size_t{Width} * kept);
                EXPECT_TRUE(bytes.substr(ResultsHeaderSize) == Body(0, kept));
                ResultsHeader header{};
                DecodeResultsHeader(reinterpret_cast<const unsigned char*>(bytes.data()), &header);
                EXPECT_EQ(header.matchCount, kept);
                EXPECT_EQ(header.wordsChecked, 123456);
                EXPECT_EQ(AppendResultRecord("more"), 0);  // nothing more is taken
                EXPECT_TRUE(headless::Boxes().empty());
                ResultsStopMessage(0);
                ASSERT_EQ(headless::Boxes().size(), 1u);
                EXPECT_EQ(headless::Boxes()[0].text,
                          "Kestrum could not write its results to the disk, which may be full. The search has been "
                          "stopped. The " + std::to_string(kept) +
                              " matches written before that are kept and can be viewed and saved.");
                EXPECT_EQ(headless::Boxes()[0].caption, "Search Stopped");
            }
        }
    }
}

// A file made read-only while the search writes it: the stream it was opened with still
// writes, and finishes the header before it closes, so nothing is lost.
TEST_F(RecordBlocksTest, AFileMadeReadOnlyDuringTheSearchIsFinishedByItsOwnStream) {
    SetRequest("!", "anagramsolution", true);
    ASSERT_EQ(CreateResultsFile(), 1);
    ASSERT_TRUE(Append(0, 3000));
    ASSERT_TRUE(DosSetReadOnly("2A3.tmp", true));
    ASSERT_TRUE(Append(3000, Records));
    wordsChecked = 777;
    CloseResultsFile();
    EXPECT_EQ(FinishResultsFile(0), 1);
    EXPECT_TRUE(headless::Boxes().empty());
    ResultsFileInfo info{};
    ASSERT_EQ(ReadResultsHeader("2A3.tmp", &info), ResultsReadOk);
    EXPECT_EQ(info.header.matchCount, Records);
    EXPECT_EQ(info.header.wordsChecked, 777);
    EXPECT_EQ(info.recordCount, Records);
    EXPECT_TRUE(ReadAll(dir_ / "2A3.tmp").substr(ResultsHeaderSize) == Body(0, Records));
    ASSERT_TRUE(DosSetReadOnly("2A3.tmp", false));
}

namespace {

std::string handed;
void TakeLines(const char* lines, size_t bytes) {
    EXPECT_TRUE(bytes > 0 && lines[bytes - 1] == '\n');
    handed.append(lines, bytes);
}

// The records of a file's body as lines, as a listing shows them.
std::string Lines(const std::string& body) {
    std::string lines;
    for (size_t at = 0; at + Width <= body.size(); at += Width) {
        std::string record = body.substr(at, Width);
        record.erase(record.find_last_not_of(' ') + 1);
        lines += record + "\n";
    }
    return lines;
}

// What a run of appends gave: each answer until the first stop, and the counters after it.
struct Taken {
    std::vector<int> answers;
    int stop = ResultsStopNone;
    int32_t matches = 0;
    bool operator==(const Taken&) const = default;
};

// Appends the records of [0, Records) as a search does, with one text too long for the width
// and one that ends with blanks among them, and stops where a search would.
Taken AppendAsASearch() {
    Taken taken;
    for (int i = 0; i < Records; ++i) {
        const std::string text = i == 4321 ? std::string(Width + 1, 'z') : i == 77 ? "ab  " : Text(i);
        const int answer = AppendResultRecord(text.c_str(), text.size());
        taken.answers.push_back(answer);
        if (answer == 1) ++matchCount;
        if (ResultsStopReason() != ResultsStopNone) break;
    }
    taken.stop = ResultsStopReason();
    taken.matches = matchCount;
    return taken;
}

}  // namespace

// A search whose records go to no file (counted only, or handed on for listing) takes exactly
// the records the file would take, stops at the same record, and hands on the file's records
// as lines.
TEST_F(RecordBlocksTest, RecordsThatGoToNoFileAreTakenAsTheFileTakesThem) {
    for (int64_t limit : {int64_t{0}, int64_t{5000}}) {
        SCOPED_TRACE(limit);
        SetRequest("!", "anagramsolution", true);
        SetResultsCountLimit(limit);
        ASSERT_EQ(CreateResultsFile(), 1);
        const Taken inFile = AppendAsASearch();
        CloseResultsFile();
        ASSERT_EQ(FinishResultsFile(0), 1);
        CloseResultsFile();
        const std::string body = ReadAll(dir_ / "2A3.tmp").substr(ResultsHeaderSize);
        ASSERT_EQ(body.size(), static_cast<size_t>(inFile.matches) * Width);
        ASSERT_TRUE(DosRemove("2A3.tmp") == 0);

        for (RecordLineReader reader : {RecordLineReader{nullptr}, RecordLineReader{TakeLines}}) {
            handed.clear();
            StartResultsCount(reader);
            EXPECT_EQ(resultsLineWidth, Width);
            EXPECT_EQ(matchCount, 0);
            EXPECT_TRUE(ResultsTakingRecords());
            EXPECT_TRUE(AppendAsASearch() == inFile);
            CloseResultsFile();
            EXPECT_EQ(FinishResultsFile(0), 1);
            EXPECT_EQ(matchCount, inFile.matches);
            EXPECT_TRUE(handed == (reader != nullptr ? Lines(body) : std::string()));
            EXPECT_TRUE(fault_test::Entries(dir_).empty());
        }
        EXPECT_TRUE(headless::Boxes().empty());
    }
    SetResultsCountLimit(0);
    // Creating a file ends the counting.
    ASSERT_EQ(CreateResultsFile(), 1);
    CloseResultsFile();
    EXPECT_FALSE(ResultsTakingRecords());
}

namespace {

// Runs of records as a search hands them over at once: run r holds 1 + (r * 37) % 700 texts of
// 1 + (r * 5) % 40 characters (letters, the last a blank, in some runs the last two), each in a
// slot of 48 bytes (zeros after the text), so that runs of every length the width takes and of
// a few it does not come in turn. Taken one by one (TakeSearchRecord) or a run at a time (TakeSearchRecords); each
// answer is noted as a record's, until the first stop.
constexpr size_t Stride = 48;

Taken TakeRuns(bool atOnce) {
    Taken taken;
    int i = 0;
    for (int r = 0; r < 60 && ResultsStopReason() == ResultsStopNone; ++r) {
        const int count = 1 + (r * 37) % 700;
        const size_t length = 1 + static_cast<size_t>(r * 5) % 40;
        std::vector<char> slots(Stride * static_cast<size_t>(count), '\0');
        for (int k = 0; k < count; ++k, ++i) {
            char* slot = slots.data() + Stride * static_cast<size_t>(k);
            for (size_t c = 0; c + 1 < length; ++c) slot[c] = static_cast<char>('a' + (i + c) % 26);
            slot[length - 1] = ' ';
            if (r % 7 == 3 && length >= 3) slot[length - 2] = ' ';  // a run of texts ending in two blanks
        }
        if (atOnce) {
            int last = -1;
            const int n = TakeSearchRecords(slots.data(), Stride, length, count, last);
            EXPECT_TRUE(n >= 0 && n <= count);
            for (int k = 0; k < n; ++k) taken.answers.push_back(k + 1 == n && last == 2 ? 2 : 1);
            if (n < count && last != 2) taken.answers.push_back(last);
            matchCount += n;
        } else {
            for (int k = 0; k < count; ++k) {
                const int answer = TakeSearchRecord(slots.data() + Stride * static_cast<size_t>(k), length);
                taken.answers.push_back(answer);
                if (answer != 0) ++matchCount;
                if (answer != 1) break;
            }
        }
    }
    taken.stop = ResultsStopReason();
    taken.matches = matchCount;
    return taken;
}

}  // namespace

// A run of records taken at once is taken as its records one by one: the same answers, count,
// stop, file and lines, with and without a count limit inside a run, in a file and to no file.
TEST_F(RecordBlocksTest, ARunOfRecordsIsTakenAsItsRecordsOneByOne) {
    for (int64_t limit : {int64_t{0}, int64_t{4000}, int64_t{1}}) {
        for (int mode = 0; mode < 3; ++mode) {  // a file, counted only, handed on as lines
            SCOPED_TRACE("limit " + std::to_string(limit) + " mode " + std::to_string(mode));
            std::string bytes[2];
            std::string lines[2];
            Taken runs[2];
            for (const bool atOnce : {false, true}) {
                SetRequest("!", "anagramsolution", true);
                SetResultsCountLimit(limit);
                matchCount = 0;
                handed.clear();
                if (mode == 0) {
                    ASSERT_EQ(CreateResultsFile(), 1);
                } else {
                    StartResultsCount(mode == 2 ? TakeLines : nullptr);
                }
                ASSERT_EQ(resultsLineWidth, Width);
                runs[atOnce] = TakeRuns(atOnce);
                CloseResultsFile();
                ASSERT_EQ(FinishResultsFile(0), 1);
                CloseResultsFile();
                if (mode == 0) {
                    bytes[atOnce] = ReadAll(dir_ / "2A3.tmp");
                    ASSERT_EQ(DosRemove("2A3.tmp"), 0);
                }
                lines[atOnce] = handed;
            }
            EXPECT_TRUE(runs[0] == runs[1]);
            EXPECT_EQ(runs[0].answers.size(), runs[1].answers.size());
            EXPECT_EQ(runs[0].matches, runs[1].matches);
            EXPECT_TRUE(bytes[0] == bytes[1]);
            EXPECT_TRUE(lines[0] == lines[1]);
            if (mode == 2) {
                EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), '\n'), runs[1].matches);
            }
            if (limit == 0) {
                EXPECT_GT(runs[0].matches, 10000);
                EXPECT_NE(std::count(runs[0].answers.begin(), runs[0].answers.end(), 0), 0);  // some refused
            } else {
                EXPECT_EQ(runs[0].matches, limit);
                EXPECT_EQ(runs[0].stop, ResultsStopCountLimit);
            }
        }
    }
    SetResultsCountLimit(0);
    EXPECT_TRUE(headless::Boxes().empty());
}
