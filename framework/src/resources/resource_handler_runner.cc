/*
 * Drives a CefResourceHandler to completion on the calling thread, turning its callback-based
 * steps into blocking waits and gathering the response and body into a HandlerOutcome. HandlerRun
 * calls Open, falling back to ProcessRequest when the handler neither answers nor defers, then
 * GetResponseHeaders, then Read or ReadResponse in 64 KiB chunks until the body ends. Before each
 * step that may defer, the runner resets the StepSignal; the callbacks set it from any thread, and
 * the runner waits on it with a per-step timeout. A HandlerAbandonment shared with another thread
 * lets that thread stop the run: it wakes the waiter and cancels the handler, and Finish then
 * reports ERR_ABORTED without cancelling a second time.
 */
#include "resources/resource_handler_runner.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "include/cef_callback.h"

namespace cef_resources {

// What a deferred step reported. Handlers may answer from any thread, and
// possibly before the runner starts waiting.
class StepSignal {
 public:
  enum class State { kPending, kContinued, kCancelled };

  void Set(State state, int64 value) {
    std::lock_guard<std::mutex> guard(lock_);
    // Only the first answer of a step counts.
    if (state_ != State::kPending)
      return;
    state_ = state;
    value_ = value;
    changed_.notify_all();
  }

  // Every step from now on, the current one included, is cancelled.
  void Abandon() {
    std::lock_guard<std::mutex> guard(lock_);
    // abandoned_ is never cleared, not even by Reset, so every later Wait returns kCancelled at
    // once.
    abandoned_ = true;
    changed_.notify_all();
  }

  // kPending when |timeout| passed without an answer.
  State Wait(std::chrono::milliseconds timeout, int64* value) {
    std::unique_lock<std::mutex> guard(lock_);
    // The predicate returns at once when the answer came before the wait began, and it keeps
    // spurious wakeups from ending the wait early.
    changed_.wait_for(guard, timeout, [this] {
      return abandoned_ || state_ != State::kPending;
    });
    if (value)
      *value = value_;
    // Abandonment outranks an answer already given, so a step continued just before Abandon still
    // reads as cancelled.
    return abandoned_ ? State::kCancelled : state_;
  }

  // Must run before each handler call that may defer; otherwise the previous step's answer would
  // be taken for this one.
  void Reset() {
    std::lock_guard<std::mutex> guard(lock_);
    state_ = State::kPending;
    value_ = 0;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  State state_ = State::kPending;
  int64 value_ = 0;
  bool abandoned_ = false;
};

HandlerAbandonment::HandlerAbandonment() = default;
HandlerAbandonment::~HandlerAbandonment() = default;

void HandlerAbandonment::Abandon() {
  CefRefPtr<CefResourceHandler> handler;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // ended_ is set by Detach, so an Abandon after the run ends does nothing, and a second Abandon
    // returns here too.
    if (abandoned_ || ended_)
      return;
    abandoned_ = true;
    if (signal_)
      signal_->Abandon();
    if (handler_) {
      // cancelled_ tells Detach, and through it Finish, that Cancel is already being called;
      // swapping clears handler_, so only this path cancels.
      cancelled_ = true;
      handler.swap(handler_);
    }
  }
  // Outside the lock: the handler may take its own locks, and the run must
  // be able to end meanwhile.
  if (handler)
    handler->Cancel();
}

bool HandlerAbandonment::abandoned() const {
  std::lock_guard<std::mutex> guard(lock_);
  return abandoned_;
}

bool HandlerAbandonment::Attach(CefRefPtr<CefResourceHandler> handler,
                                StepSignal* signal) {
  std::lock_guard<std::mutex> guard(lock_);
  // An abandonment that arrives before the run makes Go fail with ERR_ABORTED without opening the
  // handler.
  if (abandoned_)
    return false;
  handler_ = handler;
  signal_ = signal;
  return true;
}

bool HandlerAbandonment::Detach() {
  std::lock_guard<std::mutex> guard(lock_);
  // After this, Abandon returns early; the result says whether Abandon took the handler to cancel
  // it.
  ended_ = true;
  handler_ = nullptr;
  signal_ = nullptr;
  return cancelled_;
}

namespace {

class StepCallback : public CefCallback {
 public:
  // |signal| is HandlerRun's member; it stays usable only until the run's destructor calls Detach.
  explicit StepCallback(StepSignal* signal) : signal_(signal) {}
  void Continue() override { Signal(StepSignal::State::kContinued); }
  void Cancel() override { Signal(StepSignal::State::kCancelled); }

  // After the run the signal is gone; late calls are ignored.
  void Detach() {
    std::lock_guard<std::mutex> guard(lock_);
    signal_ = nullptr;
  }

 private:
  void Signal(StepSignal::State state) {
    std::lock_guard<std::mutex> guard(lock_);
    // Holding the callback's lock while calling Set means Detach cannot finish mid-call, so a late
    // Continue never reaches a destroyed run.
    if (signal_)
      signal_->Set(state, 0);
  }

  std::mutex lock_;
  StepSignal* signal_;
  IMPLEMENT_REFCOUNTING(StepCallback);
};

class ReadCallback : public CefResourceReadCallback {
 public:
  explicit ReadCallback(StepSignal* signal) : signal_(signal) {}
  void Continue(int bytes_read) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (signal_)
      signal_->Set(StepSignal::State::kContinued, bytes_read);
  }
  void Detach() {
    std::lock_guard<std::mutex> guard(lock_);
    signal_ = nullptr;
  }

 private:
  std::mutex lock_;
  StepSignal* signal_;
  IMPLEMENT_REFCOUNTING(ReadCallback);
};

const int kReadChunk = 64 * 1024;

}  // namespace

class HandlerRun {
 public:
  HandlerRun(CefRefPtr<CefResourceHandler> handler,
             CefRefPtr<CefRequest> request,
             std::chrono::milliseconds step_timeout,
             std::shared_ptr<HandlerAbandonment> abandonment)
      : handler_(handler),
        request_(request),
        step_timeout_(step_timeout),
        abandonment_(std::move(abandonment)),
        step_callback_(new StepCallback(&signal_)),
        read_callback_(new ReadCallback(&signal_)) {}

  ~HandlerRun() {
    // The handler may keep the callbacks and call them after the run, so they are cut off before
    // signal_ is destroyed.
    step_callback_->Detach();
    read_callback_->Detach();
  }

  HandlerOutcome Go() {
    outcome_.response = CefResponse::Create();
    if (abandonment_ && !abandonment_->Attach(handler_, &signal_)) {
      Fail(ERR_ABORTED);
      return Finish();
    }
    // Headers fills redirect_url, so checking it afterwards stops a redirect before any body is
    // read.
    if (!Open() || Abandoned() || !Headers() || Abandoned() ||
        !outcome_.redirect_url.empty()) {
      return Finish();
    }
    Body();
    return Finish();
  }

 private:
  HandlerOutcome Finish() {
    bool cancelled = false;
    if (abandonment_) {
      // Detach comes first so a later Abandon cannot call Cancel; an abandonment seen here turns a
      // success into ERR_ABORTED.
      cancelled = abandonment_->Detach();
      if (abandonment_->abandoned() && outcome_.error == ERR_NONE)
        Fail(ERR_ABORTED);
    }
    if (outcome_.error != ERR_NONE) {
      // On any error the partial body is dropped and the handler is cancelled, unless Abandon has
      // already done so.
      outcome_.body.clear();
      if (!cancelled)
        handler_->Cancel();
    }
    return outcome_;
  }

  // Sets ERR_ABORTED once nobody waits for the answer any more.
  bool Abandoned() {
    if (!abandonment_ || !abandonment_->abandoned())
      return false;
    Fail(ERR_ABORTED);
    return true;
  }

  bool Fail(cef_errorcode_t error) {
    outcome_.error = error;
    return false;
  }

  // Waits for a deferred step; false (with the error set) unless continued.
  bool AwaitStep(int64* value) {
    switch (signal_.Wait(step_timeout_, value)) {
      case StepSignal::State::kContinued:
        return true;
      case StepSignal::State::kCancelled:
        return Fail(ERR_ABORTED);
      case StepSignal::State::kPending:
        return Fail(ERR_TIMED_OUT);
    }
    return Fail(ERR_FAILED);
  }

  bool Open() {
    bool handle_request = false;
    signal_.Reset();
    const bool result =
        handler_->Open(request_, handle_request, step_callback_.get());
    if (handle_request)
      return result ? true : Fail(ERR_ABORTED);
    if (result)
      return AwaitStep(nullptr);

    // Neither answered nor deferred: the handler speaks the older protocol.
    legacy_ = true;
    signal_.Reset();
    if (!handler_->ProcessRequest(request_, step_callback_.get()))
      return Fail(ERR_ABORTED);
    return AwaitStep(nullptr);
  }

  bool Headers() {
    // Stays -1 when the handler gives no length.
    int64 length = -1;
    CefString redirect;
    handler_->GetResponseHeaders(outcome_.response, length, redirect);
    const cef_errorcode_t error = outcome_.response->GetError();
    if (error != ERR_NONE)
      return Fail(error);
    outcome_.redirect_url = redirect.ToString();
    // Reserves only for a known length under 1 GiB: 5000 reserves 5000 bytes, while -1 or 2^31
    // reserves nothing.
    if (length > 0 && length < (int64(1) << 30))
      outcome_.body.reserve(static_cast<size_t>(length));
    return true;
  }

  void Body() {
    std::vector<char> buffer(kReadChunk);
    while ((legacy_ ? ReadLegacy(buffer) : ReadChunk(buffer)) && !Abandoned()) {
    }
  }

  // One Read; false when the body is complete or failed.
  bool ReadChunk(std::vector<char>& buffer) {
    int bytes_read = 0;
    signal_.Reset();
    const bool more = handler_->Read(buffer.data(), kReadChunk, bytes_read,
                                     read_callback_.get());
    // A false return ends the body; a negative bytes_read is kept as the error code and a zero or
    // positive one ends it cleanly.
    if (!more) {
      if (bytes_read < 0)
        Fail(static_cast<cef_errorcode_t>(bytes_read));
      return false;
    }
    // true with 0 bytes means the read is deferred: the read callback later reports how many bytes
    // went into |buffer|, 0 for the end and a negative value for an error.
    if (bytes_read == 0) {
      int64 deferred = 0;
      if (!AwaitStep(&deferred))
        return false;
      if (deferred < 0)
        return Fail(static_cast<cef_errorcode_t>(deferred));
      if (deferred == 0)
        return false;
      // Clamped to the buffer, so a reported 100000 appends only 65536 bytes.
      bytes_read = static_cast<int>(std::min<int64>(deferred, kReadChunk));
    }
    outcome_.body.append(buffer.data(),
                         static_cast<size_t>(std::min(bytes_read, kReadChunk)));
    return true;
  }

  bool ReadLegacy(std::vector<char>& buffer) {
    int bytes_read = 0;
    signal_.Reset();
    // In this protocol a false return ends the body and is never turned into an error.
    if (!handler_->ReadResponse(buffer.data(), kReadChunk, bytes_read,
                                step_callback_.get())) {
      return false;
    }
    if (bytes_read > 0) {
      outcome_.body.append(
          buffer.data(), static_cast<size_t>(std::min(bytes_read, kReadChunk)));
      return true;
    }
    // Nothing yet: ask again once the handler says data is ready.
    return AwaitStep(nullptr);
  }

  CefRefPtr<CefResourceHandler> handler_;
  CefRefPtr<CefRequest> request_;
  std::chrono::milliseconds step_timeout_;
  std::shared_ptr<HandlerAbandonment> abandonment_;
  // Shared by both callbacks; the runner only ever has one step in flight, so one signal is
  // enough.
  StepSignal signal_;
  CefRefPtr<StepCallback> step_callback_;
  CefRefPtr<ReadCallback> read_callback_;
  // Set by Open when ProcessRequest is used; Body then reads with ReadResponse instead of Read.
  bool legacy_ = false;
  HandlerOutcome outcome_;
};

HandlerOutcome RunResourceHandler(
    CefRefPtr<CefResourceHandler> handler,
    CefRefPtr<CefRequest> request,
    std::chrono::milliseconds step_timeout,
    std::shared_ptr<HandlerAbandonment> abandonment) {
  // Blocks the calling thread for the whole run; each deferred step waits up to |step_timeout|
  // before failing with ERR_TIMED_OUT.
  HandlerRun run(handler, request, step_timeout, std::move(abandonment));
  return run.Go();
}

}  // namespace cef_resources
