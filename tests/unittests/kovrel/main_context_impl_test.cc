/*
 * Drives MainContextImpl through command lines built from switch strings and checks what it
 * reports and what it writes into CefSettings, CefBrowserSettings and OsrRendererSettings.
 * ParseColor and ParseLeadingInt are tested first because the colour and frame-rate switches are
 * read through them. Each context registers itself as the process-wide MainContext while it lives,
 * and in this file each one ends before the next is built. Most cases are tables pairing switch
 * strings with expected values, so each rule appears both with and without the switches that
 * change it.
 */
#include "tests/kovrel/browser/main_context_impl.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "include/base/cef_logging.h"

namespace client {
namespace {

// Default colour for the window and settings records when no valid colour is chosen and Views is
// off.
const cef_color_t kWhite = 0xFFFFFFFF;
const cef_color_t kRed = 0xFFFF0000;

// InitFromString treats the first token as the program name, so a dummy executable is put in front
// to keep the first switch from being taken as the program.
CefRefPtr<CefCommandLine> CommandLine(const std::string& switches) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromString("Kovrel.exe " + switches);
  return command_line;
}

struct ColorCase {
  const char* text;
  cef_color_t expected;
};

class ParseColorTest : public testing::TestWithParam<ColorCase> {};

// Only black, blue, green, red and white are known, matched in any case; the whole text must
// match, so a surrounding space, an extra letter or a hex form all give 0.
TEST_P(ParseColorTest, KnowsTheFiveNamesInAnyCase) {
  EXPECT_EQ(GetParam().expected, ParseColor(GetParam().text))
      << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Table,
                         ParseColorTest,
                         testing::Values(ColorCase{"black", 0xFF000000},
                                         ColorCase{"blue", 0xFF0000FF},
                                         ColorCase{"green", 0xFF00FF00},
                                         ColorCase{"red", kRed},
                                         ColorCase{"white", kWhite},
                                         ColorCase{"Red", kRed},
                                         ColorCase{"RED", kRed},
                                         ColorCase{"bLuE", 0xFF0000FF},
                                         ColorCase{"purple", 0},
                                         ColorCase{"", 0},
                                         ColorCase{" red", 0},
                                         ColorCase{"red ", 0},
                                         ColorCase{"#ff0000", 0},
                                         ColorCase{"redd", 0}));

struct IntCase {
  const char* text;
  int expected;
};

class ParseLeadingIntTest : public testing::TestWithParam<IntCase> {};

// Leading spaces are skipped, one optional sign is read, then digits up to the first non-digit; no
// digits gives 0. Values past the int range clamp to INT_MAX or INT_MIN instead of wrapping, so
// twenty nines gives INT_MAX and "1 2" gives 1.
TEST_P(ParseLeadingIntTest, ReadsLikeAtoiWithoutOverflow) {
  EXPECT_EQ(GetParam().expected, ParseLeadingInt(GetParam().text))
      << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    ParseLeadingIntTest,
    testing::Values(IntCase{"45", 45},
                    IntCase{"45x", 45},
                    IntCase{"abc", 0},
                    IntCase{"", 0},
                    IntCase{"-5", -5},
                    IntCase{"+7", 7},
                    IntCase{"  12", 12},
                    IntCase{"1 2", 1},
                    IntCase{"-", 0},
                    IntCase{"x45", 0},
                    IntCase{"2147483647", INT_MAX},
                    IntCase{"99999999999999999999", INT_MAX},
                    IntCase{"-2147483648", INT_MIN},
                    IntCase{"-99999999999999999999", INT_MIN}));

TEST(MainContextImplTest, DefaultsWithoutSwitches) {
  MainContextImpl context(CommandLine(""), true);

  // Construction alone publishes the context through MainContext::Get, and no root window manager
  // exists yet.
  EXPECT_EQ(&context, MainContext::Get());
  EXPECT_EQ("kovrel://index.html", context.GetMainURL());
  EXPECT_FALSE(context.UseWindowlessRendering());
  EXPECT_FALSE(context.UseViews());
  EXPECT_FALSE(context.TouchEventsEnabled());
  EXPECT_EQ(kWhite, context.GetBackgroundColor());
  EXPECT_EQ(nullptr, context.GetRootWindowManager());

  CefSettings settings;
  context.PopulateSettings(&settings);
  EXPECT_EQ(0, settings.multi_threaded_message_loop);
  EXPECT_EQ(0, settings.external_message_pump);
  EXPECT_EQ(0, settings.windowless_rendering_enabled);
  EXPECT_TRUE(settings.cache_path.empty());
  EXPECT_EQ(kWhite, settings.background_color);

  CefBrowserSettings browser_settings;
  context.PopulateBrowserSettings(&browser_settings);
  // 30 is the fallback frame rate when no usable rate is given and shared textures are not in
  // effect.
  EXPECT_EQ(30, browser_settings.windowless_frame_rate);
  EXPECT_EQ(kWhite, browser_settings.background_color);
}

TEST(MainContextImplTest, ProcessWideRecordEndsWithTheContext) {
  {
    MainContextImpl context(CommandLine(""), true);
    EXPECT_EQ(&context, MainContext::Get());
  }
  // Destruction clears the process-wide pointer, so a later Get sees null rather than a destroyed
  // context.
  EXPECT_EQ(nullptr, MainContext::Get());
}

struct UrlCase {
  const char* switches;
  const char* expected;
};

class MainUrlTest : public testing::TestWithParam<UrlCase> {};

// The order of choice is a non-empty --url, then the draggable page when Views and a hidden frame
// are both in effect, then the built-in index page.
TEST_P(MainUrlTest, ChoosesTheFirstPage) {
  MainContextImpl context(CommandLine(GetParam().switches), true);
  EXPECT_EQ(GetParam().expected, context.GetMainURL()) << GetParam().switches;
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    MainUrlTest,
    testing::Values(
        UrlCase{"", "kovrel://index.html"},
        UrlCase{"--url=http://example.test/a", "http://example.test/a"},
        UrlCase{"--url=", "kovrel://index.html"},
        UrlCase{"--use-views --hide-frame", "http://tests/draggable"},
        // A given URL wins over the draggable page, even an empty one.
        UrlCase{"--use-views --hide-frame --url=kovrel://treesize.html",
                "kovrel://treesize.html"},
        UrlCase{"--use-views --hide-frame --url=", "kovrel://index.html"},
        UrlCase{"--hide-frame", "kovrel://index.html"},
        UrlCase{"--use-views", "kovrel://index.html"},
        // Off-screen rendering turns Views off, and with it the draggable
        // page.
        UrlCase{"--use-views --hide-frame --off-screen-rendering-enabled",
                "kovrel://index.html"}));

struct FrameRateCase {
  const char* switches;
  int expected;
};

class FrameRateTest : public testing::TestWithParam<FrameRateCase> {};

// Both records must carry the same rate. The rate switch counts only with off-screen rendering;
// its text goes through ParseLeadingInt and is used only if above zero, so "45x" gives 45 and "1"
// gives 1, while "abc", "0" and "-5" fall back to 30, or to 60 when shared textures are on.
TEST_P(FrameRateTest, ReachesBrowserAndOffScreenSettings) {
  MainContextImpl context(CommandLine(GetParam().switches), true);

  CefBrowserSettings browser_settings;
  context.PopulateBrowserSettings(&browser_settings);
  EXPECT_EQ(GetParam().expected, browser_settings.windowless_frame_rate)
      << GetParam().switches;

  OsrRendererSettings osr_settings;
  context.PopulateOsrSettings(&osr_settings);
  EXPECT_EQ(GetParam().expected, osr_settings.begin_frame_rate)
      << GetParam().switches;
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    FrameRateTest,
    testing::Values(
        FrameRateCase{"", 30},
        FrameRateCase{"--off-screen-rendering-enabled", 30},
        FrameRateCase{"--off-screen-rendering-enabled "
                      "--off-screen-frame-rate=45",
                      45},
        FrameRateCase{"--off-screen-rendering-enabled "
                      "--off-screen-frame-rate=45x",
                      45},
        FrameRateCase{"--off-screen-rendering-enabled "
                      "--off-screen-frame-rate=abc",
                      30},
        FrameRateCase{"--off-screen-rendering-enabled "
                      "--off-screen-frame-rate=0",
                      30},
        FrameRateCase{"--off-screen-rendering-enabled "
                      "--off-screen-frame-rate=-5",
                      30},
        FrameRateCase{"--off-screen-rendering-enabled "
                      "--off-screen-frame-rate=1",
                      1},
        // Ignored without off-screen rendering.
        FrameRateCase{"--off-screen-frame-rate=45", 30},
        FrameRateCase{"--off-screen-frame-rate=45 --shared-texture-enabled",
                      30},
        // Shared textures raise the default, not a given rate.
        FrameRateCase{"--off-screen-rendering-enabled "
                      "--shared-texture-enabled",
                      60},
        FrameRateCase{"--off-screen-rendering-enabled "
                      "--shared-texture-enabled --off-screen-frame-rate=0",
                      60},
        FrameRateCase{"--off-screen-rendering-enabled "
                      "--shared-texture-enabled --off-screen-frame-rate=abc",
                      60},
        FrameRateCase{"--off-screen-rendering-enabled "
                      "--shared-texture-enabled --off-screen-frame-rate=20",
                      20}));

struct ColorSwitchCase {
  const char* switches;
  // The value expected from GetBackgroundColor.
  cef_color_t window_color;
  // What the framework, browsers and off-screen renderers are given; 0 means
  // nothing is written.
  cef_color_t browser_color;
};

class BackgroundColorTest : public testing::TestWithParam<ColorSwitchCase> {};

TEST_P(BackgroundColorTest, ReachesEverySettingsRecord) {
  const ColorSwitchCase& c = GetParam();
  MainContextImpl context(CommandLine(c.switches), true);
  EXPECT_EQ(c.window_color, context.GetBackgroundColor()) << c.switches;

  // A sentinel shows whether the field was written at all.
  const cef_color_t kUntouched = 0x12345678;

  // Each record is preset to the sentinel, so a row whose browser_color is 0 passes only if the
  // field was left alone, not if 0 was written into it.
  CefSettings settings;
  settings.background_color = kUntouched;
  context.PopulateSettings(&settings);
  EXPECT_EQ(c.browser_color ? c.browser_color : kUntouched,
            settings.background_color)
      << c.switches;

  CefBrowserSettings browser_settings;
  browser_settings.background_color = kUntouched;
  context.PopulateBrowserSettings(&browser_settings);
  EXPECT_EQ(c.browser_color ? c.browser_color : kUntouched,
            browser_settings.background_color)
      << c.switches;

  OsrRendererSettings osr_settings;
  osr_settings.background_color = kUntouched;
  context.PopulateOsrSettings(&osr_settings);
  EXPECT_EQ(c.browser_color ? c.browser_color : kUntouched,
            osr_settings.background_color)
      << c.switches;
}

// A known name sets the colour in any case, an unknown name falls back to white, and under Views
// with no valid name the result is 0 everywhere.
INSTANTIATE_TEST_SUITE_P(
    Table,
    BackgroundColorTest,
    testing::Values(
        ColorSwitchCase{"", kWhite, kWhite},
        ColorSwitchCase{"--background-color=Red", kRed, kRed},
        ColorSwitchCase{"--background-color=purple", kWhite, kWhite},
        ColorSwitchCase{"--background-color=black", 0xFF000000, 0xFF000000},
        // Views windows paint their own background when none is chosen.
        ColorSwitchCase{"--use-views", 0, 0},
        ColorSwitchCase{"--use-views --background-color=purple", 0, 0},
        ColorSwitchCase{"--use-views --background-color=blue", 0xFF0000FF,
                        0xFF0000FF},
        // Transparent painting leaves the browsers without any colour.
        ColorSwitchCase{"--off-screen-rendering-enabled "
                        "--transparent-painting-enabled",
                        kWhite, 0},
        ColorSwitchCase{"--off-screen-rendering-enabled "
                        "--transparent-painting-enabled --background-color=red",
                        kRed, 0},
        // ... but only off screen.
        ColorSwitchCase{"--transparent-painting-enabled", kWhite, kWhite}));

// Routes log output into a list while this object lives: the constructor installs a sink that
// captures this, and the destructor removes it, so the sink never outlives the list. It must be
// created before the context whose messages are counted.
class LogCapture {
 public:
  LogCapture() {
    cef_logging::SetLogSinkForTesting([this](int severity, const char* file,
                                             int line,
                                             const std::string& message) {
      entries_.push_back({severity, message});
    });
  }
  ~LogCapture() { cef_logging::SetLogSinkForTesting(nullptr); }

  // Counts entries of exactly this severity whose message contains the text anywhere, so extra
  // text around it does not matter.
  int Count(int severity, const std::string& text) const {
    int count = 0;
    for (const auto& entry : entries_) {
      if (entry.severity == severity &&
          entry.message.find(text) != std::string::npos) {
        ++count;
      }
    }
    return count;
  }

 private:
  struct Entry {
    int severity;
    std::string message;
  };
  std::vector<Entry> entries_;
};

// Matched as a substring of the logged message.
const char kViewsConflict[] =
    "Windowless rendering is not supported by the Views framework.";

// With both modes asked for, off-screen rendering is kept, Views is dropped, and the error is
// already logged by the end of construction.
TEST(MainContextImplTest, OffScreenRenderingWinsOverViewsAndSaysSoOnce) {
  LogCapture log;
  MainContextImpl context(
      CommandLine("--off-screen-rendering-enabled --use-views"), true);

  EXPECT_EQ(1, log.Count(cef_logging::LOG_ERROR, kViewsConflict));
  EXPECT_FALSE(context.UseViews());
  EXPECT_TRUE(context.UseWindowlessRendering());
  // Without Views the native window needs a colour.
  EXPECT_EQ(kWhite, context.GetBackgroundColor());

  // Asking again does not repeat the message.
  CefSettings settings;
  context.PopulateSettings(&settings);
  OsrRendererSettings osr_settings;
  context.PopulateOsrSettings(&osr_settings);
  EXPECT_EQ(1, log.Count(cef_logging::LOG_ERROR, kViewsConflict));
  // The settled off-screen mode reaches the framework settings.
  EXPECT_EQ(1, settings.windowless_rendering_enabled);
}

TEST(MainContextImplTest, NoConflictMessageWhenOnlyOneModeIsAsked) {
  // One capture spans both contexts, so a message from either would be counted.
  LogCapture log;
  {
    MainContextImpl views(CommandLine("--use-views"), true);
    EXPECT_TRUE(views.UseViews());
  }
  {
    MainContextImpl osr(CommandLine("--off-screen-rendering-enabled"), true);
    EXPECT_FALSE(osr.UseViews());
  }
  EXPECT_EQ(0, log.Count(cef_logging::LOG_ERROR, kViewsConflict));
}

struct LoopSwitchCase {
  const char* switches;
  int multi_threaded;
  int external_pump;
};

class MessageLoopSettingsTest : public testing::TestWithParam<LoopSwitchCase> {
};

// With both loop switches, the multi-threaded loop is chosen whatever their order, and the
// external pump stays 0.
TEST_P(MessageLoopSettingsTest, MultiThreadedLoopExcludesTheExternalPump) {
  MainContextImpl context(CommandLine(GetParam().switches), true);
  CefSettings settings;
  context.PopulateSettings(&settings);
  EXPECT_EQ(GetParam().multi_threaded, settings.multi_threaded_message_loop)
      << GetParam().switches;
  EXPECT_EQ(GetParam().external_pump, settings.external_message_pump)
      << GetParam().switches;
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    MessageLoopSettingsTest,
    testing::Values(
        LoopSwitchCase{"", 0, 0},
        LoopSwitchCase{"--multi-threaded-message-loop", 1, 0},
        LoopSwitchCase{"--external-message-pump", 0, 1},
        LoopSwitchCase{"--multi-threaded-message-loop --external-message-pump",
                       1, 0},
        LoopSwitchCase{"--external-message-pump --multi-threaded-message-loop",
                       1, 0}));

// The cache path is passed through unchanged, and off-screen mode turns windowless rendering on in
// the framework settings.
TEST(MainContextImplTest, PopulateSettingsCarriesCachePathAndOffScreenMode) {
  MainContextImpl context(
      CommandLine("--cache-path=C:\\cache --off-screen-rendering-enabled"),
      true);
  CefSettings settings;
  context.PopulateSettings(&settings);
  EXPECT_EQ("C:\\cache", settings.cache_path.ToString());
  EXPECT_EQ(1, settings.windowless_rendering_enabled);
}

TEST(MainContextImplTest, PopulateSettingsLeavesOtherFieldsAlone) {
  MainContextImpl context(CommandLine(""), true);
  CefSettings settings;
  // Arbitrary nonzero presets; fields the context does not set must keep what the caller put
  // there.
  settings.no_sandbox = 1;
  settings.remote_debugging_port = 9222;
  settings.windowless_rendering_enabled = 1;
  context.PopulateSettings(&settings);
  EXPECT_EQ(1, settings.no_sandbox);
  EXPECT_EQ(9222, settings.remote_debugging_port);
  // Windowless rendering is only ever switched on, never off.
  EXPECT_EQ(1, settings.windowless_rendering_enabled);
}

struct OsrCase {
  const char* switches;
  bool show_update_rect;
  bool shared_texture;
  bool external_begin_frame;
};

class OsrSettingsTest : public testing::TestWithParam<OsrCase> {};

// Shared textures and external begin frames need off-screen rendering to take effect, while
// --show-update-rect is honoured on its own, as the second row shows.
TEST_P(OsrSettingsTest, FollowTheirSwitchesOnlyOffScreen) {
  MainContextImpl context(CommandLine(GetParam().switches), true);
  OsrRendererSettings settings;
  context.PopulateOsrSettings(&settings);
  EXPECT_EQ(GetParam().show_update_rect, settings.show_update_rect)
      << GetParam().switches;
  EXPECT_EQ(GetParam().shared_texture, settings.shared_texture_enabled)
      << GetParam().switches;
  EXPECT_EQ(GetParam().external_begin_frame,
            settings.external_begin_frame_enabled)
      << GetParam().switches;
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    OsrSettingsTest,
    testing::Values(
        OsrCase{"", false, false, false},
        OsrCase{"--show-update-rect", true, false, false},
        OsrCase{"--shared-texture-enabled --external-begin-frame-enabled",
                false, false, false},
        OsrCase{"--off-screen-rendering-enabled --shared-texture-enabled",
                false, true, false},
        OsrCase{"--off-screen-rendering-enabled "
                "--external-begin-frame-enabled --show-update-rect",
                true, false, true}));

struct TouchCase {
  const char* switches;
  bool enabled;
};

class TouchEventsTest : public testing::TestWithParam<TouchCase> {};

// Only the exact lower-case value "enabled" turns touch on; another case, another value or the
// bare switch with no value leaves it off.
TEST_P(TouchEventsTest, OnlyTheExactValueEnables) {
  MainContextImpl context(CommandLine(GetParam().switches), true);
  EXPECT_EQ(GetParam().enabled, context.TouchEventsEnabled())
      << GetParam().switches;
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    TouchEventsTest,
    testing::Values(TouchCase{"", false},
                    TouchCase{"--touch-events=enabled", true},
                    TouchCase{"--touch-events=Enabled", false},
                    TouchCase{"--touch-events=disabled", false},
                    TouchCase{"--touch-events", false}));

// The directory must end in a backslash, because the log file name is appended with no separator;
// a colon at index 1 means the path starts with a drive letter.
TEST(MainContextImplTest, WorkingDirectoryAndConsoleLogAreUnderTheCurrentDir) {
  MainContextImpl context(CommandLine(""), true);
  const std::string dir = context.GetAppWorkingDirectory();
  ASSERT_GE(dir.size(), 3u);
  EXPECT_EQ('\\', dir.back());
  EXPECT_EQ(':', dir[1]) << dir;  // A drive path under this platform.
  EXPECT_EQ(dir + "console.log", context.GetConsoleLogPath());
}

// Only the file name at the end and a drive-letter start are checked, since the documents folder
// differs between machines.
TEST(MainContextImplTest, DownloadPathIsInTheDocumentsFolder) {
  MainContextImpl context(CommandLine(""), true);
  const std::string path = context.GetDownloadPath("report.pdf");
  const std::string suffix = "\\report.pdf";
  ASSERT_GT(path.size(), suffix.size());
  EXPECT_EQ(suffix, path.substr(path.size() - suffix.size()));
  EXPECT_EQ(':', path[1]) << path;
}

// Each name is cut to its last component, splitting on both slash kinds and dropping a drive
// prefix such as "C:", so every name in the first list yields the same path as plain "x.exe". A
// last component of "." or ".." yields the folder itself.
TEST(MainContextImplTest, DownloadNameCannotLeaveTheDocumentsFolder) {
  MainContextImpl context(CommandLine(""), true);
  const std::string plain = context.GetDownloadPath("x.exe");
  ASSERT_FALSE(plain.empty());
  // Removing the file name leaves the folder with its trailing separator, which is what the names
  // that point at no file must produce.
  const std::string folder = plain.substr(0, plain.size() - strlen("x.exe"));

  for (const char* name : {"..\\..\\x.exe", "../x.exe", "C:\\Windows\\x.exe",
                           "C:x.exe", "sub\\dir/x.exe"}) {
    EXPECT_EQ(plain, context.GetDownloadPath(name)) << name;
  }
  for (const char* name : {"..", ".", "a\\.."})
    EXPECT_EQ(folder, context.GetDownloadPath(name)) << name;
}

}  // namespace
}  // namespace client
