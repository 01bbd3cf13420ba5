#ifndef KOVREL_BROWSER_DATA_SCRIPTS_H_
#define KOVREL_BROWSER_DATA_SCRIPTS_H_

#include <string>

namespace client {

struct ScanEnvironment;
struct WalkOptions;

// Each call walks the folder the user chose (selected_folder) and replaces
// |target| with a JavaScript program that the result pages load. When no
// folder has been chosen, or the script could not be held in memory, |target|
// receives the small error form the pages recognise instead.

// Script that defines the nested folder tree with per-entry sizes.
void BuildTreeScript(std::string& target);
void BuildTreeScript(std::string& target, const ScanEnvironment& environment);

// Script that defines the per-extension table (counts, sizes and shares).
void BuildExtensionScript(std::string& target);
void BuildExtensionScript(std::string& target,
                          const ScanEnvironment& environment);

// The same for |folder| rather than the chosen one.
void BuildTreeScriptOf(const std::string& folder,
                       std::string& target,
                       const ScanEnvironment& environment,
                       const WalkOptions& options);
void BuildExtensionScriptOf(const std::string& folder,
                            std::string& target,
                            const ScanEnvironment& environment,
                            const WalkOptions& options);

}  // namespace client

#endif  // KOVREL_BROWSER_DATA_SCRIPTS_H_
