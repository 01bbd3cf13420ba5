/*
 * Implements the framework's command line: parsing from argv or a Windows-style string, queries
 * and appends, and formatting back to an argv list or one quoted string. Parsing splits the text
 * into tokens, then ParseTokens sorts them into switches (name lowercased, optional value after
 * '=') and plain arguments, and a lone "--" ends switch parsing. The query and mutation methods
 * lock mutex_. Every mutator except SetReadOnly first passes CheckWritable, so once the line is
 * read-only, changes are logged and ignored. Switches keep their order and their duplicates, and
 * lookups take the last one.
 */
#include "core/command_line_impl.h"

#include "core/global_command_line.h"
#include "include/base/cef_logging.h"

namespace cef_core {

namespace {

// Only space and tab separate tokens in SplitCommandLine and PrependWrapper; any other whitespace
// stays part of a word.
bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

// Splits "name=value" (prefix already removed).
void SplitSwitch(const std::wstring& body,
                 std::wstring* name,
                 std::wstring* value,
                 bool* has_value) {
  // The first '=' splits, so "a=b=c" gives name "a" and value "b=c"; with no '=', has_value is
  // false, which keeps "--x" apart from "--x=" with its empty value.
  const size_t eq = body.find(L'=');
  if (eq == std::wstring::npos) {
    *name = body;
    value->clear();
    *has_value = false;
  } else {
    *name = body.substr(0, eq);
    *value = body.substr(eq + 1);
    *has_value = true;
  }
}

// Length of the switch prefix of |token| ("--" or "-"), or 0 when it is not
// a switch. "-" and "--" alone, and "--=x", are not switches.
size_t SwitchPrefixLength(const std::wstring& token) {
  // Examples: "--foo" gives 2, "-f" gives 1, "---x" gives 2 (name "-x"), while "-", "--", "--=x",
  // "-=x" and "foo" give 0 and stay arguments.
  size_t prefix = 0;
  if (token.compare(0, 2, L"--") == 0)
    prefix = 2;
  else if (token.compare(0, 1, L"-") == 0)
    prefix = 1;
  if (prefix == 0 || token.size() == prefix || token[prefix] == L'=')
    return 0;
  return prefix;
}

// An empty token needs quotes so it survives as "" instead of vanishing; blanks, quotes, line
// breaks and vertical tab also force quoting.
bool NeedsQuotes(const std::wstring& token) {
  if (token.empty())
    return true;
  for (wchar_t c : token) {
    if (IsBlank(c) || c == L'"' || c == L'\n' || c == L'\r' || c == L'\v')
      return true;
  }
  return false;
}

}  // namespace

// Folds only A to Z; other characters, non-ASCII letters included, stay as they are, so switch
// names match without regard to case only in ASCII.
std::wstring LowerASCII(const std::wstring& text) {
  std::wstring out(text);
  for (wchar_t& c : out) {
    if (c >= L'A' && c <= L'Z')
      c = c - L'A' + L'a';
  }
  return out;
}

// The first token is always the program, even when it is empty, so callers can take front().
// Example: c\\\"d gives c\"d (of the three backslashes one pair yields one, the odd one escapes
// the quote), and "a b" gives a b as one token.
std::vector<std::wstring> SplitCommandLine(const std::wstring& line) {
  std::vector<std::wstring> tokens;
  size_t i = 0;
  const size_t n = line.size();

  // The program: quotes only delimit it; there is no escaping.
  std::wstring program;
  if (i < n && line[i] == L'"') {
    ++i;
    while (i < n && line[i] != L'"')
      program.push_back(line[i++]);
    if (i < n)
      ++i;  // closing quote
  } else {
    while (i < n && !IsBlank(line[i]))
      program.push_back(line[i++]);
  }
  tokens.push_back(program);

  // Blanks after the program are skipped so they do not produce an empty first argument.
  while (i < n && IsBlank(line[i]))
    ++i;

  std::wstring current;
  bool in_token = false;
  // Counts quotes the way the system does: odd means inside quotes; a third
  // quote in a row inside quotes emits a literal quote.
  int quotes = 0;
  size_t backslashes = 0;
  while (i < n) {
    const wchar_t c = line[i];
    // A blank outside quotes ends the token, and the backslashes still pending are literal because
    // no quote follows them; a whole run of blanks ends just one token.
    if (IsBlank(c) && quotes == 0) {
      current.append(backslashes, L'\\');
      backslashes = 0;
      tokens.push_back(current);
      current.clear();
      in_token = false;
      while (i < n && IsBlank(line[i]))
        ++i;
      continue;
    }
    in_token = true;
    if (c == L'\\') {
      ++backslashes;
      ++i;
      continue;
    }
    // Before a quote, each pair of backslashes gives one backslash; an odd one left over makes the
    // quote literal, otherwise the quote counts toward the quoted state.
    if (c == L'"') {
      current.append(backslashes / 2, L'\\');
      if (backslashes % 2 == 1) {
        current.push_back(L'"');
      } else {
        ++quotes;
      }
      backslashes = 0;
      ++i;
      // Quotes right after: a third in a row inside quotes emits one literal quote and leaves
      // quoting, so "a"""b" gives a"b; a count of 2 means a quote opened and closed, which is
      // outside again.
      while (i < n && line[i] == L'"') {
        if (++quotes == 3) {
          current.push_back(L'"');
          quotes = 0;
        }
        ++i;
      }
      if (quotes == 2)
        quotes = 0;
      continue;
    }
    current.append(backslashes, L'\\');
    backslashes = 0;
    current.push_back(c);
    ++i;
  }
  // A token still open at the end is kept, even an empty quoted one such as a trailing "".
  if (in_token) {
    current.append(backslashes, L'\\');
    tokens.push_back(current);
  }
  return tokens;
}

std::wstring QuoteArgument(const std::wstring& token) {
  if (!NeedsQuotes(token))
    return token;
  std::wstring out(L"\"");
  size_t backslashes = 0;
  for (wchar_t c : token) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Backslashes before a quote are doubled, and the quote escaped.
      out.append(backslashes * 2 + 1, L'\\');
      out.push_back(L'"');
    } else {
      out.append(backslashes, L'\\');
      out.push_back(c);
    }
    backslashes = 0;
  }
  // Backslashes before the closing quote are doubled too.
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

CommandLineImpl::CommandLineImpl() {}

// One-way: nothing here clears read_only_ again, so later mutators are refused for the rest of the
// object's life.
void CommandLineImpl::SetReadOnly() {
  std::lock_guard<std::mutex> lock(mutex_);
  read_only_ = true;
}

// Callers already hold mutex_; on a read-only line the change is logged and refused.
bool CommandLineImpl::CheckWritable(const char* what) {
  if (!read_only_)
    return true;
  LOG(ERROR) << "Ignored " << what << " on a read-only command line";
  return false;
}

// Always true, whatever the contents, even with no program.
bool CommandLineImpl::IsValid() {
  return true;
}

bool CommandLineImpl::IsReadOnly() {
  std::lock_guard<std::mutex> lock(mutex_);
  return read_only_;
}

// Only this object is locked; the new copy is not yet reachable by anyone else.
CefRefPtr<CefCommandLine> CommandLineImpl::Copy() {
  CefRefPtr<CommandLineImpl> copy = new CommandLineImpl();
  std::lock_guard<std::mutex> lock(mutex_);
  copy->program_ = program_;
  copy->wrapped_ = wrapped_;
  copy->switches_ = switches_;
  copy->arguments_ = arguments_;
  return copy.get();
}

// A lone "--" turns switch parsing off and is dropped, and every later token is an argument, even
// "-x". Before it, tokens without a switch prefix are arguments too, so switches and arguments may
// mix.
void CommandLineImpl::ParseTokens(const std::vector<std::wstring>& tokens) {
  bool parse_switches = true;
  for (const std::wstring& token : tokens) {
    if (parse_switches && token == L"--") {
      parse_switches = false;
      continue;
    }
    const size_t prefix = parse_switches ? SwitchPrefixLength(token) : 0;
    if (prefix == 0) {
      arguments_.push_back(token);
      continue;
    }
    std::wstring name, value;
    bool has_value;
    SplitSwitch(token.substr(prefix), &name, &value, &has_value);
    AddSwitch(name, value, has_value);
  }
}

// Names are stored lowercased; a duplicate is appended, not replaced.
void CommandLineImpl::AddSwitch(const std::wstring& name,
                                const std::wstring& value,
                                bool has_value) {
  switches_.push_back(Switch{LowerASCII(name), value, has_value});
}

// Searches from the end, so the last of duplicate switches wins: "--a=1 --a=2" gives 2.
const CommandLineImpl::Switch* CommandLineImpl::FindSwitch(
    const std::wstring& lower_name) const {
  for (auto it = switches_.rbegin(); it != switches_.rend(); ++it) {
    if (it->name == lower_name)
      return &*it;
  }
  return nullptr;
}

// Clears everything first, so a non-positive argc or null argv leaves even the program empty;
// argv[0] becomes the program and is never parsed as a switch.
void CommandLineImpl::InitFromArgv(int argc, const char* const* argv) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!CheckWritable("InitFromArgv"))
    return;
  program_.clear();
  wrapped_.clear();
  switches_.clear();
  arguments_.clear();
  if (argc <= 0 || !argv)
    return;
  program_ = CefString(argv[0]).ToWString();
  std::vector<std::wstring> tokens;
  for (int i = 1; i < argc; ++i)
    tokens.push_back(CefString(argv[i]).ToWString());
  ParseTokens(tokens);
}

// An empty string leaves everything cleared; otherwise the program is SplitCommandLine's first
// token, under its quote-only rule for the program.
void CommandLineImpl::InitFromString(const CefString& command_line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!CheckWritable("InitFromString"))
    return;
  program_.clear();
  wrapped_.clear();
  switches_.clear();
  arguments_.clear();
  if (command_line.empty())
    return;
  std::vector<std::wstring> tokens = SplitCommandLine(command_line.wstr());
  program_ = tokens.front();
  tokens.erase(tokens.begin());
  ParseTokens(tokens);
}

// Keeps the program and the wrapper words.
void CommandLineImpl::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!CheckWritable("Reset"))
    return;
  switches_.clear();
  arguments_.clear();
}

// Lists the program, the wrapper words, the switches as "--name" or "--name=value" with lowercase
// names, then "--" and the arguments whenever there are any, so no argument reads as a switch.
void CommandLineImpl::GetArgv(std::vector<CefString>& argv) {
  std::lock_guard<std::mutex> lock(mutex_);
  argv.clear();
  argv.push_back(program_);
  for (const std::wstring& w : wrapped_)
    argv.push_back(w);
  for (const Switch& s : switches_) {
    argv.push_back(s.has_value ? L"--" + s.name + L"=" + s.value
                               : L"--" + s.name);
  }
  if (!arguments_.empty())
    argv.push_back(L"--");
  for (const std::wstring& a : arguments_)
    argv.push_back(a);
}

// Switch values are quoted on their own, giving --name="a b", while a name needing quotes gets the
// whole token quoted. The program gets plain surrounding quotes with no escaping, matching
// SplitCommandLine's rule for it.
CefString CommandLineImpl::GetCommandLineString() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::wstring out;
  // The program is delimited by quotes but cannot contain one.
  if (program_.empty() || NeedsQuotes(program_))
    out = L"\"" + program_ + L"\"";
  else
    out = program_;
  for (const std::wstring& w : wrapped_) {
    out += L' ';
    out += QuoteArgument(w);
  }
  for (const Switch& s : switches_) {
    out += L' ';
    if (NeedsQuotes(s.name)) {
      out += QuoteArgument(s.has_value ? L"--" + s.name + L"=" + s.value
                                       : L"--" + s.name);
    } else if (s.has_value) {
      out += L"--" + s.name + L"=" + QuoteArgument(s.value);
    } else {
      out += L"--" + s.name;
    }
  }
  // Arguments that look like switches must stay arguments.
  bool terminator_needed = false;
  // Unlike GetArgv, "--" is written only when some argument is "--" or has a switch prefix:
  // arguments a and -v give "prog -- a -v".
  for (const std::wstring& a : arguments_) {
    if (a == L"--" || SwitchPrefixLength(a) != 0)
      terminator_needed = true;
  }
  if (terminator_needed)
    out += L" --";
  for (const std::wstring& a : arguments_) {
    out += L' ';
    out += QuoteArgument(a);
  }
  return out;
}

CefString CommandLineImpl::GetProgram() {
  std::lock_guard<std::mutex> lock(mutex_);
  return program_;
}

void CommandLineImpl::SetProgram(const CefString& program) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (CheckWritable("SetProgram"))
    program_ = program.wstr();
}

bool CommandLineImpl::HasSwitches() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !switches_.empty();
}

bool CommandLineImpl::HasSwitch(const CefString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return FindSwitch(LowerASCII(name.wstr())) != nullptr;
}

CefString CommandLineImpl::GetSwitchValue(const CefString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Switch* s = FindSwitch(LowerASCII(name.wstr()));
  return s ? CefString(s->value) : CefString();
}

// Keyed by lowercase name; a later duplicate overwrites an earlier one, matching FindSwitch.
void CommandLineImpl::GetSwitches(SwitchMap& switches) {
  std::lock_guard<std::mutex> lock(mutex_);
  switches.clear();
  for (const Switch& s : switches_)
    switches[s.name] = s.value;
}

// Appends even when the name already exists; the newer switch then wins in lookups.
void CommandLineImpl::AppendSwitch(const CefString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!CheckWritable("AppendSwitch"))
    return;
  if (name.empty()) {
    LOG(ERROR) << "Ignored a switch without a name";
    return;
  }
  AddSwitch(name.wstr(), std::wstring(), false);
}

void CommandLineImpl::AppendSwitchWithValue(const CefString& name,
                                            const CefString& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!CheckWritable("AppendSwitchWithValue"))
    return;
  // A name with '=' would split into name and value when formatted and parsed again, so it is
  // refused along with an empty one.
  if (name.empty() || name.wstr().find(L'=') != std::wstring::npos) {
    LOG(ERROR) << "Ignored a switch with an invalid name: \"" << name << "\"";
    return;
  }
  AddSwitch(name.wstr(), value.wstr(), true);
}

bool CommandLineImpl::HasArguments() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !arguments_.empty();
}

void CommandLineImpl::GetArguments(ArgumentList& arguments) {
  std::lock_guard<std::mutex> lock(mutex_);
  arguments.assign(arguments_.begin(), arguments_.end());
}

// Appends even text that looks like a switch; both output forms then put "--" before the
// arguments.
void CommandLineImpl::AppendArgument(const CefString& argument) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (CheckWritable("AppendArgument"))
    arguments_.push_back(argument.wstr());
}

// Splits the wrapper at blanks only, without honouring quotes. Example: program app and wrapper
// "gdb --args" give program gdb with wrapped_ [--args, app], and wrapping again with time gives
// program time with wrapped_ [gdb, --args, app]. A wrapper of only blanks changes nothing.
void CommandLineImpl::PrependWrapper(const CefString& wrapper) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!CheckWritable("PrependWrapper") || wrapper.empty())
    return;
  // The wrapper's words come first, then the old program; the switches and
  // arguments stay what they were.
  std::vector<std::wstring> words;
  std::wstring word;
  for (wchar_t c : wrapper.wstr()) {
    if (IsBlank(c)) {
      if (!word.empty())
        words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty())
    words.push_back(word);
  if (words.empty())
    return;
  std::vector<std::wstring> wrapped(words.begin() + 1, words.end());
  wrapped.push_back(program_);
  wrapped.insert(wrapped.end(), wrapped_.begin(), wrapped_.end());
  program_ = words.front();
  wrapped_.swap(wrapped);
}

}  // namespace cef_core

// Each call gives a new command line with no program, switches or arguments.
CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
  return new cef_core::CommandLineImpl();
}

CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
  return cef_core::GetGlobalCommandLineImpl().get();
}
