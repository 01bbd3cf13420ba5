/*
 * Both ends of the renderer pipe: the browser side makes a one-instance overlapped pipe and waits
 * for the renderer to connect, the renderer side opens it by name, and either side then calls
 * Start. The reader thread takes framed messages through ReadExact's 64 KiB buffer and passes each
 * parsed object to the message callback, while Send writes whole frames under write_mutex_ from
 * any thread. Close cancels pending I/O to wake the reader and then joins it; closing_ keeps that
 * wake-up from reaching the closed callback.
 */
#include "ipc/pipe_channel_win.h"

#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ipc {

namespace {

// Gives 2 * |bytes| hex characters, high nibble first; 16 bytes make the 32 characters used below.
std::string RandomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&raw[0]),
                      static_cast<ULONG>(raw.size()),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    // Never a predictable name: fall back to time and addresses mixed in.
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    unsigned long long seed = counter.QuadPart ^
                              reinterpret_cast<uintptr_t>(&raw) ^
                              (static_cast<unsigned long long>(
                                   GetCurrentProcessId())
                               << 32);
    for (char& c : raw) {
      // Each byte is the top 8 bits of one 64-bit linear congruential step, the bits that vary
      // most between steps.
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      c = static_cast<char>(seed >> 56);
    }
  }
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // Iterating as unsigned char keeps bytes above 0x7f positive; 0x3c becomes '3' then 'c'.
  for (unsigned char c : raw) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

}  // namespace

PipeChannel::PipeChannel() = default;

PipeChannel::~PipeChannel() {
  Close();
}

// FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail when a pipe of that name already exists, and
// the instance limit of 1 keeps a second client out.
bool PipeChannel::Create(const std::wstring& name, std::string* error) {
  // A channel closed before may be made again.
  closing_ = false;
  read_buffer_.clear();
  read_pos_ = 0;
  pipe_ = CreateNamedPipeW(
      name.c_str(),
      PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT |
          PIPE_REJECT_REMOTE_CLIENTS,
      1, 1 << 16, 1 << 16, 0, nullptr);
  if (pipe_ == INVALID_HANDLE_VALUE) {
    *error = "cannot create the renderer pipe (error " +
             std::to_string(GetLastError()) + ")";
    return false;
  }
  connect_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return true;
}

// ERROR_IO_PENDING means no client yet, so the connect is waited on for up to |timeout_ms| and
// cancelled on timeout. ERROR_PIPE_CONNECTED means the client opened the pipe before this call,
// and it counts as success.
bool PipeChannel::WaitForClient(DWORD timeout_ms, std::string* error) {
  OVERLAPPED overlapped = {};
  overlapped.hEvent = connect_event_;
  if (!ConnectNamedPipe(pipe_, &overlapped)) {
    DWORD code = GetLastError();
    if (code == ERROR_IO_PENDING) {
      if (WaitForSingleObject(connect_event_, timeout_ms) != WAIT_OBJECT_0) {
        CancelIo(pipe_);
        *error = "the renderer process did not connect";
        return false;
      }
      DWORD ignored = 0;
      if (!GetOverlappedResult(pipe_, &overlapped, &ignored, FALSE)) {
        *error = "the renderer connection failed";
        return false;
      }
    } else if (code != ERROR_PIPE_CONNECTED) {
      *error = "the renderer connection failed (error " +
               std::to_string(code) + ")";
      return false;
    }
  }
  open_ = true;
  return true;
}

bool PipeChannel::Open(const std::wstring& name, std::string* error) {
  // Only ERROR_PIPE_BUSY leads to waiting, up to 100 ms per try for 50 tries; any other error ends
  // the loop at once.
  for (int attempt = 0; attempt < 50; ++attempt) {
    pipe_ = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe_ != INVALID_HANDLE_VALUE)
      break;
    if (GetLastError() != ERROR_PIPE_BUSY)
      break;
    WaitNamedPipeW(name.c_str(), 100);
  }
  if (pipe_ == INVALID_HANDLE_VALUE) {
    *error = "cannot open the browser pipe (error " +
             std::to_string(GetLastError()) + ")";
    return false;
  }
  open_ = true;
  return true;
}

void PipeChannel::Start(MessageCallback on_message, ClosedCallback on_closed) {
  on_message_ = std::move(on_message);
  on_closed_ = std::move(on_closed);
  read_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  reader_ = std::thread([this] { ReadLoop(); });
}

namespace {

// Overlapped I/O on a handle opened for it, waited for at once: lets a
// reader and writers use the handle at the same time. Returns the bytes
// moved: all of |size| for writes (0 on failure), for reads what the pipe
// had ready, at least one byte (0 once the pipe is broken).
DWORD Transfer(HANDLE pipe, HANDLE event, bool write, char* bytes,
               DWORD size) {
  DWORD total = 0;
  while (size > 0) {
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event;
    // Resetting first keeps the wait below from returning on an earlier completion.
    ResetEvent(event);
    DWORD done = 0;
    BOOL started = write ? WriteFile(pipe, bytes, size, &done, &overlapped)
                         : ReadFile(pipe, bytes, size, &done, &overlapped);
    if (!started && GetLastError() != ERROR_IO_PENDING)
      return 0;
    if (!GetOverlappedResult(pipe, &overlapped, &done, TRUE) || done == 0)
      return 0;
    total += done;
    // Reads return after one completion with what arrived; only writes loop, e.g. 10 bytes going
    // out as 6 then 4.
    if (!write)
      break;
    bytes += done;
    size -= done;
  }
  return total;
}

}  // namespace

// Refills only when read_pos_ reaches the end of the buffered bytes, so a header and body that
// arrive together cost one Transfer. Returns false when the pipe breaks.
bool PipeChannel::ReadExact(void* buffer, DWORD size) {
  // Whatever the pipe has ready is taken in one read: a message usually
  // arrives whole, and each read is a trip through the system.
  char* out = static_cast<char*>(buffer);
  while (size > 0) {
    if (read_pos_ == read_buffer_.size()) {
      read_buffer_.resize(1 << 16);
      read_pos_ = 0;
      DWORD got = Transfer(pipe_, read_event_, false, &read_buffer_[0],
                           static_cast<DWORD>(read_buffer_.size()));
      // The size shrinks to what was read, so it marks where valid data ends.
      read_buffer_.resize(got);
      if (got == 0)
        return false;
    }
    DWORD n = static_cast<DWORD>(
        std::min<size_t>(size, read_buffer_.size() - read_pos_));
    memcpy(out, read_buffer_.data() + read_pos_, n);
    read_pos_ += n;
    out += n;
    size -= n;
  }
  return true;
}

// Uses the reader's size limit, so no frame the peer would refuse is sent; invalid UTF-8 is
// replaced instead of thrown on.
bool PipeChannel::Send(const Json& message) {
  if (!open_)
    return false;
  std::string text;
  try {
    text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception&) {
    return false;
  }
  if (text.size() > kMaxMessageSize)
    return false;
  // Low byte first: a 300-byte text gets the header 2C 01 00 00.
  const uint32_t length = static_cast<uint32_t>(text.size());
  // Length and text leave in one write.
  const char header[4] = {static_cast<char>(length),
                          static_cast<char>(length >> 8),
                          static_cast<char>(length >> 16),
                          static_cast<char>(length >> 24)};
  text.insert(0, header, 4);
  std::lock_guard<std::mutex> lock(write_mutex_);
  if (!write_event_)
    write_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return write_event_ && Transfer(pipe_, write_event_, true, &text[0],
                                  static_cast<DWORD>(text.size())) ==
                             text.size();
}

void PipeChannel::ReadLoop() {
  for (;;) {
    unsigned char header[4];
    if (!ReadExact(header, 4)) {
      Fail("the other process closed the pipe");
      return;
    }
    // The top byte is widened before its shift by 24 so the result stays unsigned.
    uint32_t length = header[0] | (header[1] << 8) | (header[2] << 16) |
                      (static_cast<uint32_t>(header[3]) << 24);
    if (length > kMaxMessageSize) {
      Fail("oversized message on the pipe");
      return;
    }
    std::string text(length, '\0');
    // An empty text skips the read, then fails to parse as an object and ends the channel.
    if (length > 0 && !ReadExact(&text[0], length)) {
      Fail("the other process closed the pipe");
      return;
    }
    Json message = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!message.is_object()) {
      Fail("malformed message on the pipe");
      return;
    }
    on_message_(std::move(message));
  }
}

// Send refuses once open_ is false; the callback is skipped when Close caused the failure.
void PipeChannel::Fail(const std::string& reason) {
  open_ = false;
  if (!closing_ && on_closed_)
    on_closed_(reason);
}

// closing_ is set before CancelIoEx wakes the reader, so the reader's failure stays silent. A
// thread cannot join itself, so when Close runs on the reader thread, such as from a callback, it
// detaches instead.
void PipeChannel::Close() {
  closing_ = true;
  open_ = false;
  if (pipe_ != INVALID_HANDLE_VALUE) {
    CancelIoEx(pipe_, nullptr);
    // Only the creating side has connect_event_, so only it disconnects.
    if (connect_event_)
      DisconnectNamedPipe(pipe_);
    CloseHandle(pipe_);
    pipe_ = INVALID_HANDLE_VALUE;
  }
  if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id())
    reader_.join();
  else if (reader_.joinable())
    reader_.detach();
  for (HANDLE* event : {&connect_event_, &read_event_}) {
    if (*event) {
      CloseHandle(*event);
      *event = nullptr;
    }
  }
  std::lock_guard<std::mutex> lock(write_mutex_);
  if (write_event_) {
    CloseHandle(write_event_);
    write_event_ = nullptr;
  }
}

// The name is kovrel-renderer-, the process id, a dash and 32 hex characters; the hex is ASCII, so
// widening each char is exact.
std::wstring NewPipeName() {
  std::string hex = RandomHex(16);
  return L"\\\\.\\pipe\\kovrel-renderer-" +
         std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::wstring(hex.begin(), hex.end());
}

std::string NewToken() {
  return RandomHex(16);
}

}  // namespace ipc
