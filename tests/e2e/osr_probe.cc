// A second program that works Kovrel's off-screen window the way other
// applications and the system do:
//
//   osr_probe ime compose|commit|cancel
//       has an input method compose text in the window, commit or cancel
//       it (through osr_probe_hook.dll, run on the window's thread)
//   osr_probe drop-text <text> <x> <y>
//   osr_probe drop-file <windows path> <x> <y>
//       drags from this program onto the window's client point x, y with
//       OLE, and prints the effect the window chose
//   osr_probe catch <x> <y> <seconds>
//       shows a window at screen x, y that takes drops, and prints the URL
//       and text of the first one ("url=…", "text=…"); exit code 1 when
//       none comes in time

#include <windows.h>

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Drives the off-screen browser window from outside, the way other programs and the system would.
// The window is the first top-level window found that holds a child of class Client_OsrWindow. Ime
// posts a registered message that an injected message hook turns into input-method calls on the
// window's own thread. Drop runs an OLE drag onto the window, using an in-process data object and
// a drop source that glides the cursor. Catch opens its own drop target and waits for what the
// window drags out. Waits pump messages, because hook calls and OLE drops only happen inside a
// message loop.
HWND FindOsrWindow() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND top, LPARAM param) -> BOOL {
        HWND child = FindWindowExW(top, nullptr, L"Client_OsrWindow", nullptr);
        if (!child)
          return TRUE;
        *reinterpret_cast<HWND*>(param) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Runs this thread's message loop for about |milliseconds|. The deadline is compared as a signed
// difference, so GetTickCount wrapping around does not end the wait early or stretch it. Sleep(10)
// keeps the loop from spinning while the queue is empty.
void Pump(DWORD milliseconds) {
  const DWORD end = GetTickCount() + milliseconds;
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

int Ime(const std::wstring& what) {
  // These numbers must match the hook DLL's Command enum: 1 compose, 2 commit, 3 cancel. An
  // unknown word gives 0 and exit code 2.
  const WPARAM command = what == L"compose"  ? 1
                         : what == L"commit" ? 2
                         : what == L"cancel" ? 3
                                             : 0;
  if (!command) {
    fprintf(stderr, "unknown ime command\n");
    return 2;
  }
  HWND hwnd = FindOsrWindow();
  if (!hwnd) {
    fprintf(stderr, "no off-screen window\n");
    return 1;
  }
  wchar_t path[MAX_PATH];
  // The hook DLL is looked for beside this executable: the path is cut just after its last
  // backslash, so C:\t\osr_probe.exe becomes C:\t\osr_probe_hook.dll.
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dll = path;
  dll = dll.substr(0, dll.rfind(L'\\') + 1) + L"osr_probe_hook.dll";
  HMODULE module = LoadLibraryW(dll.c_str());
  // The plain name works because the hook exports GetMsgProc as extern "C".
  HOOKPROC proc =
      module ? reinterpret_cast<HOOKPROC>(GetProcAddress(module, "GetMsgProc"))
             : nullptr;
  if (!proc) {
    fprintf(stderr, "cannot load %ls\n", dll.c_str());
    return 1;
  }
  // Hooking only the window's thread makes the system load the DLL into the window's process.
  // There GetMsgProc sees the posted message as that thread takes it from its queue.
  const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, proc, module, thread);
  if (!hook) {
    fprintf(stderr, "SetWindowsHookEx failed: %lu\n", GetLastError());
    return 1;
  }
  // A registered message has the same number in every process for the same string, which is how
  // the hook recognises this post. wParam carries the command.
  PostMessageW(hwnd, RegisterWindowMessageW(L"Kovrel_OsrProbe"), command, 0);
  // The hook runs when the window's thread takes the message.
  Pump(1500);
  // The hook is removed only after the pump; removing it earlier could take it away before the
  // window's thread has taken the message.
  UnhookWindowsHookEx(hook);
  printf("ime %ls sent\n", what.c_str());
  return 0;
}

// The one format this program offers, in global memory.
class DataObject : public IDataObject {
 public:
  // The bytes are kept as given, and each GetData hands out a fresh copy of them.
  DataObject(CLIPFORMAT format, std::vector<char> bytes)
      : format_(format), bytes_(std::move(bytes)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
      *out = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts only keep OLE's AddRef and Release calls balanced; nothing is deleted, since Drop
  // keeps the object on its stack until DoDragDrop returns.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format,
                                    STGMEDIUM* medium) override {
    // The caller owns the new global block and frees it with ReleaseStgMedium, since
    // pUnkForRelease is null.
    if (QueryGetData(format) != S_OK)
      return DV_E_FORMATETC;
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    memcpy(GlobalLock(global), bytes_.data(), bytes_.size());
    GlobalUnlock(global);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = global;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    // Only the one clipboard format is accepted, with any tymed mask that includes TYMED_HGLOBAL;
    // aspect and index are not looked at.
    return format && format->cfFormat == format_ &&
                   (format->tymed & TYMED_HGLOBAL)
               ? S_OK
               : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*,
                                                  FORMATETC* out) override {
    // ptd is cleared as the interface asks, even though the call itself is not implemented.
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD,
                                          IEnumFORMATETC** out) override {
    // An lindex of -1 means the whole data. The shell's standard enumerator is built over this
    // single entry.
    FORMATETC format = {format_, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &format, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*,
                                    DWORD,
                                    IAdviseSink*,
                                    DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  LONG refs_ = 1;
  const CLIPFORMAT format_;
  const std::vector<char> bytes_;
};

// Moves the pointer to the target a step at each question, as a hand
// would, then lets go there.
class GlidingSource : public IDropSource {
 public:
  GlidingSource(POINT from, POINT to) : from_(from), to_(to) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
      *out = static_cast<IDropSource*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  // OLE asks this repeatedly while the drag runs, and each call is one step. Steps 1 to 10 move
  // the pointer a tenth of the way each. Steps 11 to 16 hold it over the target so the target gets
  // DragOver there, and step 17 drops. Example: from (100,300) to (100,100), step 5 sets (100, 300
  // + (-200)*5/10) = (100,200).
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
    if (escape)
      return DRAGDROP_S_CANCEL;
    ++step_;
    if (step_ > kSteps + kHold)
      return DRAGDROP_S_DROP;
    const int s = step_ > kSteps ? kSteps : step_;
    SetCursorPos(from_.x + (to_.x - from_.x) * s / kSteps,
                 from_.y + (to_.y - from_.y) * s / kSteps);
    return S_OK;
  }
  // The system draws its own cursors for each effect.
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override {
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }

 private:
  static const int kSteps = 10;
  static const int kHold = 6;  // questions over the target before the drop
  LONG refs_ = 1;
  POINT from_, to_;
  int step_ = 0;
};

int Drop(bool file, const std::wstring& value, int x, int y) {
  HWND hwnd = FindOsrWindow();
  if (!hwnd) {
    fprintf(stderr, "no off-screen window\n");
    return 1;
  }
  std::vector<char> bytes;
  CLIPFORMAT format;
  if (file) {
    format = CF_HDROP;
    // CF_HDROP data is a list of paths, each ending in a null, with one more null ending the list.
    // The two nulls appended here are counted in size(), so both are copied.
    std::wstring list = value + L'\0' + L'\0';
    bytes.resize(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    DROPFILES* header = reinterpret_cast<DROPFILES*>(bytes.data());
    // pFiles is the offset from the start of the block to the first path, here right after the
    // header. fWide marks the paths as UTF-16. The header's other fields stay zero from resize.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    memcpy(bytes.data() + sizeof(DROPFILES), list.data(),
           list.size() * sizeof(wchar_t));
  } else {
    format = CF_UNICODETEXT;
    const char* begin = reinterpret_cast<const char*>(value.c_str());
    // The copy includes the terminating null, as CF_UNICODETEXT expects.
    bytes.assign(begin, begin + (value.size() + 1) * sizeof(wchar_t));
  }
  POINT to = {x, y};
  ClientToScreen(hwnd, &to);
  // The drag starts 200 pixels below the target point, so the glide enters the target from away
  // from it.
  POINT from = {to.x, to.y + 200};
  SetCursorPos(from.x, from.y);
  DataObject data(format, bytes);
  GlidingSource source(from, to);
  DWORD effect = DROPEFFECT_NONE;
  // Kovrel refuses files that could be linked to (a drop would leave the
  // page): a file is offered for copying only.
  const DWORD allowed =
      file ? DROPEFFECT_COPY : DROPEFFECT_COPY | DROPEFFECT_LINK;
  // DoDragDrop runs its own modal loop on this thread until the source returns drop or cancel.
  // effect receives what the target chose on the drop.
  HRESULT result = DoDragDrop(&data, &source, allowed, &effect);
  // Only DRAGDROP_S_DROP prints drop; a cancel or any error result prints cancel.
  printf("result=%s effect=%lu\n",
         result == DRAGDROP_S_DROP ? "drop" : "cancel", effect);
  return result == DRAGDROP_S_DROP ? 0 : 1;
}

// The catcher's drop target: reads the link and the text of a drop.
class Catcher : public IDropTarget {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
      *out = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  // Only copy is offered back, so a source that also allows link sees copy, and a source that
  // allows no copy gets none.
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*,
                                      DWORD,
                                      POINTL,
                                      DWORD* effect) override {
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data,
                                 DWORD,
                                 POINTL,
                                 DWORD* effect) override {
    // Both formats are read in full before dropped is set, so Catch never sees dropped without its
    // values.
    url = Read(data, static_cast<CLIPFORMAT>(
                         RegisterClipboardFormatW(L"text/x-moz-url")));
    text = Read(data, CF_UNICODETEXT);
    dropped = true;
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }

  bool dropped = false;
  std::wstring url, text;

 private:
  static std::wstring Read(IDataObject* data, CLIPFORMAT format) {
    FORMATETC wanted = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    if (FAILED(data->GetData(&wanted, &medium)))
      return L"<none>";
    std::wstring value(static_cast<const wchar_t*>(GlobalLock(medium.hGlobal)));
    GlobalUnlock(medium.hGlobal);
    // This frees the global memory that the source handed over in GetData.
    ReleaseStgMedium(&medium);
    for (wchar_t& c : value) {
      if (c == L'\n')
        c = L'|';  // one line per value
    }
    return value;
  }
  LONG refs_ = 1;
};

// A plain topmost static control, placed at screen x,y, gives a drag that ends there a window to
// land on. RegisterDragDrop relies on the OLE setup done in wmain.
int Catch(int x, int y, int seconds) {
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"osr_probe catcher",
                              WS_POPUP | WS_VISIBLE | WS_BORDER, x, y, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
  Catcher catcher;
  if (!hwnd || FAILED(RegisterDragDrop(hwnd, &catcher))) {
    fprintf(stderr, "cannot take drops\n");
    return 1;
  }
  // ready is flushed so a driver reading stdout knows the target is registered before it starts
  // dragging.
  printf("ready\n");
  fflush(stdout);
  // Drops arrive as OLE calls made inside the message loop, so the wait pumps in 50 ms slices
  // until Drop sets dropped or the seconds run out.
  const DWORD end = GetTickCount() + seconds * 1000;
  while (!catcher.dropped && static_cast<LONG>(end - GetTickCount()) > 0)
    Pump(50);
  // The target is revoked before its window is destroyed.
  RevokeDragDrop(hwnd);
  DestroyWindow(hwnd);
  if (!catcher.dropped) {
    fprintf(stderr, "nothing dropped\n");
    return 1;
  }
  printf("url=%ls\ntext=%ls\n", catcher.url.c_str(), catcher.text.c_str());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // OLE must be initialised on this thread before DoDragDrop or RegisterDragDrop can run. A
  // failure exits with 2.
  if (FAILED(OleInitialize(nullptr)))
    return 2;
  const std::wstring command = argc > 1 ? argv[1] : L"";
  // Exit codes: 0 when the action happened, 1 when it failed, 2 for bad arguments. _wtoi gives 0
  // for text that is not a number.
  int code = 2;
  if (command == L"ime" && argc == 3)
    code = Ime(argv[2]);
  else if ((command == L"drop-text" || command == L"drop-file") && argc == 5)
    code =
        Drop(command == L"drop-file", argv[2], _wtoi(argv[3]), _wtoi(argv[4]));
  else if (command == L"catch" && argc == 5)
    code = Catch(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]));
  else
    fprintf(stderr, "usage: see the top of osr_probe.cc\n");
  fflush(stdout);
  OleUninitialize();
  return code;
}
