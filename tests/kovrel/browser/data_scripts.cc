/*
 * Generates JavaScript text that describes a folder, either as a tree or as per-extension size
 * statistics, and keeps the last result for later readers. Each Build...Of call creates its own
 * ScriptGeneration, clears the kept text, builds into target, then hands its text to mutex-guarded
 * globals. The extension build also hands over its counts. An empty folder or an overflowing text
 * instead produces a short script that sets _error and _path. The Last... readers copy the kept
 * results under the same lock.
 */
#include "tests/kovrel/browser/data_scripts.h"

#include <memory>
#include <mutex>
#include <utility>

#include "tests/kovrel/browser/data_scripts_writer.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/browser/script_format.h"
#include "tests/kovrel/browser/tree_script_writer.h"

namespace client {

namespace {

// Results of the last finished generations. Generations themselves run
// without locks on data of their own; only handing over their results is
// serialised.
std::mutex g_results_lock;
// Owned here. Only KeepExtensionResults replaces it, and ResetLastScriptText leaves it alone.
ExtensionResults* g_extension_results = nullptr;  // guarded
ScriptText* g_script_text = nullptr;              // guarded

// Moves ownership into a local so that the old text is deleted after the lock is released.
void ResetLastScriptText() {
  std::unique_ptr<ScriptText> previous;
  {
    std::lock_guard<std::mutex> lock(g_results_lock);
    previous.reset(g_script_text);
    g_script_text = nullptr;
  }
  // Freed outside the lock: a large text takes a while to release.
}

// The text is moved to the heap before locking, so the lock covers only the pointer swap. The
// previous text is freed once the lock is released.
void KeepScriptText(ScriptText&& text) {
  auto kept = std::make_unique<ScriptText>(std::move(text));
  std::unique_ptr<ScriptText> previous;
  {
    std::lock_guard<std::mutex> lock(g_results_lock);
    previous.reset(g_script_text);
    g_script_text = kept.release();
  }
}

// Copies the table and totals out of the counter before taking the lock.
void KeepExtensionResults(const ExtensionCounter& counter) {
  auto results = std::make_unique<ExtensionResults>();
  results->extension_table = counter.table();
  results->total_bytes = counter.total_bytes();
  results->total_files = counter.total_files();
  std::unique_ptr<ExtensionResults> previous;
  {
    std::lock_guard<std::mutex> lock(g_results_lock);
    previous.reset(g_extension_results);
    g_extension_results = results.release();
  }
}

// Strips every trailing backslash, so "C:\data\\" becomes "C:\data" and a lone "\" becomes empty.
// Only the walk path is stripped; folder_ and the escaped _path keep their backslashes.
std::string WithoutTrailingBackslashes(std::string folder) {
  while (!folder.empty() && folder.back() == '\\')
    folder.pop_back();
  return folder;
}

}  // namespace

ScriptGeneration::ScriptGeneration(std::string folder,
                                   const ScanEnvironment& environment,
                                   size_t text_limit,
                                   const WalkOptions& walk_options)
    : folder_(std::move(folder)),
      walk_folder_(WithoutTrailingBackslashes(folder_)),
      scanner_(environment, walk_options),
      text_(text_limit) {
  std::string scratch;
  // Escaped once and reused by every _path line, including the error scripts. The result is copied
  // into a string of its own before scratch goes out of scope.
  escaped_folder_ = std::string(EscapeForScript(folder_, scratch));
}

// An empty folder yields the error script; the tree is not walked.
void ScriptGeneration::BuildTree(std::string& target) {
  // An empty choice would walk the root of the current drive.
  if (folder_.empty()) {
    WriteError(kScriptNoFolder, target);
    return;
  }
  TreeScriptWriter writer(&text_);
  writer.Begin(escaped_folder_);
  // End receives the walk's result, so the writer can close the script according to how the walk
  // ended.
  writer.End(scanner_.WalkTree(walk_folder_, &writer));
  // Finish swaps in the error script if the text overflowed or could not be copied.
  Finish(target);
}

void ScriptGeneration::BuildExtensions(std::string& target) {
  if (folder_.empty()) {
    WriteError(kScriptNoFolder, target);
    return;
  }
  // Starts from a fresh counter so that a second call does not add to earlier totals.
  extensions_ = ExtensionCounter();
  scanner_.CollectExtensionStats(walk_folder_, &extensions_);

  const ExtensionTable& table = extensions_.table();
  const uint64_t total = extensions_.total_bytes();
  std::string scratch;

  // Layout: _error 0, then _path, then _data with one object per extension and a final "Sum"
  // object, then _data1 as a root with one child per group.
  text_.Write("var _error = 0;\nvar _path = \"");
  text_.Write(escaped_folder_);
  text_.Write("\";\nvar _data =\n[\n");
  for (const auto& [key, group] : table) {
    text_.Write("{\n\"name\": \"");
    text_.Write(EscapeForScript(group.name, scratch));
    text_.Write("\",\n\"value\": ");
    text_.Write(TwoDecimals(ToMiB(group.sum)).text());
    text_.Write(",\n\"size\": ");
    text_.Write(Decimal(group.sum).text());
    text_.Write(",\n\"min\": ");
    text_.Write(TwoDecimals(ToMiB(group.min)).text());
    text_.Write(",\n\"max\": ");
    text_.Write(TwoDecimals(ToMiB(group.max)).text());
    text_.Write(",\n\"avg\": ");
    // Average size in MiB, computed in double. For example, 3 MiB over 2 files gives 1.50.
    text_.Write(TwoDecimals(static_cast<double>(group.sum) /
                            static_cast<double>(group.count) *
                            (1.0 / 1048576.0))
                    .text());
    text_.Write(",\n\"count\": ");
    text_.Write(Decimal(group.count).text());
    text_.Write(",\n\"psize\": \"");
    text_.Write(TwoDecimals(Percentage(group.sum, total)).text());
    text_.Write("%\",\n},\n");
  }
  // The Sum entry's name is written with escaped quotes, so its script value is "Sum" including
  // the quotes.
  text_.Write("{\n\"name\": \"\\\"Sum\\\"\",\n\"value\": ");
  text_.Write(TwoDecimals(ToMiB(total)).text());
  text_.Write(",\n\"size\": ");
  text_.Write(Decimal(total).text());
  text_.Write(",\n\"count\": ");
  text_.Write(Decimal(extensions_.total_files()).text());
  text_.Write(",\n\"psize\": \"");
  // This is the share of the total in itself.
  text_.Write(TwoDecimals(Percentage(total, total)).text());
  text_.Write(
      "%\",\n},\n];\nvar _data1 =\n{\n\"name\": \"root\",\n"
      "\"children\": [\n");
  for (const auto& [key, group] : table) {
    std::string_view name = EscapeForScript(group.name, scratch);
    text_.Write("{\n\"name\": \"");
    text_.Write(name);
    text_.Write("\",\n\"children\": [\n{\n\"name\": \"");
    text_.Write(name);
    text_.Write(" (");
    text_.Write(TwoDecimals(Percentage(group.sum, total)).text());
    text_.Write("%)\",\n\"size\": ");
    // Whole mebibytes, but never 0 so that every group keeps an area.
    uint64_t share = group.sum >> 20;
    text_.Write(Decimal(share < 1 ? 1 : share).text());
    text_.Write(",\n},\n]\n},\n");
  }
  text_.Write("]\n};\n");
  Finish(target);
}

// Discards the partial text and starts over with a default-limit text. The result of CopyTo is not
// checked.
void ScriptGeneration::WriteError(ScriptError error, std::string& target) {
  // Small enough to fit whatever limit the full script ran into.
  text_ = ScriptText();
  text_.Write("var _error = ");
  text_.Write(Decimal(static_cast<uint64_t>(error)).text());
  text_.Write(";\nvar _path = \"");
  text_.Write(escaped_folder_);
  text_.Write("\";\n");
  text_.CopyTo(target);
}

void ScriptGeneration::Finish(std::string& target) {
  // failed() is checked first, so a text that hit its limit is never copied out.
  if (text_.failed() || !text_.CopyTo(target))
    WriteError(kScriptTooLarge, target);
}

ExtensionResults LastExtensionResults() {
  std::lock_guard<std::mutex> lock(g_results_lock);
  // Returns a copy, or empty results if no extension build has finished yet.
  return g_extension_results ? *g_extension_results : ExtensionResults();
}

std::string LastScriptText() {
  std::lock_guard<std::mutex> lock(g_results_lock);
  std::string text;
  // Copied while the lock is held; an empty string when nothing is kept.
  if (g_script_text)
    g_script_text->CopyTo(text);
  return text;
}

void BuildTreeScript(std::string& target) {
  // Uses the process environment.
  BuildTreeScript(target, ScanEnvironment::Process());
}

void BuildTreeScript(std::string& target, const ScanEnvironment& environment) {
  // Scans the folder held in selected_folder with default walk options.
  BuildTreeScriptOf(selected_folder, target, environment, WalkOptions());
}

void BuildExtensionScript(std::string& target) {
  BuildExtensionScript(target, ScanEnvironment::Process());
}

void BuildExtensionScript(std::string& target,
                          const ScanEnvironment& environment) {
  BuildExtensionScriptOf(selected_folder, target, environment, WalkOptions());
}

void BuildTreeScriptOf(const std::string& folder,
                       std::string& target,
                       const ScanEnvironment& environment,
                       const WalkOptions& options) {
  ScriptGeneration generation(folder, environment, ScriptText::kDefaultLimit,
                              options);
  // Cleared before the build, so LastScriptText returns an empty string while the build runs.
  ResetLastScriptText();
  generation.BuildTree(target);
  // Kept whatever the outcome, so an error script is kept too.
  KeepScriptText(std::move(generation.text()));
}

void BuildExtensionScriptOf(const std::string& folder,
                            std::string& target,
                            const ScanEnvironment& environment,
                            const WalkOptions& options) {
  ScriptGeneration generation(folder, environment, ScriptText::kDefaultLimit,
                              options);
  ResetLastScriptText();
  generation.BuildExtensions(target);
  // Results are stored even when the build ended in an error script.
  KeepExtensionResults(generation.extensions());
  KeepScriptText(std::move(generation.text()));
}

}  // namespace client
