#ifndef KOVREL_BROWSER_TREE_SCRIPT_WRITER_H_
#define KOVREL_BROWSER_TREE_SCRIPT_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/kovrel/browser/folder_visitor.h"

namespace client {

class ScriptText;

// The tree script's text format, all of it: the head that names the folder,
// one entry per file and folder as a walk reports them, and the end that
// gives the root its size. Folder sizes are known only once their walk is
// over, so each folder's head holds a fixed-width slot that LeaveFolder
// fills in place; the text is never rebuilt or shifted.
class TreeScriptWriter : public FolderVisitor {
 public:
  explicit TreeScriptWriter(ScriptText* text);

  // Opens the script and its root object. |escaped_path| is the chosen
  // folder already escaped for a string literal.
  void Begin(std::string_view escaped_path);
  // Closes the root object, whose files add up to |root_bytes|.
  void End(uint64_t root_bytes);

  void EnterFolder(std::string_view name) override;
  void LeaveFolder(uint64_t bytes) override;
  void File(std::string_view name, uint64_t size) override;
  // The text has failed: the script will be replaced by its error form.
  bool Done() const override;

 private:
  ScriptText* text_;
  // Slots of the folders entered and not yet left, the root's first.
  std::vector<size_t> open_slots_;
  std::string scratch_;
};

}  // namespace client

#endif  // KOVREL_BROWSER_TREE_SCRIPT_WRITER_H_
