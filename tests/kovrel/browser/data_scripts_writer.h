#ifndef KOVREL_BROWSER_DATA_SCRIPTS_WRITER_H_
#define KOVREL_BROWSER_DATA_SCRIPTS_WRITER_H_

#include <cstdint>
#include <string>

#include "tests/kovrel/browser/extension_stats.h"
#include "tests/kovrel/browser/folder_scanner_win.h"
#include "tests/kovrel/browser/script_text.h"

namespace client {

// Values of "_error" in the data scripts, which the pages turn into messages.
enum ScriptError {
  kScriptOk = 0,
  // The script outgrew its size limit or memory ran out.
  kScriptTooLarge = 1,
  // No folder has been chosen yet.
  kScriptNoFolder = 2,
};

// One generation of one data script. Each generation owns its text, its
// extension groups and its totals, so that generations running at the same
// time (one per window) never touch each other's data.
class ScriptGeneration {
 public:
  // |folder| is UTF-8 as the folder picker gave it. |text_limit| bounds the
  // script's size.
  ScriptGeneration(std::string folder,
                   const ScanEnvironment& environment,
                   size_t text_limit = ScriptText::kDefaultLimit,
                   const WalkOptions& walk_options = WalkOptions());

  // Replace |target| with the tree script, or with an error script.
  void BuildTree(std::string& target);
  // Replace |target| with the extension script, or with an error script.
  void BuildExtensions(std::string& target);

  ScriptText& text() { return text_; }
  const ExtensionCounter& extensions() const { return extensions_; }

 private:
  // Writes the error script for |error| into |target|.
  void WriteError(ScriptError error, std::string& target);
  // Copies the text into |target|, or the error script if the text failed.
  void Finish(std::string& target);

  std::string folder_;
  // Folder as the walk takes it: without trailing backslashes.
  std::string walk_folder_;
  std::string escaped_folder_;
  FolderScanner scanner_;
  ScriptText text_;
  ExtensionCounter extensions_;
};

// What the last finished extension generation of this process found.
struct ExtensionResults {
  ExtensionTable extension_table;
  uint64_t total_bytes = 0;
  uint64_t total_files = 0;
};
ExtensionResults LastExtensionResults();

// Text of the last finished generation of either script; empty once a new
// generation has started.
std::string LastScriptText();

}  // namespace client

#endif  // KOVREL_BROWSER_DATA_SCRIPTS_WRITER_H_
