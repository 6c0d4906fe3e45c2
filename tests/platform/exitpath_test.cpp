// The four ways out: what each prints, which handlers it takes out and in which order, the
// status it ends with.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/exitpath.hpp"
#include "gfx/palette.hpp"
#include "gfx/primitives.hpp"
#include "platform/multikey.hpp"
#include "platform/timer.hpp"
#include "support/fixture.hpp"

namespace {

std::optional<int> exit_status(const std::function<void()>& f) {
    try {
        f();
    } catch (const pc::ExitProgram& e) {
        return e.status;
    }
    return std::nullopt;
}

std::string banner_text() {
    std::string s(56, '\n');
    for (const auto& line : pw::banner) s += line;
    return s;
}

class WaysOut : public pwtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        pw::_setcon(0x13);
    }
    static void install_both() {
        pw::startsyscl();
        pw::openmkey();
    }
    // Both vectors back to the BIOS's, and text mode.
    static void expect_machine_put_back() {
        EXPECT_EQ(pc::getvect(8), pc::bios_isr08());
        EXPECT_EQ(pc::getvect(9), pc::bios_isr09());
        EXPECT_FALSE(pw::timer_installed());
        EXPECT_FALSE(pw::keyboard_installed());
        EXPECT_FALSE(pc::graphics_mode());
        EXPECT_EQ(pc::bios_get_mode() & 0xFF, 3);
    }
};

TEST_F(WaysOut, GoodbyeIsFiftySixNewlinesAndTenLinesOfEighty) {
    pw::_goodbye();
    const std::string& out = pc::text_screen();
    ASSERT_EQ(out.size(), 56u + 10u * 81u);
    EXPECT_EQ(out, banner_text());
    for (int i = 0; i < pw::kBannerLines; ++i) {
        const std::string line(pw::banner[i], 80);
        EXPECT_EQ(pw::banner[i][80], '\n');
        EXPECT_EQ(line.find('\n'), std::string::npos) << i;
        EXPECT_EQ(line.find('%'), std::string::npos) << i;
    }
    const auto line = [](int n) { return std::string(pw::banner[n - 1], 80); };
    EXPECT_EQ(line(1).substr(0, 53), std::string(20, ' ') + "PIPEWELL version \xE1 for Exhibition");
    EXPECT_EQ(line(1).substr(53), std::string(27, ' '));
    EXPECT_EQ(line(4).substr(0, 4), "****");
    EXPECT_EQ(line(4).substr(76), "****");
    EXPECT_EQ(line(5), std::string(80, '-'));
    EXPECT_EQ(line(6), std::string(29, ' ') + "VORN  Service Version" + std::string(30, ' '));
    EXPECT_EQ(line(9), std::string(80, ' '));
    for (int n : {2, 3, 4, 7, 8, 10}) EXPECT_NE(line(n).find("PIPEWELL"), std::string::npos) << n;
}

TEST_F(WaysOut, MissingFileBeforeStartUpHasNothingToRemove) {
    EXPECT_EQ(exit_status([] { pw::quit_missing("font.bmp"); }), 1);
    EXPECT_EQ(pc::text_screen(), "There is not font.bmp . . .\n" + banner_text());
    // The message is the program's error, the banner is not.
    EXPECT_EQ(pc::text_screen_errors(), (std::vector<pc::TextSpan>{{0, 28}}));
    expect_machine_put_back();
}

TEST_F(WaysOut, MissingFileDuringPlayTakesTheKeyboardOutFirst) {
    install_both();
    // A key byte waits for the next poll point. The first poll point of the way out comes as
    // the first handler is taken out: if that is the keyboard's, the byte never reaches it.
    pwtest::press(0x1E);
    EXPECT_EQ(exit_status([] { pw::quit_missing("water.bmp"); }), 1);
    EXPECT_EQ(pw::scancode[0x1E], 0) << "the keyboard handler was still in when the timer's went";
    EXPECT_EQ(pc::text_screen(), "There is not water.bmp . . .\n" + banner_text());
    expect_machine_put_back();
}

TEST_F(WaysOut, MissingFileNameIsPrintedAsGiven) {
    // The name is an argument of the message, never its format.
    EXPECT_EQ(exit_status([] { pw::quit_missing("100%s.vor"); }), 1);
    EXPECT_EQ(pc::text_screen().substr(0, 29), "There is not 100%s.vor . . .\n");
}

TEST_F(WaysOut, EscapeDuringAFadeEndsWithTheBanner) {
    install_both();
    pwtest::press(0x01);
    pwtest::deliver();
    EXPECT_EQ(exit_status([] { pw::_fade(3); }), 1);
    EXPECT_EQ(pc::text_screen(), banner_text());
    EXPECT_TRUE(pc::text_screen_errors().empty());
    expect_machine_put_back();
}

TEST_F(WaysOut, EscapeWayOutDirectly) {
    install_both();
    EXPECT_EQ(exit_status([] { pw::quit_escape(); }), 1);
    EXPECT_EQ(pc::text_screen(), banner_text());
    expect_machine_put_back();
}

TEST_F(WaysOut, FailedAllocationPrintsNoBannerAndReports255) {
    install_both();
    EXPECT_EQ(exit_status([] { pw::quit_alloc(); }), 255);
    EXPECT_EQ(pc::text_screen(), "\n\nmemory alloc error\a\n");
    EXPECT_EQ(pc::text_screen_errors(), (std::vector<pc::TextSpan>{{0, 22}}));
    expect_machine_put_back();
}

TEST_F(WaysOut, AClosedWindowLeavesThroughTheEscapeWayOut) {
    pw::install_quit_handler();
    install_both();
    pc::machine().request_quit();
    EXPECT_EQ(exit_status([] { (void)pc::clock(); }), 1);
    EXPECT_EQ(pc::text_screen(), banner_text());
    expect_machine_put_back();
}

}  // namespace
