// The falling piece: the next piece, the sideways move, the turn, the drop, the fall step and the
// landing sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/multikey.hpp"
#include "well_support.hpp"

namespace {

using namespace welltest;
using pw::kKeyDown;
using pw::kKeyLeft;
using pw::kKeyRight;
using pw::kKeyUp;

class Piece : public WellTest {
protected:
    // A piece of `kind` drawn at (column c, y).
    static void place(int kind, int c, int top) {
        pw::blnum = static_cast<sint>(kind);
        pw::x = static_cast<sint>(c);
        pw::y = static_cast<sint>(top);
        pw::dn = 0;
        pw::_putimage(static_cast<sint>(100 + 20 * c), pw::y, pw::block[0][kind], pw::kOpCopy);
    }
};

TEST_F(Piece, TheFirstPieceOfARunIsAnElbowAndTheNextIsThePreview) {
    pc::srand(99);
    pw::blselect();
    EXPECT_EQ(pw::blnum, 2);
    EXPECT_EQ(pw::x, 6);
    EXPECT_EQ(pw::y, 18);
    EXPECT_EQ(pw::dn, 0);
    EXPECT_TRUE(tile_at(2, 220, 18));
    const int preview = kind_at(240, 18);
    pc::srand(99);
    EXPECT_EQ(preview, static_cast<int>(static_cast<long>(pc::rand()) * 16 / 32768));
    pw::dn = 1;
    pw::blselect();
    EXPECT_EQ(pw::blnum, preview);
    EXPECT_EQ(pw::dn, 0);
    EXPECT_TRUE(tile_at(preview, 220, 18));
}

TEST_F(Piece, EveryKindComesUpWithEqualWeight) {
    int count[16] = {};
    pc::srand(1234);
    for (int i = 0; i < 16000; ++i) {
        pw::blselect();
        ++count[pw::blnum];
    }
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(count[k], 1000, 120) << "kind " << k;
}

struct MoveCase {
    const char* what;
    int from;
    bool left, right;
    int neighbour;     // the column beside, -1 none
    int height;        // its height
    int top;           // the piece's y
    bool allowed;      // dir's argument
    int to;
};

TEST_F(Piece, SidewaysMovesFollowTheKeysTheBoundsAndTheRoomBeside) {
    // Surface 170: a neighbour of height 2 has its top edge at row 134.
    const MoveCase cases[] = {
        {"left", 3, true, false, -1, 0, 40, true, 2},
        {"right", 3, false, true, -1, 0, 40, true, 4},
        {"both held go right", 3, true, true, -1, 0, 40, true, 4},
        {"no key", 3, false, false, -1, 0, 40, true, 3},
        {"not yet allowed", 3, true, false, -1, 0, 40, false, 3},
        {"left bound", 0, true, false, -1, 0, 40, true, 0},
        {"right bound", 6, false, true, -1, 0, 40, true, 6},
        {"left neighbour top at y + 18 blocks", 3, true, false, 2, 2, 116, true, 3},
        {"left neighbour top at y + 19 lets pass", 3, true, false, 2, 2, 115, true, 2},
        {"right neighbour top at y + 18 blocks", 3, false, true, 4, 2, 116, true, 3},
        {"right neighbour top at y + 19 lets pass", 3, false, true, 4, 2, 115, true, 4},
    };
    for (const MoveCase& mc : cases) {
        SCOPED_TRACE(mc.what);
        reset_machine();
        for (int k = 0; k < 7; ++k) column(k, {pw::kMarker});
        if (mc.neighbour >= 0) column(mc.neighbour, {pw::kMarker, 2});
        place(5, mc.from, mc.top);
        set_key(kKeyLeft, mc.left);
        set_key(kKeyRight, mc.right);
        pw::dir(mc.allowed ? 1 : 0);
        EXPECT_EQ(pw::x, mc.to);
        EXPECT_EQ(pw::y, mc.top);
        EXPECT_TRUE(tile_at(5, 100 + 20 * mc.to, mc.top));
        if (mc.to != mc.from) {
            EXPECT_TRUE(area_is(100 + 20 * mc.from, mc.top, 119 + 20 * mc.from, mc.top + 17, kWellColour));
        }
    }
}

TEST_F(Piece, HeldKeysThroughTheKeyboardMoveAtMostOneColumnACall) {
    pw::openmkey();
    place(0, 3, 40);
    pwtest::press(kKeyLeft);
    pwtest::deliver();
    pwtest::press(kKeyRight);
    pwtest::deliver();
    ASSERT_NE(pw::scancode[kKeyLeft], 0);
    ASSERT_NE(pw::scancode[kKeyRight], 0);
    pw::dir(1);
    EXPECT_EQ(pw::x, 4);
    pw::dir(1);
    EXPECT_EQ(pw::x, 5);
    pwtest::release(kKeyRight);
    pwtest::deliver();
    pw::dir(1);
    EXPECT_EQ(pw::x, 4);
    pw::closemkey();
}

TEST_F(Piece, UpTurnsOncePerPressAndAKeyHeldFromTheStartDoesNothing) {
    column(5, {pw::kMarker, pw::kMarker, pw::kMarker, pw::kMarker});  // a taller neighbour
    place(2, 6, 60);
    set_key(kKeyUp, true);
    pw::rotate();
    EXPECT_EQ(pw::blnum, 2);  // held before the first frame
    set_key(kKeyUp, false);
    pw::rotate();
    set_key(kKeyUp, true);
    pw::rotate();
    EXPECT_EQ(pw::blnum, 3);
    EXPECT_TRUE(tile_at(3, 220, 60));
    for (int i = 0; i < 5; ++i) pw::rotate();
    EXPECT_EQ(pw::blnum, 3);
    // Three more presses bring the elbow back round.
    for (int i = 0; i < 3; ++i) {
        set_key(kKeyUp, false);
        pw::rotate();
        set_key(kKeyUp, true);
        pw::rotate();
    }
    EXPECT_EQ(pw::blnum, 2);
    EXPECT_TRUE(tile_at(2, 220, 60));
}

TEST_F(Piece, TurningThroughTheKeyboard) {
    pw::openmkey();
    place(10, 2, 50);
    pw::rotate();                // Up seen up
    pwtest::press(kKeyUp);
    pwtest::deliver();
    pw::rotate();
    pw::rotate();
    EXPECT_EQ(pw::blnum, 11);
    pwtest::release(kKeyUp);
    pwtest::deliver();
    pw::rotate();
    pwtest::press(kKeyUp);
    pwtest::deliver();
    pw::rotate();
    EXPECT_EQ(pw::blnum, 12);
    pw::closemkey();
}

TEST_F(Piece, AFallStepMovesThePieceOnePixelAndPaintsTheRowItLeft) {
    for (int k = 0; k < 7; ++k) column(k, {pw::kMarker});
    place(7, 2, 40);
    EXPECT_EQ(pw::down(0), 0);
    EXPECT_EQ(pw::y, 40);
    EXPECT_EQ(pw::down(1), 0);
    EXPECT_EQ(pw::y, 41);
    EXPECT_TRUE(tile_at(7, 140, 41));
    EXPECT_TRUE(area_is(140, 40, 159, 40, kWellColour));
}

TEST_F(Piece, APieceLandsRightOnTheTopOfItsColumnAndSinksWithTheStack) {
    for (int k = 0; k < 7; ++k) column(k, {pw::kMarker});
    column(2, {2, 2, 2});  // height 3, top edge at 170 - 54 = 116
    place(1, 2, 18);
    int steps = 0, landing_y = 0;
    while (pw::brdhigh[2] == 3) {
        landing_y = pw::y + 1;
        pw::down(1);
        ++steps;
    }
    EXPECT_EQ(landing_y, 170 - 18 * 4);
    EXPECT_EQ(steps, 170 - 18 * 4 - 18);
    EXPECT_EQ(pw::surface, 171);
    EXPECT_EQ(pw::brdhigh[2], 4);
    EXPECT_EQ(pw::high, 4);
    EXPECT_EQ(pw::board[3][3], 2);
    // After the sink the column's top is at the new surface - 18 * 4, with the piece on it.
    EXPECT_TRUE(tile_at(1, 140, pw::surface - 72));
    EXPECT_TRUE(tile_at(1, 140, pw::surface - 54));
    EXPECT_TRUE(area_is(100, pw::surface - 73, 239, pw::surface - 73, kWellColour));
}

TEST_F(Piece, TheLandingPaysItsScoreAndRedrawsTheCounters) {
    pw::hiscoredp(100);
    pw::scoredp(100);
    for (int k = 0; k < 7; ++k) column(k, {2});
    pw::score = 100;
    pw::hiscore = 120;
    land(14, 3);  // a cross: 42
    EXPECT_EQ(pw::score, 142);
    EXPECT_EQ(pw::hiscore, 142);
}

TEST_F(Piece, TheDropNeedsTheKeySeenUpAndLastsUntilTheNextPiece) {
    for (int k = 0; k < 7; ++k) column(k, {pw::kMarker});
    column(0, {2});  // an open pipe end: the level goes on after the landing
    pw::blselect();
    set_key(kKeyDown, true);
    pw::down(0);
    EXPECT_EQ(pw::dn, 0);  // held before the first frame
    set_key(kKeyDown, false);
    pw::down(0);
    set_key(kKeyDown, true);
    pw::down(0);
    EXPECT_EQ(pw::dn, 1);
    // Down held through the landing: the next piece falls at the level's pace.
    int guard = 0;
    while (pw::dn == 1 && guard++ < 400) pw::down(1);
    ASSERT_EQ(pw::dn, 0);
    for (int i = 0; i < 10; ++i) pw::down(0);
    EXPECT_EQ(pw::dn, 0);
    set_key(kKeyDown, false);
    pw::down(0);
    EXPECT_EQ(pw::dn, 0);
    set_key(kKeyDown, true);
    pw::down(0);
    EXPECT_EQ(pw::dn, 1);
}

TEST_F(Piece, DropThroughTheKeyboard) {
    pw::openmkey();
    for (int k = 0; k < 7; ++k) column(k, {pw::kMarker});
    pw::blselect();
    pw::down(0);
    pwtest::press(kKeyDown);
    pwtest::deliver();
    pw::down(0);
    EXPECT_EQ(pw::dn, 1);
    pw::closemkey();
}

// One landing on a prepared board, dropped or not; the screen and the spare row after it.
struct Result {
    std::vector<uchar> shown, spare;
    sint surface;
};
Result land_once(bool dropped) {
    pc::boot_for_test(1000);
    ready_well(30);
    pw::hiscoredp(100);
    pw::scoredp(100);
    for (int k = 0; k < 7; ++k) column(k, {k % 2 ? pw::kMarker : 2});
    column(2, {2, 2});
    for (int px = 0; px < 320; ++px) put(px, 199, static_cast<uchar>(px % 200 + 40));
    land(1, 2, dropped);
    return {{pc::vram(), pc::vram() + 64000}, {pc::vram() + 64000, pc::vram() + 64320}, pw::surface};
}

TEST(Drop, ADroppedLandingJoltsTheScreenAndLeavesThePictureOfAPlainOne) {
    const Result plain = land_once(false);
    const Result dropped = land_once(true);
    EXPECT_EQ(plain.surface, dropped.surface);
    EXPECT_TRUE(plain.shown == dropped.shown);
    // The jolt went through the spare row under the screen: it holds the old bottom row.
    std::vector<uchar> bottom(320);
    for (int px = 0; px < 320; ++px) bottom[static_cast<std::size_t>(px)] = static_cast<uchar>(px % 200 + 40);
    EXPECT_TRUE(dropped.spare == bottom);
    EXPECT_TRUE(plain.spare == std::vector<uchar>(320, 0));
}

// A display takes its frames at the machine's idle polls: one of them must catch the whole
// screen standing a row lower while a dropped piece lands, or the player never sees the jolt.
struct JoltWatch final : pc::Host {
    bool armed = false;
    int shifted_frames = 0;
    void on_idle_poll(pc::Machine& m) override {
        if (!armed) return;
        const pc::FrameView f = m.frame();
        // Left of the well, row 199 holds 7 and row 198 holds 9: shifted, row 199 shows 9.
        if (f.pixels[199 * 320 + 10] == 9 && f.pixels[0] == f.pixels[320]) ++shifted_frames;
    }
};

TEST(Drop, TheJoltIsOnTheScreenAtAnIdlePoll) {
    for (bool dropped : {false, true}) {
        JoltWatch watch;
        pc::VirtualClock clock;
        pc::boot(&watch, clock);
        ready_well(30);
        std::memset(pc::vram() + 198 * 320, 9, 100);
        std::memset(pc::vram() + 199 * 320, 7, 100);
        pc::vram()[0] = 3;  // row 0 differs from row 1 until the screen moves down
        for (int k = 0; k < 7; ++k) column(k, {2});
        watch.armed = true;
        land(1, 3, dropped);
        watch.armed = false;
        if (dropped) {
            EXPECT_GT(watch.shifted_frames, 0);
        } else {
            EXPECT_EQ(watch.shifted_frames, 0);
        }
        EXPECT_EQ(pc::vram()[199 * 320 + 10], 7);  // and the screen is back in place
    }
}

TEST_F(Piece, AFullColumnIsNeverWrittenPast) {
    // Not a state the rules allow; the landing must still stay inside the board.
    pw::surface = 185;
    for (int k = 0; k < 7; ++k) column(k, {pw::kMarker});
    column(6, {240, 240, 240, 240, 240, 240, 240, 240, 240});
    place(1, 6, 18);
    pw::down(1);
    EXPECT_EQ(pw::brdhigh[6], 9);
    for (int r = 0; r < 9; ++r) EXPECT_EQ(pw::board[8][r], pw::kWall);
}

}  // namespace
