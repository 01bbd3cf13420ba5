/*
 * Holds the process-wide engine hooks, the custom scheme list and the installed Context. The hooks
 * are filled lazily: the first GetEngineHooks calls the function given to SetEngineWiring, which
 * is expected to call RegisterEngineHooks, unless a test override has already fixed the hooks.
 * Scheme names are lower-cased on both registration and lookup; registration also rejects
 * malformed names, built-in schemes and duplicates. ContextAccess creates the single Context,
 * publishes it through a plain pointer, and deletes it on Destroy.
 */
#include "core/context.h"

#include <atomic>
#include <mutex>

#include "core/context_access.h"

namespace cef_core {

namespace {

// Holds the engine hooks, guarded by its own mutex. Created with new and never deleted, so no
// destructor runs at exit and late callers still find valid state.
struct HookState {
  std::mutex mutex;
  EngineHooks* hooks = nullptr;
  bool overridden_for_testing = false;
  // Set once the wiring has been attempted, so the wiring function runs at most once per process.
  bool wired = false;
};

HookState& Hooks() {
  static HookState* state = new HookState();
  return *state;
}

struct SchemeState {
  std::mutex mutex;
  std::vector<CustomScheme> schemes;
};

SchemeState& Schemes() {
  static SchemeState* state = new SchemeState();
  return *state;
}

// Not synchronised: Install must happen before any reader and Destroy after the last one.
Context* g_context = nullptr;

// Constant-initialised, so a wiring set during static initialisation of
// another object is never overwritten.
std::atomic<EngineWiring> g_wiring{nullptr};

std::string LowerASCII8(const std::string& text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool IsValidSchemeName(const std::string& name) {
  // RFC 3986: a letter, then letters, digits, "+", "-" or ".".
  if (name.empty() || !((name[0] >= 'a' && name[0] <= 'z')))
    return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
          c == '-' || c == '.')) {
      return false;
    }
  }
  return true;
}

bool IsBuiltInScheme(const std::string& name) {
  static const char* const kBuiltIn[] = {"http",
                                         "https",
                                         "file",
                                         "ftp",
                                         "data",
                                         "about",
                                         "blob",
                                         "javascript",
                                         "ws",
                                         "wss",
                                         "chrome",
                                         "chrome-devtools",
                                         "chrome-extension",
                                         "devtools",
                                         "filesystem",
                                         "view-source",
                                         "mailto"};
  for (const char* builtin : kBuiltIn) {
    if (name == builtin)
      return true;
  }
  return false;
}

}  // namespace

void RegisterEngineHooks(EngineHooks* hooks) {
  HookState& state = Hooks();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Once a test override is in place, registrations from the wiring are dropped, so the test's
  // choice (even null) stands.
  if (!state.overridden_for_testing)
    state.hooks = hooks;
}

void SetEngineWiring(EngineWiring wiring) {
  g_wiring.store(wiring);
}

void SetEngineHooksForTesting(EngineHooks* hooks) {
  HookState& state = Hooks();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.overridden_for_testing = true;
  state.hooks = hooks;
}

EngineHooks* GetEngineHooks() {
  HookState& state = Hooks();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.overridden_for_testing || state.wired)
      return state.hooks;
    // Marked before the call so a second caller does not run the wiring again. A caller arriving
    // while the wiring runs gets the hooks as they stand, possibly still null. The lock is
    // released first because RegisterEngineHooks takes the same non-recursive mutex.
    state.wired = true;
  }
  // Outside the lock: the engine registers through RegisterEngineHooks.
  if (EngineWiring wiring = g_wiring.load())
    wiring();
  // Re-reads under the lock to pick up whatever the wiring registered; with no wiring this stays
  // null.
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.hooks;
}

std::vector<CustomScheme> GetCustomSchemes() {
  SchemeState& state = Schemes();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Returns a copy, so callers iterate without holding the lock.
  return state.schemes;
}

bool FindCustomScheme(const std::string& name, int* options) {
  // Lower-cased because stored names are, so "MyApp" finds a scheme registered as "myapp".
  const std::string lower = LowerASCII8(name);
  SchemeState& state = Schemes();
  std::lock_guard<std::mutex> lock(state.mutex);
  for (const CustomScheme& scheme : state.schemes) {
    if (scheme.name == lower) {
      if (options)
        *options = scheme.options;
      return true;
    }
  }
  return false;
}

Context* Context::Get() {
  return g_context;
}

// SchemeRegistrarImpl

bool SchemeRegistrarImpl::AddCustomScheme(const CefString& scheme_name,
                                          int options) {
  // Lower-casing first means the character checks only need lower-case ranges: "My.App" becomes
  // "my.app" and passes, while "1app" fails on its first character and "my_app" fails on "_".
  const std::string name = LowerASCII8(scheme_name.ToString());
  if (!IsValidSchemeName(name)) {
    LOG(ERROR) << "Custom scheme name \"" << scheme_name
               << "\" is not a valid scheme name";
    return false;
  }
  // Compared after lower-casing, so "HTTP" is refused like "http".
  if (IsBuiltInScheme(name)) {
    LOG(ERROR) << "Custom scheme \"" << name
               << "\" would replace one of the engine's own schemes";
    return false;
  }
  SchemeState& state = Schemes();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The duplicate check and push_back share one lock, so two threads cannot both add the same
  // name.
  for (const CustomScheme& scheme : state.schemes) {
    if (scheme.name == name) {
      LOG(WARNING) << "Custom scheme \"" << name << "\" is already registered";
      return false;
    }
  }
  CustomScheme scheme;
  scheme.name = name;
  scheme.options = options;
  state.schemes.push_back(scheme);
  return true;
}

void ClearCustomSchemes() {
  SchemeState& state = Schemes();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.schemes.clear();
}

// ContextAccess

Context* ContextAccess::Create(const CefMainArgs& args,
                               const CefSettings& settings,
                               CefRefPtr<CefApp> app,
                               CefRefPtr<CefCommandLine> command_line) {
  Context* context = new Context();
  context->main_args_ = args;
  context->settings_ = settings;
  context->app_ = app;
  // The handler is fetched once here; with a null app it stays null.
  if (app)
    context->browser_process_handler_ = app->GetBrowserProcessHandler();
  context->command_line_ = command_line;
  return context;
}

void ContextAccess::Install(Context* context) {
  g_context = context;
}

void ContextAccess::Destroy() {
  Context* context = g_context;
  // Cleared before the delete, so Context::Get never returns a context that is being destroyed.
  g_context = nullptr;
  delete context;
}

}  // namespace cef_core
