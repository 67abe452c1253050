// The results list source: rows of records read from the results file for the virtual list box
// of a results window (the program's own OUTPUT_DLG template, with a procedure of the test's own).
#include "results_fixture.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "app/main_window.h"
#include "platform/user/dialogs.h"
#include "platform/user/gdi.h"
#include "results/list_source.h"
#include "vlistbox/virtual_list_box.h"

namespace results_test {
namespace {

// Answers TRUE to WM_INITDIALOG only, so the dialog manager sets the focus itself and all else
// gets default handling. It creates no virtual list box; each test does that once its file is on
// disk.
BOOL PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// A header of the given record width (and signature) as the file holds it.
std::string HeaderBytes(int width, uint32_t signature = ResultsSignature) {
    // Only the width and the signature are set. The match count stays the same whatever records
    // follow, so the row counts the tests expect have to come from the length of the file.
    ResultsHeader header{};
    // Width 0, negative widths and widths over the maximum pass through unchanged, because the
    // refusal test needs headers that hold them.
    header.lineWidth = static_cast<int16_t>(width);
    header.signature = signature;
    unsigned char bytes[ResultsHeaderSize];
    EncodeResultsHeader(header, bytes);
    // The length is passed explicitly because the encoded header may contain zero bytes, which
    // would end a plain C string early.
    return std::string(reinterpret_cast<char*>(bytes), ResultsHeaderSize);
}

// Record k is "rk" padded with blanks to the width.
std::string Record(int width, int k) {
    // The resize also cuts, so the width must leave room for "r" and the digits: record 9999999
    // needs 8 characters and fits in 17.
    std::string r = "r" + std::to_string(k);
    r.resize(static_cast<size_t>(width), ' ');
    return r;
}

// Records follow one another without separators, so record k starts k * width bytes after the
// header.
std::string Records(int width, int count) {
    std::string out;
    for (int k = 0; k < count; ++k) out += Record(width, k);
    return out;
}

// Each test works on a real list control inside a dialog. Show writes the file and then turns the
// control into a virtual list box; Ask calls the source directly, past the control. Both paths use
// the same global stream and horizontal position, so the order of calls within a test matters.
class ListSourceTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        mainWindow = MakeOwnerWindow();
        resultsWindow = CreateDialog(appInstance, "OUTPUT_DLG", mainWindow, PlainDialogProc);
        ASSERT_NE(resultsWindow, 0);
        list = GetDlgItem(resultsWindow, ResultsListId);
        ASSERT_NE(list, 0);
        // Counted before a virtual list box exists, so TearDown can tell whether everything the
        // list allocated was freed again.
        blocks = GlobalLiveBlocks();
    }
    void TearDown() override {
        // Destroying the dialog destroys its list too, and that must close the results stream. The
        // checks on the stream and the memory blocks therefore come after it.
        if (IsWindow(resultsWindow)) DestroyWindow(resultsWindow);
        if (IsWindow(mainWindow)) DestroyWindow(mainWindow);
        resultsWindow = 0;
        mainWindow = 0;
        EXPECT_EQ(resultsFile, nullptr) << "the list's end closes the stream";
        EXPECT_EQ(GlobalLiveBlocks(), blocks);
        headless::Clear();
        ResultsTest::TearDown();
    }
    // Gives the list box `columns` visible columns of its fixed font (and its scroll bar), and
    // `rows` lines of it.
    void SizeList(int columns, int rows = 10) {
        // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its
        // parent's client coordinates. The conversion keeps the list's top left corner where it
        // was.
        RECT r;
        GetWindowRect(list, &r);
        POINT p{r.left, r.top};
        ScreenToClient(resultsWindow, &p);
        HDC hdc = GetDC(list);
        // The metrics are those of the font selected at the time, so the fixed font has to be
        // selected before they are read. The old font goes back before the context is released.
        HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
        TEXTMETRIC tm{};
        GetTextMetrics(hdc, &tm);
        SelectObject(hdc, old);
        ReleaseDC(list, hdc);
        // If a virtual list box is already there, this move is also the resize that makes it lay
        // out its rows again.
        MoveWindow(list, p.x, p.y, columns * tm.tmAveCharWidth + GetSystemMetrics(SM_CXVSCROLL),
                   rows * (tm.tmHeight + tm.tmExternalLeading), TRUE);
    }
    // Writes the current results file and shows it in a list `columns` wide.
    WORD Show(const std::string& bytes, int columns, bool multiWord = false) {
        // The file, the request and the list's size must all be in place before the list is
        // created, because creation reads the header and works out the rows from them. The answer
        // is 1 when the file can be shown.
        WriteAll(resultsFileName, bytes);
        searchRequest.multiWord = multiWord ? 1 : 0;
        SizeList(columns);
        return CreateVirtualListBox(appInstance, resultsWindow, ResultsListId, ResultsListCallBack);
    }
    // What the source answers for a text request, and the line number it leaves.
    struct Answer {
        LONG result;
        LONG line;
        std::string text;
    };
    // The line is a local copy whose address goes to the source, so a clamped or stepped number
    // comes back in the answer and the caller's own value is untouched.
    static Answer Ask(WORD request, LONG line) {
        char buffer[VLBLineBufferSize];
        // With the first byte zero, a source that writes nothing reads as "". The question marks
        // behind it make a text stored without its end visible.
        std::memset(buffer, '?', sizeof buffer);
        buffer[0] = 0;
        LONG result = ResultsListCallBack(ResultsListId, request, &line, buffer);
        return Answer{result, line, buffer};
    }
    // For requests that need neither a line nor a buffer.
    static LONG Ask(WORD request) { return ResultsListCallBack(ResultsListId, request, nullptr, nullptr); }
    // The text of the list's first row, as the control keeps it.
    std::string FirstRowShown() const {
        // The control keeps its state in a global block attached to the window as a property, and
        // the row text in a second block. The text is copied while both are locked, since the
        // pointers hold only until the unlock.
        HGLOBAL block = GetProp(list, VirtualListBoxProperty);
        auto* state = static_cast<VirtualListBoxState*>(GlobalLock(block));
        std::string text = static_cast<const char*>(GlobalLock(state->rowText));
        GlobalUnlock(state->rowText);
        GlobalUnlock(block);
        return text;
    }
    // The control's own column count, which shows whether SizeList gave it the width the test
    // reckons with.
    int Columns() const {
        HGLOBAL block = GetProp(list, VirtualListBoxProperty);
        int columns = static_cast<VirtualListBoxState*>(GlobalLock(block))->columns;
        GlobalUnlock(block);
        return columns;
    }

    HWND list = 0;
    size_t blocks = 0;
};

// Checks the layout twice for each case: what the source answers, and what the control made of it.
TEST_F(ListSourceTest, LaysAsManyRecordsSideBySideAsTheListHolds) {
    struct Case {
        const char* name;
        int width;
        bool multiWord;
        int columns;
        std::string records;
        int itemsPerRow;
        LONG rows;
        std::string lastRow;
    };
    // Records per row are (columns + 2) / width, but at least one: 42 / 17 gives 2, and 32 / 39
    // gives 0 and so 1. Rows round up: 19 records, two a row, make 10. A partial last record
    // counts as a record and is filled up with blanks.
    const Case cases[] = {
        {"17-byte records, 40 columns", 17, false, 40, Records(17, 19), 2, 10, Record(17, 18) + std::string(17, ' ')},
        {"39-byte records, 30 columns", 39, true, 30, Records(39, 3), 1, 3, Record(39, 2)},
        {"a short last row", 10, false, 30, Records(10, 10), 3, 4, Record(10, 9) + std::string(20, ' ')},
        {"a partial last record", 10, false, 8, Records(10, 2) + "r2", 1, 3, "r2" + std::string(8, ' ')},
        {"the widest records", MaxLineWidth, true, 30, Records(MaxLineWidth, 2), 1, 2, Record(MaxLineWidth, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Show(HeaderBytes(c.width) + c.records, c.columns, c.multiWord), 1);
        ResultsListLayout layout = CurrentResultsListLayout();
        EXPECT_EQ(layout.itemsPerRow, c.itemsPerRow);
        EXPECT_EQ(layout.rowLength, c.itemsPerRow * c.width);
        EXPECT_EQ(SendMessage(list, VLB_GETCOUNT, 0, 0), c.rows);
        EXPECT_EQ(Ask(VLBCB_GETITEMSPERLINE), c.itemsPerRow);
        // The last row is padded to the full row length, so a row short of records is as long as
        // the others.
        EXPECT_EQ(Ask(VLBCB_GETTEXT, c.rows - 1).text, c.lastRow);
        // The list shows the first row cut to its columns.
        std::string first = Ask(VLBCB_GETTEXT, 0).text;
        EXPECT_EQ(first.substr(0, static_cast<size_t>(c.width)), Record(c.width, 0));
        // The control keeps exactly as many characters as it has columns: 34 characters of records
        // in 40 columns end in 6 blanks, and 39 in 30 columns are cut.
        EXPECT_EQ(FirstRowShown(), (first + std::string(static_cast<size_t>(c.columns), ' ')).substr(0, static_cast<size_t>(c.columns)));
        // All cases share one control. The list is ended and the saved window procedure put back,
        // so that the next CreateVirtualListBox starts from a plain list box.
        DestroyVirtualListBox(list);
        SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);
        EXPECT_EQ(resultsFile, nullptr);
    }
}

TEST_F(ListSourceTest, LineNumbersAreClampedToTheRowsAndTheEndsAnswerNothing) {
    ASSERT_EQ(Show(HeaderBytes(10) + Records(10, 6), 8), 1);  // one record a row: 6 rows
    struct Case {
        WORD request;
        LONG in;
        LONG result, out;
        std::string text;
    };
    // Direct requests clamp the line: -5 becomes 0 and 99 becomes 5. GETNEXT and GETPREV step from
    // the given line, 2 to 3 and 4 to 3; at either end they answer 0, leave the line alone and
    // give no text.
    const Case cases[] = {
        {VLBCB_GETTOPLINE, -5, 1, 0, Record(10, 0)},
        {VLBCB_GETLINE, 99, 1, 5, Record(10, 5)},
        {VLBCB_GETTEXT, 3, 1, 3, Record(10, 3)},
        {VLBCB_GETNEXT, 5, 0, 5, ""},
        {VLBCB_GETNEXT, 2, 1, 3, Record(10, 3)},
        {VLBCB_GETPREV, 0, 0, 0, ""},
        {VLBCB_GETPREV, 4, 1, 3, Record(10, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.request) + " " + std::to_string(c.in));
        Answer a = Ask(c.request, c.in);
        EXPECT_EQ(a.result, c.result);
        EXPECT_EQ(a.line, c.out);
        EXPECT_EQ(a.text, c.text);
    }
    EXPECT_EQ(Ask(VLBCB_ACTIVATE), 1);
    EXPECT_EQ(Ask(VLBCB_DEACTIVATE), 1);
    EXPECT_EQ(Ask(10), 0);  // a code the list never sends
    // A null line and buffer are answered with 0 even for a request that needs both.
    EXPECT_EQ(ResultsListCallBack(ResultsListId, VLBCB_GETTEXT, nullptr, nullptr), 0);
}

TEST_F(ListSourceTest, TheHorizontalPositionMovesByStepsAndStops) {
    ASSERT_EQ(Show(HeaderBytes(39) + Records(39, 2), 30, true), 1);
    EXPECT_EQ(Ask(VLBCB_GETWIDTH), 33);
    struct Step {
        WORD request;
        LONG given;  // for HSETPOS
        LONG position;
    };
    // The position carries over from step to step, so the order of the table matters. Page steps
    // go to stops and not by a fixed amount: 0, 9, 15 to the right, and from 16 back to 15. Moves
    // to the right end at 33, the reported width, but HSETPOS goes up to 38, the last column of a
    // 39-byte record.
    const Step steps[] = {
        {VLBCB_HLINELEFT, 0, 0},   {VLBCB_HPAGELEFT, 0, 0},   {VLBCB_HPAGERIGHT, 0, 9},   {VLBCB_HPAGERIGHT, 0, 15},
        {VLBCB_HLINERIGHT, 0, 16}, {VLBCB_HPAGELEFT, 0, 15},  {VLBCB_HPAGELEFT, 0, 9},    {VLBCB_HSETPOS, 30, 30},
        {VLBCB_HPAGERIGHT, 0, 33}, {VLBCB_HPAGERIGHT, 0, 33}, {VLBCB_HLINERIGHT, 0, 33},  {VLBCB_HPAGELEFT, 0, 23},
        {VLBCB_HSETPOS, -3, 0},    {VLBCB_HSETPOS, 500, 38},  {VLBCB_HLINELEFT, 0, 37},
    };
    for (const Step& s : steps) {
        LONG given = s.given;
        EXPECT_EQ(ResultsListCallBack(ResultsListId, s.request, &given, nullptr), s.position)
            << s.request << " " << s.given;
    }
    // Rows are shown from the position; the selected text is always whole.
    LONG nine = 9;
    ResultsListCallBack(ResultsListId, VLBCB_HSETPOS, &nine, nullptr);
    // Record 1 is "r1" and blanks, so from position 9 the line is 30 blanks, while GETTEXT still
    // gives all 39 characters.
    EXPECT_EQ(Ask(VLBCB_GETLINE, 1).text, Record(39, 1).substr(9));
    EXPECT_EQ(Ask(VLBCB_GETTEXT, 1).text, Record(39, 1));
    // At 38 a single character of the row is left, which is the blank expected from GETNEXT.
    LONG beyond = 38;
    ResultsListCallBack(ResultsListId, VLBCB_HSETPOS, &beyond, nullptr);
    EXPECT_EQ(Ask(VLBCB_GETNEXT, 0).text, " ");
}

TEST_F(ListSourceTest, AFileThatCannotBeShownIsReportedToTheMainWindow) {
    const char* notResults = "The File you are trying to Open is not a Kestrum File.";
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: no file at all
        const char* text;
    };
    // A missing file has a message of its own. A file that opens but has a bad signature, a width
    // outside 1 to MaxLineWidth or an incomplete header gets the other one.
    const Case cases[] = {
        {"no file", std::nullopt, "Unable to Open Output File."},
        {"another signature", HeaderBytes(10, 170261) + Records(10, 2), notResults},
        {"width 0", HeaderBytes(0) + Records(10, 2), notResults},
        {"too wide", HeaderBytes(MaxLineWidth + 1) + Records(10, 2), notResults},
        {"negative width", HeaderBytes(-10) + Records(10, 2), notResults},
        {"shorter than a header", HeaderBytes(10).substr(0, 60), notResults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Clear();
        // Queued before the list is created, because the message box opens during that call and
        // needs its answer there.
        headless::Answer(IDOK);
        // The previous case's file must not remain, or "no file" would find one. Removing a file
        // that is not there is no error.
        std::filesystem::remove(resultsFileName);
        if (c.bytes) WriteAll(resultsFileName, *c.bytes);
        SizeList(30);
        EXPECT_EQ(CreateVirtualListBox(appInstance, resultsWindow, ResultsListId, ResultsListCallBack), 0);
        ASSERT_EQ(headless::Boxes().size(), 1u);
        EXPECT_EQ(headless::Boxes()[0].text, c.text);
        EXPECT_EQ(headless::Boxes()[0].caption, "File Error.");
        // 0x10 is MB_ICONHAND with the single OK button.
        EXPECT_EQ(headless::Boxes()[0].flags, 0x10u);
        EXPECT_EQ(headless::Boxes()[0].owner, mainWindow);
        // A file that is there stays open until the list's end, which closes it.
        EXPECT_EQ(resultsFile != nullptr, c.bytes.has_value());
        // Needed although the creation answered 0: the control still holds the stream and has to
        // be ended before the next case.
        DestroyVirtualListBox(list);
        SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);
        EXPECT_EQ(resultsFile, nullptr);
    }
}

TEST_F(ListSourceTest, AResizeRecountsTheRowsWithoutReopeningTheFile) {
    ASSERT_EQ(Show(HeaderBytes(5) + Records(5, 30), 10), 1);  // (10 + 2) / 5 = 2 a row
    EXPECT_EQ(SendMessage(list, VLB_GETCOUNT, 0, 0), 15);
    DosFile* stream = resultsFile;
    DosInjectFault(DosOp::Open, 1);  // an open now would fail and show a message
    SizeList(18);  // (18 + 2) / 5 = 4 a row
    // The injected fault is expected to be unused, so it is cleared before it can hit a later
    // open.
    DosClearFaults();
    EXPECT_EQ(resultsFile, stream);
    EXPECT_EQ(CurrentResultsListLayout().itemsPerRow, 4);
    // 30 records, four a row, make 7.5 rows, rounded up to 8.
    EXPECT_EQ(SendMessage(list, VLB_GETCOUNT, 0, 0), 8);
    // The two extra columns in the formula let the last record be cut slightly: four records take
    // 20 characters, and 18 are shown, so the fourth loses two.
    EXPECT_EQ(FirstRowShown(), Record(5, 0) + Record(5, 1) + Record(5, 2) + Record(5, 3).substr(0, 3));
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(ListSourceTest, RowsOfAVeryWideListStayWithinTheRowBuffer) {
    struct Case {
        int width;
        int itemsPerRow;
    };
    // At 255 columns the formula gives 257 / 37 = 6 and 257 / 2 = 128. For width 1 it would give
    // 257, and the row is held to 256.
    for (Case c : {Case{37, 6}, Case{1, 256}, Case{2, 128}}) {
        SCOPED_TRACE(c.width);
        ASSERT_EQ(Show(HeaderBytes(c.width) + std::string(3000, 'x'), 255, true), 1);
        // The numbers above hold only if the control really has 255 columns.
        ASSERT_EQ(Columns(), 255);
        ResultsListLayout layout = CurrentResultsListLayout();
        EXPECT_EQ(layout.itemsPerRow, c.itemsPerRow);
        EXPECT_LE(layout.rowLength, ResultsRowBufferSize);
        EXPECT_EQ(Ask(VLBCB_GETTEXT, 0).text, std::string(static_cast<size_t>(layout.rowLength), 'x'));
        DestroyVirtualListBox(list);
        SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);
    }
}

TEST_F(ListSourceTest, NoRowsOrAClosedStreamAnswerNothing) {
    // A file without records is still a valid results file: the list is created, with no rows.
    ASSERT_EQ(Show(HeaderBytes(10), 30), 1);  // a header and no records
    EXPECT_EQ(Ask(VLBCB_GETCOUNT), 0);
    Answer a = Ask(VLBCB_GETTOPLINE, 0);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.text, "");
    DestroyVirtualListBox(list);
    SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);

    ASSERT_EQ(Show(HeaderBytes(10) + Records(10, 5), 8), 1);
    // The list still has its row count from before, so these requests name rows that exist and
    // fail only because the stream is gone.
    CloseResultsFile();  // as Delete does while the list exists
    for (WORD request : {VLBCB_GETTEXT, VLBCB_GETLINE, VLBCB_GETTOPLINE, VLBCB_GETNEXT, VLBCB_GETPREV})
        EXPECT_EQ(Ask(request, 2).result, 0) << request;
    // The list goes on answering its messages.
    SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SendMessage(list, VLB_GETSELTEXT, 0, 0))), "");
}

TEST_F(ListSourceTest, TenMillionRecordsAreBrowsedWithoutReadingThemAll) {
    // A sparse file of ten million 17-byte records, of which only those the test looks at were
    // written: the first row, the middle row and the last row (two records a row).
    const long records = 10000000;
    WriteAll(resultsFileName, HeaderBytes(17));
    {
        // Opened for update so that the header stays. Seeking past the end and writing there
        // leaves gaps that read as zeros.
        std::FILE* f = std::fopen(resultsFileName, "r+b");
        ASSERT_NE(f, nullptr);
        for (long k : {0L, 1L, 4999990L, 4999991L, records - 2, records - 1}) {
            std::fseek(f, ResultsHeaderSize + k * 17, SEEK_SET);
            std::fwrite(Record(17, static_cast<int>(k)).data(), 1, 17, f);
        }
        // Closing writes out what is buffered, which must happen before the list opens the file by
        // itself.
        std::fclose(f);
    }
    auto selectedText = [&] {
        // The control answers with a pointer to its text, copied at once so that later messages
        // cannot change it.
        return std::string(reinterpret_cast<const char*>(SendMessage(list, VLB_GETSELTEXT, 0, 0)));
    };
    searchRequest.multiWord = 0;
    SizeList(40, 10);
    ASSERT_EQ(CreateVirtualListBox(appInstance, resultsWindow, ResultsListId, ResultsListCallBack), 1);
    // 42 / 17 gives two records a row, and so five million rows, far more than a 16-bit count can
    // hold.
    EXPECT_EQ(SendMessage(list, VLB_GETCOUNT, 0, 0), 5000000);
    EXPECT_EQ(selectedText(), Record(17, 0) + Record(17, 1));

    SendMessage(list, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(selectedText(), Record(17, 9999998) + Record(17, 9999999));
    // Scroll positions are scaled, with 32000 standing for the end, as the row number itself would
    // not fit the 16 bits of a scroll message.
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 32000);

    // The thumb released in the middle of its range shows the middle rows.
    SendMessage(list, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(16000, 0));
    // With 10 rows visible the last top row is 4999990. Position 16000 of 32000 is half of that,
    // row 2499995, which starts at record 4999990.
    EXPECT_EQ(FirstRowShown(), Record(17, 4999990) + Record(17, 4999991) + std::string(6, ' '));

    SendMessage(list, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(FirstRowShown().substr(0, 34), Record(17, 0) + Record(17, 1));
}

}  // namespace
}  // namespace results_test
