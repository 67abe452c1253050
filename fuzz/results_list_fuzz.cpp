// Fuzz target: the results list source, the data source of the results window's list, over a
// fuzzed results file and a fuzzed run of list box requests.
//
// Input layout: byte 0 the list's visible columns, byte 1 bit 0 a multi-word search, byte 2 the
// number of requests (modulo 64), then 5 bytes per request (the request code, a line number
// as a little-endian 32-bit value), then the body: the bytes of the results file.
//
// The source must refuse a file that is not a results file, must never write more than the
// list's line buffer holds, must keep every line number it writes back inside the rows, and
// must copy a whole row (or its rest from the horizontal position) for every text it answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "fuzz_support.h"
#include "platform/backends/headless.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "results/list_source.h"
#include "results/results_file.h"
#include "vlistbox/virtual_list_box.h"

namespace {

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND host = 0;
HWND list = 0;
HGLOBAL stateBlock = 0;

void SetColumns(int columns) {
    auto* state = static_cast<VirtualListBoxState*>(GlobalLock(stateBlock));
    state->columns = static_cast<uint8_t>(columns);
    GlobalUnlock(stateBlock);
}

const WORD requests[] = {VLBCB_GETCOUNT,  VLBCB_GETTEXT,    VLBCB_GETLINE,     VLBCB_GETTOPLINE,
                         VLBCB_GETNEXT,   VLBCB_GETPREV,    VLBCB_HSETPOS,     VLBCB_HLINELEFT,
                         VLBCB_HLINERIGHT, VLBCB_HPAGELEFT, VLBCB_HPAGERIGHT,  VLBCB_GETWIDTH,
                         VLBCB_GETITEMSPERLINE, VLBCB_ACTIVATE, VLBCB_DEACTIVATE, VLBCB_INIT};

bool IsText(WORD r) {
    return r == VLBCB_GETTEXT || r == VLBCB_GETLINE || r == VLBCB_GETTOPLINE || r == VLBCB_GETNEXT ||
           r == VLBCB_GETPREV;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!PlatformInit(Backend::Headless)) fuzz::Fail("the headless platform did not start");
    LoadProgramResources(appInstance);
    headless::SetFailureHandler([](const std::string&) {});
    // A stand-in for the results window with its list and the list's state, so that the source
    // lays out as many records side by side as the columns hold.
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = appInstance;
    wc.lpszClassName = "KestrumFuzzHost";
    RegisterClass(&wc);
    host = CreateWindow("KestrumFuzzHost", "", WS_POPUP, 0, 0, 40, 20, 0, 0, appInstance, nullptr);
    list = CreateWindow("KestrumFuzzHost", "", WS_CHILD, 0, 0, 30, 10, host, static_cast<HMENU>(ResultsListId),
                        appInstance, nullptr);
    stateBlock = GlobalAlloc(GHND, sizeof(VirtualListBoxState));
    if (host == 0 || list == 0 || stateBlock == 0 || !SetProp(list, VirtualListBoxProperty, stateBlock))
        fuzz::Fail("no stand-in for the results list");
    resultsWindow = host;
    std::atexit([] {
        RemoveProp(list, VirtualListBoxProperty);
        GlobalFree(stateBlock);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputCutter in(data, size);
    const int columns = in.byte();
    searchRequest.multiWord = in.byte() & 1;
    const int count = in.byte() % 64;
    struct Request {
        WORD code;
        LONG line;
    } run[64];
    for (int i = 0; i < count; ++i) {
        run[i].code = requests[in.byte() % std::size(requests)];
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(in.byte()) << (8 * b);
        run[i].line = static_cast<LONG>(static_cast<int32_t>(v));
    }
    const std::string path = fuzz::WriteScratchFile("fuzz.kst", in.body(), in.bodySize());
    if (SetResultsFileName(path.c_str()) == nullptr) fuzz::Fail("scratch path too long");
    SetColumns(columns);
    headless::Clear();

    ResultsFileInfo info{};
    const bool isResults = ReadResultsHeader(path.c_str(), &info) == ResultsReadOk;
    const LONG ready = ResultsListCallBack(ResultsListId, VLBCB_INIT, nullptr, nullptr);
    fuzz::Check((ready == 1) == isResults, "the list and the header reader disagree about the file");
    if (ready != 1) {
        fuzz::Check(headless::Boxes().size() == 1, "a refused file showed no message");
        ResultsListCallBack(ResultsListId, VLBCB_TERM, nullptr, nullptr);
        fuzz::Check(resultsFile == nullptr, "the file stays open after VLBCB_TERM");
        return 0;
    }

    const ResultsListLayout layout = CurrentResultsListLayout();
    fuzz::Check(layout.itemsPerRow >= 1 && layout.rowLength == layout.itemsPerRow * layout.lineWidth &&
                    layout.rowLength <= ResultsRowBufferSize,
                "row layout out of range");
    const long records = info.recordCount + (info.partialBytes > 0 ? 1 : 0);
    fuzz::Check(layout.rowCount == (records + layout.itemsPerRow - 1) / layout.itemsPerRow,
                "rows do not cover the records");

    // The list box's own line buffer, exactly as large.
    std::unique_ptr<char[]> buffer(new char[VLBLineBufferSize]);
    for (int i = 0; i < count; ++i) {
        LONG line = run[i].line;
        const WORD code = run[i].code;
        std::memset(buffer.get(), 0x7E, VLBLineBufferSize);
        const int16_t hBefore = CurrentResultsListLayout().horizontalPosition;
        const LONG answer = ResultsListCallBack(ResultsListId, code, &line, buffer.get());
        const ResultsListLayout now = CurrentResultsListLayout();
        fuzz::Check(now.horizontalPosition >= 0 && now.horizontalPosition < ResultsRowBufferSize,
                    "horizontal position out of range");
        if (!IsText(code) || answer == 0) continue;
        // The list box asks for the row after or before one it shows; the other requests clamp
        // any line number into the rows.
        const bool shownLine = run[i].line >= 0 && run[i].line < now.rowCount;
        if (shownLine || (code != VLBCB_GETNEXT && code != VLBCB_GETPREV))
            fuzz::Check(line >= 0 && line < now.rowCount, "a text answered for a line outside the rows",
                        std::to_string(line) + " of " + std::to_string(now.rowCount));
        const size_t length = strnlen(buffer.get(), VLBLineBufferSize);
        fuzz::Check(length < static_cast<size_t>(VLBLineBufferSize), "row text not ended inside the buffer");
        const int from = code == VLBCB_GETTEXT ? 0 : hBefore;
        // Records may hold zero bytes; the text is as long as the row from there, or ends early.
        fuzz::Check(length <= static_cast<size_t>(std::max(0, now.rowLength - from)), "row text too long");
        fuzz::Check(buffer[static_cast<size_t>(std::max(0, now.rowLength - from))] == '\0',
                    "row text not ended at the row's end");
    }
    ResultsListCallBack(ResultsListId, VLBCB_TERM, nullptr, nullptr);
    fuzz::Check(resultsFile == nullptr, "the file stays open after VLBCB_TERM");
    return 0;
}
