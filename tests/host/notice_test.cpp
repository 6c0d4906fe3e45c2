// The notices over the picture: each stands its time from when it is first shown, one after
// another, a repeated one stands again instead of twice, a flood keeps the newest; drawn, they
// stay inside the picture at every size and wrap rather than run off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "host/notice.hpp"
#include "host/overlay.hpp"
#include "pc/pc.hpp"

namespace {

constexpr std::uint64_t T = host::kNoticeUs;
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

TEST(Notices, EachStandsItsTimeInTurn) {
    // say: a notice said just before the look at `at`; then what is shown and when it next changes.
    const struct Step {
        const char* say;
        std::uint64_t at;
        const char* shown;
        std::uint64_t next;
    } steps[] = {
        {nullptr, 5, "", kNever},
        {"a", 100, "a", 100 + T},            // its time starts when it is first shown
        {"b", 200, "a", 100 + T},            // b waits for a
        {nullptr, 100 + T - 1, "a", 100 + T},
        {nullptr, 100 + T, "b", 100 + 2 * T},  // a done, b starts at once
        {"b", 150 + T, "b", 150 + 2 * T},    // b again: from now, not twice
        {nullptr, 150 + 2 * T, "", kNever},
        {"c", 10 * T, "c", 11 * T},          // long after: from its own first look
    };
    host::Notices n;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.at));
        if (s.say != nullptr) n.say(s.say);
        EXPECT_EQ(n.shown(s.at), s.shown);
        EXPECT_EQ(n.next_change(s.at), s.next);
    }
}

TEST(Notices, AFloodKeepsTheShownOneAndTheNewestWaiting) {
    host::Notices n;
    n.say("first");
    EXPECT_EQ(n.shown(0), "first");
    for (int i = 1; i <= 10; ++i) n.say("n" + std::to_string(i));
    std::vector<std::string> seen;
    for (std::uint64_t t = 0; seen.size() < 10; t += T) {
        const std::string s = n.shown(t);
        if (s.empty()) break;
        seen.push_back(s);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "n8", "n9", "n10"}));
    // A notice said while one waits to be shown wants the shower at once.
    n.say("x");
    EXPECT_EQ(n.next_change(7), 7u);
}

TEST(Notices, AnotherThreadSaysAndTheShowerHearsOfIt) {
    host::Notices n;
    std::atomic<int> news{0};
    n.on_news([&] { ++news; });
    std::thread sayer([&] {
        for (int i = 0; i < 100; ++i) n.say("shot " + std::to_string(i));
    });
    for (std::uint64_t t = 0; t < 100; ++t) (void)n.shown(t * T);
    sayer.join();
    EXPECT_EQ(news.load(), 100);
    std::string last;  // the last said is always among those kept, and shown last
    for (std::uint64_t t = 1000 * T;; t += T) {
        const std::string s = n.shown(t);
        if (s.empty()) break;
        last = s;
    }
    EXPECT_EQ(last, "shot 99");
}

TEST(Notices, Words) {
    EXPECT_EQ(host::screenshot_notice("pipewell-0003.png"), "Screenshot pipewell-0003.png");
    EXPECT_EQ(host::not_saved_notice("Table", host::short_reason(ENOSPC)), "Table not saved: disk full");
    const struct {
        int err;
        const char* words;
    } reasons[] = {{EACCES, "no permission"}, {EPERM, "no permission"}, {EROFS, "read-only disk"},
                   {ENOENT, "folder missing"},
#ifdef EDQUOT  // not on Windows
                   {EDQUOT, "disk quota full"}
#endif
    };
    for (const auto& r : reasons) EXPECT_EQ(host::short_reason(r.err), r.words);
    EXPECT_EQ(host::short_reason(EMLINK), "too many links");  // the system's words, as in a sentence
    EXPECT_EQ(host::reason_words("/data/a: b/pipewell-0001.png: No space left on device"), "no space left on device");
    EXPECT_EQ(host::reason_words("Read-only file system"), "read-only file system");
}

TEST(NoticeOverlay, StaysInsideThePictureAndWrapsALongNotice) {
    const std::string long_text = "Settings not saved: in use by another program, tried again in a moment";
    const struct {
        int w, h;
        const char* text;
        int min_lines;  // lines of letters that must show (0: too small to say for sure)
    } cases[] = {{960, 720, "F1: options", 1}, {1920, 1440, "Screenshot pipewell-0001.png", 1}, {320, 240, long_text.c_str(), 2},
                 {960, 720, long_text.c_str(), 1}, {40, 30, long_text.c_str(), 0}, {1, 1, "x", 0}, {960, 720, "", 0}};
    constexpr std::uint32_t kGrey = 0xFF406080u, kGuard = 0x12345678u;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.text);
        const int stride = c.w + 3;
        std::vector<std::uint32_t> px(static_cast<std::size_t>(stride) * static_cast<std::size_t>(c.h + 1), kGuard);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) px[static_cast<std::size_t>(y * stride + x)] = kGrey;
        host::draw_notice(px.data(), c.w, c.h, static_cast<std::size_t>(stride) * 4, c.text);
        std::vector<int> white_rows;
        int left = c.w, right = -1;
        for (int y = 0; y <= c.h; ++y) {
            bool white = false;
            for (int x = 0; x < stride; ++x) {
                const std::uint32_t p = px[static_cast<std::size_t>(y * stride + x)];
                if (y == c.h || x >= c.w) {
                    ASSERT_EQ(p, kGuard) << x << "," << y;
                } else if (p == 0xFFFFFFFFu) {
                    white = true;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            if (white) white_rows.push_back(y);
        }
        if (*c.text == '\0') {
            EXPECT_TRUE(white_rows.empty());
            continue;
        }
        if (c.min_lines == 0) continue;
        ASSERT_FALSE(white_rows.empty());
        EXPECT_GT(white_rows.front(), c.h / 2);  // in the lower part, over the picture's bottom
        EXPECT_NEAR(left + right, c.w, 12);      // centred across
        int lines = 1;
        for (std::size_t i = 1; i < white_rows.size(); ++i) lines += white_rows[i] - white_rows[i - 1] > 1 ? 1 : 0;
        EXPECT_GE(lines, c.min_lines);
    }
}

}  // namespace

namespace {

// The game's own messages about its table, as the picture says them: the reason in a few words,
// never the path; anything else the machine's error stream carries is not the table's.
TEST(TableNotice, TheGamesMessagesInAFewWords) {
    const struct {
        const char* message;
        const char* notice;
    } cases[] = {
        {"pipewell: cannot save the high-score table (/home/p/.local/share/pipewell/score.dat: No space left on device)\n",
         "Table not saved: no space left on device"},
        {"pipewell: cannot read the high-score table (score.dat: Permission denied); it is left as it is and no score is saved\n",
         "Table not saved: permission denied"},
        {"pipewell: the high-score table score.dat is not one of ours; it is left as it is and no score is saved\n",
         "Table not saved: not a pipewell table"},
        {"pipewell: the high-score table score.dat is a link to something that is not a table; it is left as it is\n",
         "Table not saved: not a pipewell table"},
        {"pipewell: another game has held the high-score table for 10 s; this game's table is not saved\n",
         "Table not saved: held by another game"},
        {"There is not screen.dax\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(host::table_notice(c.message), c.notice) << c.message;
}

TEST(TableNotice, EachNewMessageOfTheRunIsSaidOnce) {
    pc::boot_for_test();
    host::notices().clear();
    host::TableNotices watch;
    watch.poll();
    EXPECT_EQ(host::notices().shown(0), "");
    pc::printf("PIPEWELL\n");  // the banner's text is not an error
    pc::error_printf("pipewell: cannot save the high-score table (score.dat: Read-only file system)\n");
    watch.poll();
    watch.poll();
    EXPECT_EQ(host::notices().shown(0), "Table not saved: read-only file system");
    EXPECT_EQ(host::notices().next_change(0), host::kNoticeUs);  // said once: nothing waits behind it
    // A machine booted afresh starts its messages again from the first (its host polls long
    // before the game has anything to say).
    pc::boot_for_test();
    host::notices().clear();
    watch.poll();
    pc::error_printf("pipewell: another game has held the high-score table for 10 s; this game's table is not saved\n");
    watch.poll();
    EXPECT_EQ(host::notices().shown(0), "Table not saved: held by another game");
    host::notices().clear();
}

}  // namespace
