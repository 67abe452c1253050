// Global memory, string tables and the message-box helpers, hooks, the clock.
#include <cstring>

#include "test_support.h"

namespace {

// Exercises the emulated Windows kernel and message calls from the caller's side, comparing return
// values and recorded effects with fixed expectations. Blocks, string tables, injected faults and
// hooks live in process-wide state, so a test measures against a starting count, registers the
// texts it needs, or undoes what it installed. The hook tests also share `hookCalls`, which the
// two hook procedures fill and the test clears between steps. Order matters throughout: faults are
// counted per allocation, answers are taken in sequence, and hooks run in reverse order of
// installation.
TEST(GlobalMemory, LockCountsNestAndBlocksAreCounted) {
    size_t before = GlobalLiveBlocks();
    HGLOBAL h = GlobalAlloc(GHND, 64);
    ASSERT_NE(0, h);
    EXPECT_EQ(before + 1, GlobalLiveBlocks());
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(0, p[i]);
    EXPECT_EQ(p, GlobalLock(h));  // locks nest; the block stays put
    // The low byte is the lock count: two GlobalLock calls make it 2. The first unlock leaves 1
    // and answers TRUE, the second leaves 0 and answers FALSE, and a third cannot take it below 0.
    EXPECT_EQ(2u, GlobalFlags(h) & 0xFF);
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(h));  // an extra unlock changes nothing
    EXPECT_EQ(0u, GlobalFlags(h) & 0xFF);
    EXPECT_EQ(64u, GlobalSize(h));
    EXPECT_EQ(0, GlobalFree(h));
    EXPECT_EQ(before, GlobalLiveBlocks());
    EXPECT_EQ(nullptr, GlobalLock(h));  // stale
    // Failure hands the same handle back, where the successful free above answered 0.
    EXPECT_EQ(h, GlobalFree(h));
    EXPECT_EQ(nullptr, GlobalLock(0));
}

TEST(GlobalMemory, ReAllocKeepsContentsAndZeroFillsGrowth) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(h), "abcd", 4);
    GlobalUnlock(h);
    // The handle stays the same, bytes 0 to 3 survive, and GMEM_ZEROINIT clears only the added
    // bytes 4 to 7.
    ASSERT_EQ(h, GlobalReAlloc(h, 8, GMEM_MOVEABLE | GMEM_ZEROINIT));
    auto* p = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(0, std::memcmp(p, "abcd\0\0\0\0", 8));
    // Locked, it may not move unless the caller allows it.
    EXPECT_EQ(0, GlobalReAlloc(h, 4096, 0));
    // The refused resize must leave the size and the address alone. The lock on the next line is
    // the second one, which is why two unlocks follow.
    EXPECT_EQ(8u, GlobalSize(h));
    EXPECT_EQ(p, GlobalLock(h));
    GlobalUnlock(h);
    GlobalUnlock(h);
    // With the lock count back at 0, the same call without flags succeeds.
    EXPECT_EQ(h, GlobalReAlloc(h, 2, 0));
    EXPECT_EQ(2u, GlobalSize(h));
    EXPECT_EQ(0, GlobalReAlloc(0, 2, 0));
    GlobalFree(h);
}

TEST(GlobalMemory, InjectedAllocationFailuresLeaveBlocksAsTheyWere) {
    HGLOBAL h = GlobalAlloc(GHND, 4);
    std::memcpy(GlobalLock(h), "wxyz", 4);
    GlobalUnlock(h);
    size_t live = GlobalLiveBlocks();
    // The number picks which coming allocation fails, and the faults may be armed in any order:
    // here the second is armed before the first.
    GlobalInjectFault(2);
    GlobalInjectFault(1);
    EXPECT_EQ(0, GlobalAlloc(GHND, 8));                // first allocation
    EXPECT_EQ(0, GlobalReAlloc(h, 64, GMEM_MOVEABLE)); // second
    // A failed reallocation answers 0 but does not consume the old block, so the caller still owns
    // its 4 bytes and their contents.
    EXPECT_EQ(4u, GlobalSize(h));
    EXPECT_EQ(0, std::memcmp(GlobalLock(h), "wxyz", 4));
    GlobalUnlock(h);
    EXPECT_EQ(live, GlobalLiveBlocks());
    EXPECT_EQ(h, GlobalReAlloc(h, 64, GMEM_MOVEABLE));  // faults are used up
    GlobalInjectFault(1);
    GlobalClearFaults();
    HGLOBAL other = GlobalAlloc(GHND, 1);
    EXPECT_NE(0, other);
    GlobalFree(other);
    GlobalFree(h);
}

TEST(StringTable, LoadStringCutsToTheBufferAndFallsBackToTheProgramTable) {
    RegisterStringTable(0, {{72, "No matches"}, {1, "x"}});
    RegisterStringTable(0x1234, {{72, "Instance text"}});
    char buffer[6];
    // Instance 0x4321 has no table, so the text comes from table 0. Six bytes hold five characters
    // and the terminator: "No matches" becomes "No ma", and the result 5 leaves the terminator
    // out.
    EXPECT_EQ(5, LoadString(0x4321, 72, buffer, sizeof buffer));
    EXPECT_STREQ("No ma", buffer);
    EXPECT_EQ(5, LoadString(0x1234, 72, buffer, sizeof buffer));
    EXPECT_STREQ("Insta", buffer);
    EXPECT_EQ(0, LoadString(0x4321, 999, buffer, sizeof buffer));
    EXPECT_STREQ("", buffer);
    // A buffer of size 0 has no room even for the terminator, so the answer is 0 although text 72
    // exists.
    EXPECT_EQ(0, LoadString(0, 72, buffer, 0));
    RegisterStringTable(0x1234, {});
}

class MessageHelpers : public CoreHeadlessTest {};

TEST_F(MessageHelpers, ShowMessageLoadsBoundedTextsAndRecordsTheBox) {
    std::string longText(300, 't'), longCaption(80, 'c');
    RegisterStringTable(0, {{16, longText}, {17, longCaption}, {32, "Save results?"}, {33, "Kestrum"}});
    appInstance = 0x1000;
    // Answers are used up in the order queued: IDNO goes to the first box and IDOK to the second.
    headless::Answer(IDNO);
    headless::Answer(IDOK);
    EXPECT_EQ(IDNO, ShowMessage(0, 32, 33, 0x24));
    EXPECT_EQ(IDOK, ShowMessage(0, 16, 17, 0x10));
    ASSERT_EQ(2u, headless::Boxes().size());
    const headless::BoxRecord& question = headless::Boxes()[0];
    EXPECT_EQ("Save results?", question.text);
    EXPECT_EQ("Kestrum", question.caption);
    EXPECT_EQ(0x24, question.flags);
    EXPECT_EQ(IDNO, question.answer);
    // The 300-character text is cut to 254 and the 80-character caption to 54.
    EXPECT_EQ(254u, headless::Boxes()[1].text.size());
    EXPECT_EQ(54u, headless::Boxes()[1].caption.size());
    EXPECT_EQ(0, headless::BeepCount());  // the helper itself does not beep
    EXPECT_TRUE(failures.empty());
}

TEST_F(MessageHelpers, LoadTextSharesOneBuffer) {
    RegisterStringTable(0, {{7, "seven"}, {8, std::string(400, 'e')}});
    const char* first = LoadText(7);
    EXPECT_STREQ("seven", first);
    const char* second = LoadText(8);
    // The second call overwrites what `first` points to, so a caller must copy a text it wants to
    // keep across another LoadText.
    EXPECT_EQ(first, second);
    EXPECT_EQ(254u, std::strlen(second));
    EXPECT_STREQ("", LoadText(9));
}

TEST(ConsoleBackend, MessageBoxPrintsCaptionAndTextAndAnswersTheDefault) {
    ASSERT_TRUE(PlatformInit(Backend::Console));
    struct Case {
        UINT flags;
        int answer;
    };
    // The answer follows the default button: MB_DEFBUTTON2 turns Yes into No, and OK into Cancel.
    for (Case c : {Case{MB_OK, IDOK}, Case{MB_OKCANCEL, IDOK}, Case{MB_YESNO, IDYES},
                   Case{MB_YESNO | MB_DEFBUTTON2, IDNO}, Case{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(c.answer, MessageBox(0, "Unable to open file", "Kestrum", c.flags));
        EXPECT_EQ("Kestrum: Unable to open file\n", ::testing::internal::GetCapturedStderr());
    }
    PlatformShutdown();
}

// Message-filter hooks: newest first, each passing on through CallNextHookEx.
std::vector<std::string> hookCalls;
// Global because each hook procedure must pass its own handle to CallNextHookEx, and the handle
// exists only once the hook is installed.
HHOOK olderHook = 0, newerHook = 0;
// Returning 1 without calling CallNextHookEx ends the chain and makes CallMsgFilter answer TRUE.
LRESULT OlderHook(int code, WPARAM w, LPARAM l) {
    auto* msg = reinterpret_cast<MSG*>(l);
    hookCalls.push_back("older " + std::to_string(code) + " " + std::to_string(msg->wParam));
    if (msg->wParam == VK_ESCAPE) return 1;  // taken
    return CallNextHookEx(olderHook, code, w, l);
}
LRESULT NewerHook(int code, WPARAM w, LPARAM l) {
    hookCalls.push_back("newer");
    return CallNextHookEx(newerHook, code, w, l);
}

class HooksTest : public CoreHeadlessTest {};

TEST_F(HooksTest, MessageFilterChainRunsNewestFirstAndUnhooks) {
    olderHook = SetWindowsHookEx(WH_MSGFILTER, MakeProcInstance(OlderHook, 0), 0, GetCurrentTask());
    newerHook = SetWindowsHookEx(WH_MSGFILTER, NewerHook, 0, GetCurrentTask());
    ASSERT_NE(0, olderHook);
    ASSERT_NE(0, newerHook);
    EXPECT_EQ(0, SetWindowsHookEx(WH_MSGFILTER, static_cast<HOOKPROC>(nullptr), 0, 0));
    MSG msg{};
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F1;
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    // VK_F1 is 112 and MSGF_DIALOGBOX is 0. Neither hook takes the key, so the filter answers
    // FALSE.
    EXPECT_EQ((std::vector<std::string>{"newer", "older 0 112"}), hookCalls);
    hookCalls.clear();
    msg.wParam = VK_ESCAPE;
    EXPECT_TRUE(CallMsgFilter(&msg, MSGF_MESSAGEBOX));
    // The newer hook still runs first for Escape (27), and its return value is the 1 it got from
    // the older one.
    EXPECT_EQ((std::vector<std::string>{"newer", "older 1 27"}), hookCalls);

    EXPECT_TRUE(UnhookWindowsHookEx(newerHook));
    EXPECT_FALSE(UnhookWindowsHookEx(newerHook));
    hookCalls.clear();
    msg.wParam = VK_F1;
    CallMsgFilter(&msg, MSGF_MENU);
    EXPECT_EQ(std::vector<std::string>{"older 2 112"}, hookCalls);
    EXPECT_TRUE(UnhookWindowsHookEx(olderHook));
    hookCalls.clear();
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_MENU));
    EXPECT_TRUE(hookCalls.empty());
}

class ClockTest : public CoreHeadlessTest {};

TEST_F(ClockTest, VirtualTimeOfDayCarriesMilliseconds) {
    TimeOfDay start = GetTimeOfDay();
    AdvanceVirtualClock(1250);
    TimeOfDay later = GetTimeOfDay();
    // The millisecond difference may be negative: from 5.900 to 7.150 it is 2 * 1000 - 750 = 1250.
    int elapsed = (later.second - start.second) * 1000 + (later.millisecond - start.millisecond);
    EXPECT_EQ(1250, elapsed);
    EXPECT_EQ(1250u, GetTickCount());
    EXPECT_EQ(GetTickCount(), GetCurrentTime());
}

TEST(HandleCount, RaisesTheOpenFileLimit) { EXPECT_EQ(40, SetHandleCount(40)); }

}  // namespace
