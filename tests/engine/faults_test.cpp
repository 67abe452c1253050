// The subset build under failing file operations: whatever fails, a build that reports
// SubsetsReady has written every subset whole, any other outcome is never reused, and the
// build that follows once the fault is gone gives the full subsets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/faults.h"
#include "search_fixture.h"

namespace {

// Clears any injected fault before the base class tears down, so that a fault still waiting cannot
// reach file operations made there or in the next test.
class SubsetFaultTest : public SearchDirectory {
protected:
    void TearDown() override {
        DosClearFaults();
        SearchDirectory::TearDown();
    }
};

using fault_test::AllFaultKinds;
using fault_test::FaultKind;

TEST_F(SubsetFaultTest, AFaultAtAnyStepIsNeverTakenForACompleteBuild) {
    // The instance shows up in hex at the start of the subset names, followed by the dictionary's
    // number: 0x3C gives 3C1.{} and 3C2.{}.
    enginetest::testHost.instance = 0x3C;
    const WordList first = AllStrings("aest", 3);
    Dictionary("a.vcb", first);
    Dictionary("b.vcb", {"at", "eat", "sat", "seat", "zebra"});
    ASSERT_EQ(2, BuildCatalogue());
    ASSERT_EQ(SubsetsReady, BuildSubsets("aest"));
    // The subsets of a build without faults are the reference for every later comparison. In the
    // second, zebra is gone because z, b and r are not among the letters aest.
    const WordList wantA = ReadDictionary("3C1.{}");
    const WordList wantB = ReadDictionary("3C2.{}");
    ASSERT_EQ(WordList({"at", "eat", "sat", "seat"}), wantB);

    for (const FaultKind& kind : AllFaultKinds) {
        // The fault is set for the nth operation of its kind. A build that makes fewer of them
        // never meets it, so both a complete and a failed outcome are accepted below.
        for (int nth = 1; nth <= 6; ++nth) {
            SCOPED_TRACE(std::string(kind.name) + " #" + std::to_string(nth));
            // Forgets the last complete build. Its subsets for the same letters could otherwise be
            // reused, and the fault would have no build to strike.
            lastSubsetFrom[0] = '\0';
            enginetest::testHost.stops.clear();
            DosInjectFault(kind.op, nth, kind.diskFull);
            const int outcome = BuildSubsets("aest");
            DosClearFaults();
            if (outcome == SubsetsReady) {
                EXPECT_STREQ("aest", lastSubsetFrom);
                EXPECT_EQ(wantA, ReadDictionary("3C1.{}"));
                EXPECT_EQ(wantB, ReadDictionary("3C2.{}"));
            } else {
                // Reported, and not reused by the next search.
                EXPECT_TRUE(outcome == SubsetsCannotWrite || outcome == SubsetsStopped);
                // The empty string is what keeps the next search from taking partly written
                // subsets for complete ones.
                EXPECT_STREQ("", lastSubsetFrom);
                EXPECT_FALSE(enginetest::testHost.stops.empty());
            }
            // Whatever is left over carries a subset name, which a first start removes.
            for (const auto& entry : std::filesystem::directory_iterator(".")) {
                const std::string name = entry.path().filename().string();
                EXPECT_TRUE(name == "a.vcb" || name == "b.vcb" || name == "3C1.{}" ||
                            name == "3C2.{}")
                    << name;
            }
            // After a failed build lastSubsetFrom is empty, so the build below has to start again
            // over whatever files the failed one left.
            enginetest::testHost.stops.clear();
            ASSERT_EQ(SubsetsReady, BuildSubsets("aest"));
            EXPECT_EQ(wantA, ReadDictionary("3C1.{}"));
            EXPECT_EQ(wantB, ReadDictionary("3C2.{}"));
        }
    }
}

TEST_F(SubsetFaultTest, ADictionaryThatCannotBeReadAbandonsTheSearchInsteadOfLosingWords) {
    enginetest::testHost.instance = 0x3D;
    Dictionary("a.vcb", AllStrings("aest", 4));
    Dictionary("b.vcb", {"at", "eat", "sat", "seat", "teas"});
    UserDictionary({"tsetse", "ease"});
    const struct {
        const char* pattern;
        const char* from;
    } searches[] = {{"*", ""}, {"?? ??", "aest"}};
    for (const auto& search : searches) {
        Request(search.pattern, search.from);
        enginetest::testHost.stops.clear();
        // The run without a fault gives the records to compare with, so it must not be abandoned
        // itself, and must find something, or the comparison would prove nothing.
        ASSERT_NE(3, RunSearch());
        const std::vector<std::string> all = Records();
        ASSERT_FALSE(all.empty());
        for (int nth = 1; nth <= 10; ++nth) {
            SCOPED_TRACE(std::string(search.pattern) + ": read #" + std::to_string(nth));
            enginetest::testHost.stops.clear();
            // abortFlag is a global that outlasts a run, and the test host answers a yield with a
            // stop while it is 1.
            abortFlag = 0;
            DosInjectFault(DosOp::Read, nth);
            const int16_t code = RunSearch();
            DosClearFaults();
            // Code 3 is the abandoned search, which must have told the host that a dictionary
            // could not be opened. Any other code claims a full result, so the records must equal
            // the reference in content and order.
            if (code == 3) {
                ASSERT_FALSE(enginetest::testHost.stops.empty());
                EXPECT_EQ(enginetest::CannotOpenStop,
                          enginetest::testHost.stops[0].text);
            } else {
                EXPECT_TRUE(enginetest::testHost.stops.empty());
                EXPECT_EQ(all, Records());
            }
        }
    }
    abortFlag = 0;
}

}  // namespace
