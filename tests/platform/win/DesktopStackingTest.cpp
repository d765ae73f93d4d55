// Where the kept window belongs among the top-level windows: directly above
// other programs' desktop windows that lie below every normal window, else
// at the bottom; never above a normal window.

#include <gtest/gtest.h>

#include <vector>

#include "platform/win/DesktopStacking.h"

namespace {

using win::StackedWindow;
using win::StackingMove;

// The two flags after the id mark a desktop window (Desk) and the kept window (Kept); Normal sets
// neither.
constexpr StackedWindow Kept(std::uint64_t id) { return {id, false, true}; }
constexpr StackedWindow Desk(std::uint64_t id) { return {id, true, false}; }
constexpr StackedWindow Normal(std::uint64_t id) { return {id, false, false}; }

struct PlaceCase {
    const char* name;
    std::vector<StackedWindow> bottomToTop;
    StackingMove expected;
};

TEST(DesktopStackingTest, KeptWindowGoesDirectlyAboveTheDesktopWindowsBelowEveryNormalWindow)
{
    // An empty StackingMove means leave the kept window where it is, {true, 0} means move it to
    // the bottom, and {true, id} means move it directly above that window.
    const std::vector<PlaceCase> cases{
        {"alone", {Kept(1)}, {}},
        {"at the bottom below normal windows", {Kept(1), Normal(2), Normal(3)}, {}},
        {"mapped above normal windows goes to the bottom", {Normal(2), Normal(3), Kept(1)}, {true, 0}},
        {"between normal windows goes to the bottom", {Normal(2), Kept(1), Normal(3)}, {true, 0}},
        {"already above the other desktop window", {Desk(5), Kept(1), Normal(2)}, {}},
        {"a desktop window mapped later covers it", {Kept(1), Desk(5), Normal(2)}, {true, 5}},
        {"above the highest of several desktop windows", {Desk(5), Kept(1), Desk(6), Normal(2)}, {true, 6}},
        {"above normal windows, with a desktop window below", {Desk(5), Normal(2), Kept(1)}, {true, 5}},
        {"a desktop window above a normal one is not followed", {Kept(1), Normal(2), Desk(5)}, {}},
        {"under that desktop window it still goes to the bottom", {Normal(2), Desk(5), Kept(1)}, {true, 0}},
        {"not mapped: nothing to do", {Desk(5), Normal(2)}, {}},
    };
    // The windows are listed from the bottom of the stack to the top.
    for (const PlaceCase& c : cases)
        EXPECT_EQ(win::PlaceKeptWindow(c.bottomToTop), c.expected) << c.name;
}

} // namespace
