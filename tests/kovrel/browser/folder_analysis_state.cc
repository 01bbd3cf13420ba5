#include "tests/kovrel/browser/folder_analysis_state.h"

namespace client {

// Definitions of the two globals declared in the matching header.
std::string selected_folder;
std::atomic<HWND> title_window{nullptr};

}  // namespace client
