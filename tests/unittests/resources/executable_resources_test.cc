// Reads the built Kovrel.exe back as a file and checks what Windows and the user see of
// it: a 64-bit GUI image, its version block, manifest, menu and strings.

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/kovrel/resources/resource.h"

namespace {

// Filled by wmain from the first argument left over after gtest removes its own flags; if it stays
// empty, every fixture's SetUp fails.
std::wstring g_exe_path;

std::vector<char> ReadFileBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  // Reads the whole file as raw bytes; a path that cannot be opened yields an empty vector, which
  // the size check at the caller catches.
  return std::vector<char>(std::istreambuf_iterator<char>(in),
                           std::istreambuf_iterator<char>());
}

class ExecutableResources : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(g_exe_path.empty()) << "pass the path of Kovrel.exe";
    // Maps the image only as data and resources, so the executable's code never runs while its
    // resources are looked up.
    module_ = LoadLibraryExW(g_exe_path.c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "cannot load " << GetLastError();
  }
  void TearDown() override {
    if (module_)
      FreeLibrary(module_);
  }

  // Reads one value from the version block's string table; the fixed table name in the query means
  // keys under any other table are not found.
  std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* name) {
    std::wstring query = L"\\StringFileInfo\\040904b0\\";
    query += name;
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(),
                        reinterpret_cast<void**>(&value), &length))
      return L"<missing>";
    // The last counted character is dropped as the terminator; a zero length gives an empty string
    // instead of wrapping the unsigned count around.
    return std::wstring(value, length ? length - 1 : 0);
  }

  HMODULE module_ = nullptr;
};

TEST_F(ExecutableResources, IsA64BitGuiImage) {
  std::vector<char> bytes = ReadFileBytes(g_exe_path);
  // Guards the header casts below against a file that is empty or too short to hold them.
  ASSERT_GT(bytes.size(), 0x400u);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
  ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  // e_lfanew is the file offset of the NT headers; reading them as the 64-bit layout is only valid
  // once Machine and Magic below agree.
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
  ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST_F(ExecutableResources, VersionBlock) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(g_exe_path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(g_exe_path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\",
                             reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG puts its second argument in the high word, so the expected file version has 86 in its
  // high half and 0 in its low half.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 86));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 21));
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 86));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 21));

  // Layout of each entry in the Translation value: a language word followed by a code-page word;
  // only the first entry is checked.
  struct Translation {
    WORD language;
    WORD code_page;
  }* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  EXPECT_EQ(translation->language, 1033);

  EXPECT_EQ(VersionString(block, L"FileDescription"), L"Kovrel");
  EXPECT_EQ(VersionString(block, L"ProductName"), L"Kovrel");
  EXPECT_EQ(VersionString(block, L"InternalName"), L"Kovrel");
  EXPECT_EQ(VersionString(block, L"OriginalFilename"), L"Kovrel.exe");
  EXPECT_EQ(VersionString(block, L"FileVersion"), L"");
  EXPECT_EQ(VersionString(block, L"ProductVersion"), L"");
  EXPECT_NE(VersionString(block, L"LegalCopyright").find(L"Kovrel"), std::wstring::npos);
}

TEST_F(ExecutableResources, ManifestDeclaresControlsInvokerAndSupportedSystems) {
  HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_NE(found, nullptr);
  HGLOBAL loaded = LoadResource(module_, found);
  // A manifest resource has no terminator, so the string is built from the resource size and not
  // from a null search.
  std::string manifest(static_cast<const char*>(LockResource(loaded)),
                       SizeofResource(module_, found));
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  const char* systems[] = {
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10
  };
  for (const char* id : systems)
    EXPECT_NE(manifest.find(id), std::string::npos) << id;
  // The process turns DPI aware at run time; the manifest must not pre-empt that.
  EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
}

TEST_F(ExecutableResources, StringsAndIcons) {
  wchar_t text[64] = {};
  // LoadStringW returns the number of characters copied, or 0 when the id has no string; the
  // 64-character buffer truncates longer text.
  ASSERT_GT(LoadStringW(module_, IDS_APP_TITLE, text, 64), 0);
  EXPECT_STREQ(text, L"Kovrel");
  ASSERT_GT(LoadStringW(module_, IDS_WINDOW_CLASS, text, 64), 0);
  EXPECT_STREQ(text, L"Kovrel");
  EXPECT_NE(FindResourceW(module_, MAKEINTRESOURCEW(IDI_KOVREL), RT_GROUP_ICON), nullptr);
  EXPECT_NE(FindResourceW(module_, MAKEINTRESOURCEW(IDI_SMALL), RT_GROUP_ICON), nullptr);
}

// Looks the item up by position (TRUE) and asks only for its text; if the call fails, the
// zero-filled buffer makes the result an empty string.
std::wstring MenuText(HMENU menu, UINT position) {
  wchar_t text[64] = {};
  MENUITEMINFOW info = {sizeof(info)};
  info.fMask = MIIM_STRING;
  info.dwTypeData = text;
  info.cch = 64;
  GetMenuItemInfoW(menu, position, TRUE, &info);
  return text;
}

TEST_F(ExecutableResources, MenuHomeAndFile) {
  HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(IDC_KOVREL));
  ASSERT_NE(menu, nullptr);
  // The top-level menu has exactly two entries: Home, a command with its own id, and File, a
  // submenu opened at 329.
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_EQ(MenuText(menu, 0), L"&Home");
  EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(ID_HOME));
  EXPECT_EQ(MenuText(menu, 1), L"&File");

  HMENU file = GetSubMenu(menu, 1);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(MenuText(file, 0), L"Export as PDF");
  EXPECT_EQ(GetMenuItemID(file, 0), static_cast<UINT>(ID_EXPORT_PDF));
  // A separator has neither text nor id, so it is recognised only by its type bits, read here with
  // MIIM_FTYPE.
  MENUITEMINFOW separator = {sizeof(separator)};
  separator.fMask = MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfoW(file, 1, TRUE, &separator));
  EXPECT_TRUE(separator.fType & MFT_SEPARATOR);
  EXPECT_EQ(MenuText(file, 2), L"E&xit");
  EXPECT_EQ(GetMenuItemID(file, 2), static_cast<UINT>(IDM_EXIT));
  DestroyMenu(menu);
}

}  // namespace

// InitGoogleTest removes the gtest flags it recognises and lowers argc, so argv[1] is the first
// argument that is not a gtest flag.
int wmain(int argc, wchar_t** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc > 1)
    g_exe_path = argv[1];
  return RUN_ALL_TESTS();
}
