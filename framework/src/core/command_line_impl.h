#ifndef FRAMEWORK_SRC_CORE_COMMAND_LINE_IMPL_H_
#define FRAMEWORK_SRC_CORE_COMMAND_LINE_IMPL_H_

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "include/cef_command_line.h"

namespace cef_core {

// Splits a Windows command line the way CommandLineToArgvW does: the first
// token is the program (quotes delimit it, backslashes are literal); in the
// rest, 2n backslashes before a quote give n backslashes and toggle quoting,
// 2n+1 give n backslashes and a literal quote, and "" inside quotes gives a
// literal quote and ends the quoted part.
std::vector<std::wstring> SplitCommandLine(const std::wstring& command_line);

// Quotes |token| so that SplitCommandLine reads it back unchanged.
std::wstring QuoteArgument(const std::wstring& token);

class CommandLineImpl : public CefCommandLine {
 public:
  CommandLineImpl();

  // Further changes are ignored (and logged) once set.
  void SetReadOnly();

  bool IsValid() override;
  bool IsReadOnly() override;
  CefRefPtr<CefCommandLine> Copy() override;
  void InitFromArgv(int argc, const char* const* argv) override;
  void InitFromString(const CefString& command_line) override;
  void Reset() override;
  void GetArgv(std::vector<CefString>& argv) override;
  CefString GetCommandLineString() override;
  CefString GetProgram() override;
  void SetProgram(const CefString& program) override;
  bool HasSwitches() override;
  bool HasSwitch(const CefString& name) override;
  CefString GetSwitchValue(const CefString& name) override;
  void GetSwitches(SwitchMap& switches) override;
  void AppendSwitch(const CefString& name) override;
  void AppendSwitchWithValue(const CefString& name,
                             const CefString& value) override;
  bool HasArguments() override;
  void GetArguments(ArgumentList& arguments) override;
  void AppendArgument(const CefString& argument) override;
  void PrependWrapper(const CefString& wrapper) override;

 private:
  struct Switch {
    std::wstring name;  // lower-cased
    std::wstring value;
    bool has_value;
  };

  bool CheckWritable(const char* what);
  // Parses |tokens| (program excluded) into switches and arguments.
  void ParseTokens(const std::vector<std::wstring>& tokens);
  void AddSwitch(const std::wstring& name,
                 const std::wstring& value,
                 bool has_value);
  const Switch* FindSwitch(const std::wstring& lower_name) const;

  std::mutex mutex_;
  bool read_only_ = false;
  std::wstring program_;
  // Tokens between the program and the switches: what PrependWrapper moved
  // behind the wrapper's program (its options and the old program).
  std::vector<std::wstring> wrapped_;
  // In the order given, repeats included; the last occurrence wins.
  std::vector<Switch> switches_;
  std::vector<std::wstring> arguments_;

  IMPLEMENT_REFCOUNTING(CommandLineImpl);
};

// Lower-cases ASCII letters only, as switch names are compared.
std::wstring LowerASCII(const std::wstring& text);

}  // namespace cef_core

#endif  // FRAMEWORK_SRC_CORE_COMMAND_LINE_IMPL_H_
