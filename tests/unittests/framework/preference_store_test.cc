// A storage's preferences: registered names only, their types, defaults,
// nesting, observers, and values that outlive the store through its file.

#include <windows.h>

#include <string>

#include "engine/context/preference_store.h"
#include "gtest/gtest.h"
#include "include/cef_parser.h"

namespace {

using engine::PreferenceStore;

// The tests rely on the defaults of these two registered leaves: 16 for the font size and true for
// scripts.
const char kFontSize[] = "webkit.webprefs.default_font_size";
const char kScripts[] = "webkit.webprefs.javascript_enabled";

CefRefPtr<CefValue> Int(int value) {
  CefRefPtr<CefValue> v = CefValue::Create();
  v->SetInt(value);
  return v;
}

// Wraps the dictionary in a value so whole trees can be compared as JSON text.
std::string Json(CefRefPtr<CefDictionaryValue> dictionary) {
  CefRefPtr<CefValue> v = CefValue::Create();
  v->SetDictionary(dictionary);
  return CefWriteJSON(v, JSON_WRITER_DEFAULT);
}

// GetTempFileNameA with 0 creates the file to reserve a unique name. Deleting it leaves a free
// path, so the first store starts from defaults.
std::string TempFile() {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  char file[MAX_PATH];
  GetTempFileNameA(folder, "prf", 0, file);
  DeleteFileA(file);
  return file;
}

TEST(PreferenceStoreTest, NamesTypesAndDefaults) {
  // An empty path gives a store with no file behind it.
  PreferenceStore store("");
  EXPECT_TRUE(store.Has(kFontSize));
  EXPECT_TRUE(store.CanSet(kFontSize));
  // Only full leaf names are registered, not their prefixes.
  EXPECT_FALSE(store.Has("webkit.webprefs"));
  EXPECT_FALSE(store.Get("nothing"));
  EXPECT_EQ(16, store.Get(kFontSize)->GetInt());

  std::string error;
  EXPECT_FALSE(store.Set("nothing", Int(1), &error));
  EXPECT_EQ("Trying to modify an unregistered preference", error);
  error.clear();
  // A value of the wrong type is refused with an error, and the stored value stays at its default.
  EXPECT_FALSE(store.Set(kScripts, Int(0), &error));
  EXPECT_NE("", error);
  EXPECT_TRUE(store.Get(kScripts)->GetBool());

  // GetAll(false) holds only values set away from their default, nested by the dots in their
  // names. GetAll(true) adds every default.
  EXPECT_EQ("{}", Json(store.GetAll(false)));
  ASSERT_TRUE(store.Set(kFontSize, Int(20), &error));
  EXPECT_EQ(20, store.Get(kFontSize)->GetInt());
  EXPECT_EQ("{\"webkit\":{\"webprefs\":{\"default_font_size\":20}}}",
            Json(store.GetAll(false)));
  EXPECT_EQ(
      "{\"webkit\":{\"webprefs\":{\"default_fixed_font_size\":13,"
      "\"default_font_size\":20,\"javascript_enabled\":true}}}",
      Json(store.GetAll(true)));
  // Null restores the default.
  ASSERT_TRUE(store.Set(kFontSize, nullptr, &error));
  EXPECT_EQ(16, store.Get(kFontSize)->GetInt());
}

TEST(PreferenceStoreTest, ObserversHearChangesUntilRemoved) {
  PreferenceStore store("");
  std::string heard;
  const int key =
      store.AddObserver([&](const std::string& name) { heard += name + ";"; });
  std::string error;
  store.Set(kFontSize, Int(18), &error);
  // Failed sets are not reported, and after removal the set to 19 is not heard, so exactly one
  // name is expected.
  store.Set("nothing", Int(1), &error);
  store.RemoveObserver(key);
  store.Set(kFontSize, Int(19), &error);
  EXPECT_EQ(std::string(kFontSize) + ";", heard);
}

TEST(PreferenceStoreTest, ValuesOutliveTheStoreInItsFile) {
  const std::string file = TempFile();
  {
    // The store dies at the closing brace. The next store on the same path reads 22 back, while
    // unset names keep their defaults.
    PreferenceStore store(file);
    std::string error;
    ASSERT_TRUE(store.Set(kFontSize, Int(22), &error));
  }
  {
    PreferenceStore store(file);
    EXPECT_EQ(22, store.Get(kFontSize)->GetInt());
    EXPECT_TRUE(store.Get(kScripts)->GetBool());
  }
  // A damaged file, or values of another type, fall back to the defaults.
  for (const char* text :
       {"not json", "{\"webkit.webprefs.default_font_size\": \"big\"}"}) {
    // CREATE_ALWAYS truncates the file, so each text replaces what the stores wrote.
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(h);
    PreferenceStore store(file);
    EXPECT_EQ(16, store.Get(kFontSize)->GetInt()) << text;
  }
  DeleteFileA(file.c_str());
}

}  // namespace
