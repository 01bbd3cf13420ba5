// Writes what the content scheme serves for every catalog name, so that the
// page tests can hand exactly those bytes to a browser.
//
//   dump_content.exe FOLDER OUTPUT_DIR
//
// FOLDER becomes the chosen folder of the data scripts. For each NAME the
// tool writes OUTPUT_DIR\NAME.body and OUTPUT_DIR\NAME.mime.

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "include/cef_request.h"
#include "include/cef_response.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/browser/scheme_handler.h"

namespace {

const char* const kNames[] = {
    "data18.js",         "data0.js",      "jquery.3.4.1.min.js",
    "index.html",        "treesize.html", "fileextension.html",
    "fileexplorer.html", "d3.v3.min.js",  "logo.png",
    "logo2x.png",        "mainlogo.png",
};

// The first call asks for the needed size, which counts the terminating null, so "ab" gives 3 and
// the string holds 2 bytes; an empty or unconvertible argument gives an empty string.
std::string ToUtf8(const wchar_t* text) {
  int size =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1)
    return std::string();
  std::string out(size - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  return out;
}

// Binary mode and truncation make the file hold exactly these bytes, and the result is false if
// opening or writing failed.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool Dump(const char* name, const std::wstring& output_dir) {
  using client::scheme_handler::ContentSchemeHandler;
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(std::string("kovrel://") + name + "/");
  CefRefPtr<ContentSchemeHandler> handler = new ContentSchemeHandler();
  bool handle_request = false;
  // The handler is driven the way a browser drives it: Open, then the headers, then Read until it
  // reports no more data.
  if (!handler->Open(request, handle_request, nullptr)) {
    std::fprintf(stderr, "dump_content: %s was not served\n", name);
    return false;
  }
  CefRefPtr<CefResponse> response = CefResponse::Create();
  int64 length = 0;
  CefString redirect;
  handler->GetResponseHeaders(response, length, redirect);

  std::string body;
  char buffer[65536];
  int bytes_read = 0;
  while (handler->Read(buffer, sizeof(buffer), bytes_read, nullptr))
    body.append(buffer, bytes_read);
  // The body read must match the length announced in the headers; a mismatch counts as failure and
  // nothing is written.
  if (static_cast<int64>(body.size()) != length) {
    std::fprintf(stderr, "dump_content: %s announced %lld bytes, gave %zu\n",
                 name, static_cast<long long>(length), body.size());
    return false;
  }

  std::wstring base = output_dir + L"\\" + CefString(name).ToWString();
  if (!WriteBytes(base + L".body", body) ||
      !WriteBytes(base + L".mime", response->GetMimeType().ToString() + "\n")) {
    std::fprintf(stderr, "dump_content: cannot write %s\n", name);
    return false;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dump_content FOLDER OUTPUT_DIR\n");
    return 2;
  }
  client::selected_folder = ToUtf8(argv[1]);
  const std::wstring output_dir = argv[2];
  // An existing directory is fine; if the directory cannot be made, the writes in Dump fail and
  // report it.
  CreateDirectoryW(output_dir.c_str(), nullptr);

  bool ok = true;
  for (const char* name : kNames)
    ok = Dump(name, output_dir) && ok;
  return ok ? 0 : 1;
}
