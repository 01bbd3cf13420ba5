/*
 * Checks how a folder named on the command line steers startup. MainContextImpl picks the TreeSize
 * page and stores the folder in selected_folder, while folder_analysis::StartupFolder turns the
 * argument into an absolute folder path or an empty string. Each test gets a fresh, empty folder
 * under the temporary directory. selected_folder is saved and set to a known value before each
 * test and restored after, so the global never carries state from one test to the next.
 */
#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "include/cef_command_line.h"
#include "tests/kovrel/browser/folder_analysis_handler_rules.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/browser/main_context_impl.h"

namespace client {
namespace {

// A folder of its own under the temporary folder, gone after the test.
class StartupFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_folder_ = selected_folder;
    selected_folder = "C:\\previous";
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // The process id in the name keeps concurrent test runs apart; CreateDirectoryW fails if the
    // folder already exists.
    folder_ = std::wstring(temp) + L"kovrel_startup_" +
              std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    // The test folder never has spaces, so it needs no quotes (a quoted
    // trailing backslash would escape the closing quote).
    ASSERT_EQ(std::wstring::npos, folder_.find(L' '));
  }
  void TearDown() override {
    // RemoveDirectoryW removes only an empty folder, and no test here creates anything inside it.
    RemoveDirectoryW(folder_.c_str());
    selected_folder = saved_folder_;
  }

  // InitFromString reads a whole command line, so a program name goes first to take the place of
  // the first token.
  static CefRefPtr<CefCommandLine> CommandLine(const std::wstring& rest) {
    CefRefPtr<CefCommandLine> command_line =
        CefCommandLine::CreateCommandLine();
    command_line->InitFromString(L"Kovrel.exe " + rest);
    return command_line;
  }

  std::string Folder() const { return CefString(folder_).ToString(); }

  std::wstring folder_;
  std::string saved_folder_;
};

TEST_F(StartupFolderTest, FolderArgumentOpensTreeSize) {
  MainContextImpl context(CommandLine(folder_), true);
  EXPECT_EQ("kovrel://TreeSize.html", context.GetMainURL());
  EXPECT_EQ(Folder(), selected_folder);
}

TEST_F(StartupFolderTest, ExplicitUrlWinsButTheFolderIsStillChosen) {
  MainContextImpl context(
      CommandLine(L"--url=kovrel://FileExplorer.html " + folder_), true);
  EXPECT_EQ("kovrel://FileExplorer.html", context.GetMainURL());
  EXPECT_EQ(Folder(), selected_folder);
}

TEST_F(StartupFolderTest, MissingFolderKeepsTheStartPage) {
  // A path that does not exist leaves both the start page and the previous selected_folder
  // untouched.
  MainContextImpl context(CommandLine(folder_ + L"\\does_not_exist"), true);
  EXPECT_EQ("kovrel://index.html", context.GetMainURL());
  EXPECT_EQ("C:\\previous", selected_folder);
}

TEST_F(StartupFolderTest, NoArgumentChangesNothing) {
  MainContextImpl context(CommandLine(L"--off-screen-frame-rate=30"), true);
  EXPECT_EQ("kovrel://index.html", context.GetMainURL());
  EXPECT_EQ("C:\\previous", selected_folder);
}

TEST_F(StartupFolderTest, PathIsMadeAbsoluteWithoutTrailingBackslash) {
  // Two trailing backslashes are dropped entirely, giving the same string as Folder().
  EXPECT_EQ(Folder(),
            folder_analysis::StartupFolder(CommandLine(folder_ + L"\\\\")));
  // A file is not a folder.
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The program's own executable exists but is a file, so the result is empty.
  EXPECT_EQ("", folder_analysis::StartupFolder(
                    CommandLine(L"\"" + std::wstring(self) + L"\"")));
  // Relative to the current folder.
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  // The current directory is process-wide, so it is set back right after the call, before anything
  // is checked.
  ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
  const std::string relative =
      folder_analysis::StartupFolder(CommandLine(L"."));
  SetCurrentDirectoryW(current);
  EXPECT_EQ(Folder(), relative);
}

TEST_F(StartupFolderTest, DriveRootKeepsItsBackslash) {
  // A drive root keeps its backslash, because C: alone would name the drive's current directory
  // rather than its root.
  EXPECT_EQ("C:\\", folder_analysis::StartupFolder(CommandLine(L"C:\\")));
}

}  // namespace
}  // namespace client
