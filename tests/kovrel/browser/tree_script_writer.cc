#include "tests/kovrel/browser/tree_script_writer.h"

#include "tests/kovrel/browser/script_format.h"
#include "tests/kovrel/browser/script_text.h"

namespace client {

namespace {

// Width of the slot that takes a folder's size, written once the folder's
// walk is over; the number is followed by spaces up to this width.
constexpr size_t kSizeSlotWidth = 33;

}  // namespace

TreeScriptWriter::TreeScriptWriter(ScriptText* text) : text_(text) {}

void TreeScriptWriter::Begin(std::string_view escaped_path) {
  text_->Write("var _error = 0;\nvar _path = \"");
  text_->Write(escaped_path);
  text_->Write("\";\nvar _data1 =\n{\n\"name\": \"");
  text_->Write(escaped_path);
  text_->Write("\",\n\"size\": ");
  open_slots_.push_back(text_->ReserveSlot(kSizeSlotWidth));
  text_->Write(",\n\"children\": [\n");
}

void TreeScriptWriter::End(uint64_t root_bytes) {
  if (!open_slots_.empty()) {
    text_->Fill(open_slots_.back(), TwoDecimals(ToMiB(root_bytes)).text());
    open_slots_.pop_back();
  }
  text_->Write("]\n};\n");
}

void TreeScriptWriter::EnterFolder(std::string_view name) {
  text_->Write("{\n\"name\": \"");
  text_->Write(EscapeForScript(name, scratch_));
  text_->Write("\",\n\"size\": ");
  open_slots_.push_back(text_->ReserveSlot(kSizeSlotWidth));
  text_->Write(",\n\"children\": [\n");
}

void TreeScriptWriter::LeaveFolder(uint64_t bytes) {
  if (!open_slots_.empty()) {
    text_->Fill(open_slots_.back(), TwoDecimals(ToMiB(bytes)).text());
    open_slots_.pop_back();
  }
  text_->Write("]\n},\n");
}

void TreeScriptWriter::File(std::string_view name, uint64_t size) {
  text_->Write("{\n\"name\": \"");
  text_->Write(EscapeForScript(name, scratch_));
  text_->Write("\",\n\"size\": ");
  // Tiny files still get a visible box in the tree.
  double mib = ToMiB(size);
  text_->Write(TwoDecimals(mib < 1.0 ? 1.0 : mib).text());
  text_->Write(",\n},\n");
}

bool TreeScriptWriter::Done() const {
  return text_->failed();
}

}  // namespace client
