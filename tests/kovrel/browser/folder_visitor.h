#ifndef KOVREL_BROWSER_FOLDER_VISITOR_H_
#define KOVREL_BROWSER_FOLDER_VISITOR_H_

#include <cstdint>
#include <string_view>

namespace client {

// What a folder walk reports, entry by entry, in the order the file system
// lists them (depth first: a folder's entries arrive between its
// EnterFolder and its LeaveFolder). Names are UTF-8, without their folder,
// and only valid during the call. All calls come from the thread that runs
// the walk.
class FolderVisitor {
 public:
  virtual ~FolderVisitor() = default;

  // A folder begins. Folder links and folders that cannot be listed (or are
  // not opened because the walk is stopping) are reported as a folder whose
  // LeaveFolder follows at once with 0 bytes.
  virtual void EnterFolder(std::string_view name) = 0;
  // The folder last entered and not yet left ends; |bytes| is the exact sum
  // of all files below it.
  virtual void LeaveFolder(uint64_t bytes) = 0;
  virtual void File(std::string_view name, uint64_t size) = 0;
  // Once true, the walk opens no further folder: what it reports would be
  // thrown away.
  virtual bool Done() const { return false; }
};

}  // namespace client

#endif  // KOVREL_BROWSER_FOLDER_VISITOR_H_
