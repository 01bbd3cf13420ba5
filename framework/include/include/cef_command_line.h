#ifndef CEF_INCLUDE_CEF_COMMAND_LINE_H_
#define CEF_INCLUDE_CEF_COMMAND_LINE_H_

#include <map>
#include <vector>

#include "include/cef_base.h"

// A process command line: the program, switches and plain arguments.
//
// Switches are written "--name", "--name=value", "-name" or "-name=value";
// names are compared case-insensitively (ASCII letters are lower-cased when
// stored). A lone "--" ends the switches: everything after it is an
// argument. When a switch is given twice the last value wins.
//
// Thread-safe for reading; the global command line is read-only once the
// framework has read it.
class CefCommandLine : public virtual CefBaseRefCounted {
 public:
  typedef std::vector<CefString> ArgumentList;
  typedef std::map<CefString, CefString> SwitchMap;

  // A new, empty command line.
  static CefRefPtr<CefCommandLine> CreateCommandLine();

  // The command line the framework runs with (after the application's
  // OnBeforeCommandLineProcessing). Read-only; null before CefInitialize in
  // the browser process.
  static CefRefPtr<CefCommandLine> GetGlobalCommandLine();

  virtual bool IsValid() = 0;
  virtual bool IsReadOnly() = 0;
  virtual CefRefPtr<CefCommandLine> Copy() = 0;

  // From argv; argv[0] is the program.
  virtual void InitFromArgv(int argc, const char* const* argv) = 0;

  // From a Windows command-line string, split the way CommandLineToArgvW
  // splits it; the first token is the program.
  virtual void InitFromString(const CefString& command_line) = 0;

  // Removes everything but the program.
  virtual void Reset() = 0;

  // Every token, the program first.
  virtual void GetArgv(std::vector<CefString>& argv) = 0;

  // One string that InitFromString turns back into the same command line.
  virtual CefString GetCommandLineString() = 0;

  virtual CefString GetProgram() = 0;
  virtual void SetProgram(const CefString& program) = 0;

  virtual bool HasSwitches() = 0;
  virtual bool HasSwitch(const CefString& name) = 0;
  // Empty when the switch is absent or has no value.
  virtual CefString GetSwitchValue(const CefString& name) = 0;
  virtual void GetSwitches(SwitchMap& switches) = 0;
  virtual void AppendSwitch(const CefString& name) = 0;
  virtual void AppendSwitchWithValue(const CefString& name,
                                     const CefString& value) = 0;

  virtual bool HasArguments() = 0;
  virtual void GetArguments(ArgumentList& arguments) = 0;
  virtual void AppendArgument(const CefString& argument) = 0;

  // Puts |wrapper| (for example a debugger and its options, split at
  // spaces) in front of the program.
  virtual void PrependWrapper(const CefString& wrapper) = 0;
};

#endif  // CEF_INCLUDE_CEF_COMMAND_LINE_H_
