/*
 * Runs the Windows common open or save dialog modally for a browser file request and turns the
 * user's choice back into paths and a filter index. RunFileDialogModal initializes COM for the
 * call, creates an open or save dialog from the mode's type bits, and sets its options, start
 * folder, file name and file types. ToDialogFilter turns each accept filter into a shown name and
 * a wildcard pattern, and ItemPath reads a file-system path from each chosen shell item. The
 * dialog's 1-based file type index is mapped back to the caller's filter index through a parallel
 * vector, and the added all-files entry maps to 0.
 */
#include "engine/windows/file_dialog_win.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

namespace engine {

namespace {

// One entry of the dialog's file type list: the shown name and a semicolon-separated wildcard
// pattern.
struct DialogFilter {
  std::wstring name;
  std::wstring pattern;
};

// "image/png" style types have no extension list here; ".txt" and
// "Text files|.txt;.log" do.
bool ToDialogFilter(const std::wstring& filter, DialogFilter* out) {
  // Without a bar the whole filter is the extension list and the name stays empty, so the pattern
  // is also used as the name.
  std::wstring name, extensions = filter;
  size_t bar = filter.find(L'|');
  if (bar != std::wstring::npos) {
    name = filter.substr(0, bar);
    extensions = filter.substr(bar + 1);
  }
  std::wstring pattern;
  size_t start = 0;
  // The loop runs while start is at most the size, so a trailing empty piece is still visited. A
  // piece is kept only if it starts with a dot, is longer than the dot, and holds no wildcard or
  // path characters. Example: "Text files|.txt;.log" gives the name "Text files" and the pattern
  // "*.txt;*.log", while "image/png" keeps nothing and the function returns false.
  while (start <= extensions.size()) {
    size_t end = extensions.find(L';', start);
    if (end == std::wstring::npos)
      end = extensions.size();
    std::wstring ext = extensions.substr(start, end - start);
    if (ext.size() > 1 && ext[0] == L'.' &&
        ext.find_first_of(L"*?\\/:") == std::wstring::npos) {
      if (!pattern.empty())
        pattern += L";";
      pattern += L"*" + ext;
    }
    start = end + 1;
  }
  if (pattern.empty())
    return false;
  out->name = name.empty() ? pattern : name;
  out->pattern = pattern;
  return true;
}

// Returns the item's file-system path, or an empty string for a null item or one without such a
// path; the shell-allocated name is freed after it is copied.
std::wstring ItemPath(IShellItem* item) {
  std::wstring path;
  PWSTR raw = nullptr;
  if (item && SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &raw))) {
    path = raw;
    CoTaskMemFree(raw);
  }
  return path;
}

}  // namespace

FileDialogResult RunFileDialogModal(HWND owner,
                                    cef_file_dialog_mode_t mode,
                                    const std::wstring& title,
                                    const std::wstring& default_path,
                                    const std::vector<std::wstring>& filters,
                                    int selected_filter) {
  FileDialogResult result;
  // Only a successful initialization is balanced by CoUninitialize, on each return path.
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // The low bits select the dialog type; flags such as the overwrite prompt sit above the mask.
  const int type = mode & FILE_DIALOG_TYPE_MASK;
  const bool save = type == FILE_DIALOG_SAVE;
  IFileDialog* dialog = nullptr;
  HRESULT hr = CoCreateInstance(
      save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
      CLSCTX_INPROC_SERVER, save ? IID_IFileSaveDialog : IID_IFileOpenDialog,
      reinterpret_cast<void**>(&dialog));
  if (FAILED(hr) || !dialog) {
    result.error = "the system file dialog is not available";
    if (SUCCEEDED(init))
      CoUninitialize();
    return result;
  }

  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Chosen items must be file-system items, since ItemPath reads them with SIGDN_FILESYSPATH.
  options |= FOS_FORCEFILESYSTEM;
  if (type == FILE_DIALOG_OPEN_MULTIPLE)
    options |= FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST;
  else if (type == FILE_DIALOG_OPEN_FOLDER)
    options |= FOS_PICKFOLDERS;
  else if (type == FILE_DIALOG_OPEN)
    options |= FOS_FILEMUSTEXIST;
  // A save dialog prompts before overwriting only when the caller's flag asks for it; otherwise
  // the option is cleared even if the default set it.
  if (save && (mode & FILE_DIALOG_OVERWRITEPROMPT_FLAG))
    options |= FOS_OVERWRITEPROMPT;
  else if (save)
    options &= ~FOS_OVERWRITEPROMPT;
  dialog->SetOptions(options);
  if (!title.empty())
    dialog->SetTitle(title.c_str());

  if (!default_path.empty()) {
    DWORD attributes = GetFileAttributesW(default_path.c_str());
    // An existing directory becomes the start folder as it is. Anything else is split at the last
    // slash or backslash: "C:\docs\a.txt" gives the folder "C:\docs" and the file "a.txt", and a
    // bare "a.txt" gives only a file name.
    std::wstring folder = default_path, file;
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      size_t slash = default_path.find_last_of(L"\\/");
      folder =
          slash == std::wstring::npos ? L"" : default_path.substr(0, slash);
      file = slash == std::wstring::npos ? default_path
                                         : default_path.substr(slash + 1);
    }
    IShellItem* folder_item = nullptr;
    if (!folder.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr,
                                              IID_PPV_ARGS(&folder_item)))) {
      dialog->SetFolder(folder_item);
      folder_item->Release();
    }
    if (!file.empty() && type != FILE_DIALOG_OPEN_FOLDER)
      dialog->SetFileName(file.c_str());
  }

  // Only filters that produce a pattern are offered, so dialog entries and |filters| can have
  // different indexes; dialog_to_filter records the |filters| index of each dialog entry.
  std::vector<DialogFilter> dialog_filters;
  std::vector<int> dialog_to_filter;  // index into |filters|
  if (type != FILE_DIALOG_OPEN_FOLDER) {
    for (size_t i = 0; i < filters.size(); ++i) {
      DialogFilter filter;
      if (ToDialogFilter(filters[i], &filter)) {
        dialog_filters.push_back(filter);
        dialog_to_filter.push_back(static_cast<int>(i));
      }
    }
    if (!dialog_filters.empty()) {
      // All files is appended last and maps to -1, which is reported back as filter 0.
      dialog_filters.push_back(DialogFilter{L"All files", L"*.*"});
      dialog_to_filter.push_back(-1);
      // The specs point into the strings of dialog_filters, which stay unchanged while
      // SetFileTypes reads them.
      std::vector<COMDLG_FILTERSPEC> raw;
      for (const DialogFilter& filter : dialog_filters)
        raw.push_back(
            COMDLG_FILTERSPEC{filter.name.c_str(), filter.pattern.c_str()});
      dialog->SetFileTypes(static_cast<UINT>(raw.size()), raw.data());
      // The dialog index is 1-based and defaults to the first entry. Example: if filters 0 and 2
      // were kept and selected_filter is 2, the index becomes 2.
      UINT index = 1;
      for (size_t i = 0; i < dialog_to_filter.size(); ++i) {
        if (dialog_to_filter[i] == selected_filter)
          index = static_cast<UINT>(i + 1);
      }
      dialog->SetFileTypeIndex(index);
    }
  }

  // Show blocks until the user closes the dialog.
  hr = dialog->Show(owner);
  if (SUCCEEDED(hr)) {
    UINT index = 0;
    // The returned index is range-checked against the map before it is used.
    if (!dialog_filters.empty() &&
        SUCCEEDED(dialog->GetFileTypeIndex(&index)) && index >= 1 &&
        index <= dialog_to_filter.size()) {
      result.selected_filter =
          dialog_to_filter[index - 1] < 0 ? 0 : dialog_to_filter[index - 1];
    }
    if (type == FILE_DIALOG_OPEN_MULTIPLE) {
      IShellItemArray* items = nullptr;
      if (SUCCEEDED(
              static_cast<IFileOpenDialog*>(dialog)->GetResults(&items))) {
        DWORD count = 0;
        items->GetCount(&count);
        for (DWORD i = 0; i < count; ++i) {
          IShellItem* item = nullptr;
          if (SUCCEEDED(items->GetItemAt(i, &item))) {
            std::wstring path = ItemPath(item);
            if (!path.empty())
              result.paths.push_back(path);
            item->Release();
          }
        }
        items->Release();
      }
    } else {
      IShellItem* item = nullptr;
      if (SUCCEEDED(dialog->GetResult(&item))) {
        std::wstring path = ItemPath(item);
        if (!path.empty())
          result.paths.push_back(path);
        item->Release();
      }
    }
  } else if (hr != HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
    // Cancelling leaves paths empty and error unset; only other failure codes are reported in the
    // error text.
    result.error = "the file dialog failed (" + std::to_string(hr) + ")";
  }
  dialog->Release();
  if (SUCCEEDED(init))
    CoUninitialize();
  return result;
}

}  // namespace engine
