/*
 * Builds the ready-made providers. The content provider answers one exact URL with fixed bytes;
 * the directory provider maps URLs under a prefix onto files below a directory and opens them on
 * the file thread; the archive provider only logs and declines. Each OnRequest returns true only
 * when it will answer through Continue; a provider that returns false has passed the request on.
 */
#include "wrapper/resource_providers.h"

#include "include/base/cef_logging.h"
#include "include/cef_stream.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "wrapper/resource_paths.h"

namespace cef_wrapper {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

class ContentProvider : public CefResourceManager::Provider {
 public:
  ContentProvider(const std::string& url,
                  const std::string& content,
                  const std::string& mime_type)
      : url_(StripQueryAndFragment(url)),
        content_(content),
        mime_type_(mime_type) {}

  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override {
    if (request->url() != url_)
      return false;
    // An empty type falls back to the request's resolver, which goes by the URL's extension.
    const std::string mime_type = mime_type_.empty()
                                      ? request->mime_type_resolver().Run(url_)
                                      : mime_type_;
    // Answered from inside OnRequest; Continue posts, so the manager sees the answer after
    // OnRequest returns.
    request->Continue(new CefStreamResourceHandler(
        mime_type, CefStreamReader::CreateForData(
                       const_cast<char*>(content_.data()), content_.size())));
    return true;
  }

 private:
  const std::string url_;
  const std::string content_;
  const std::string mime_type_;
};

class DirectoryProvider : public CefResourceManager::Provider {
 public:
  DirectoryProvider(const std::string& url_path,
                    const std::string& directory_path)
      : url_path_(NormalizeUrlPath(url_path)), directory_path_(directory_path) {
    while (!directory_path_.empty() &&
           (directory_path_.back() == '\\' || directory_path_.back() == '/')) {
      directory_path_.pop_back();
    }
  }

  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override {
    const std::string url = request->url();
    // An empty directory path declines every request.
    if (directory_path_.empty() || !StartsWith(url, url_path_))
      return false;
    std::string relative;
    if (!RelativeFilePath(url.substr(url_path_.size()), &relative))
      return false;
    const std::string file_path = directory_path_ + "\\" + relative;
    // Resolved here on the IO thread from the full URL, before the task is posted.
    const std::string mime_type = request->mime_type_resolver().Run(url);
    // Opening a file may wait on the disk: not on the IO thread.
    return CefPostTask(
        TID_FILE_USER_BLOCKING, base::Closure([request, file_path, mime_type] {
          CefRefPtr<CefStreamReader> stream =
              CefStreamReader::CreateForFile(file_path);
          // A file that cannot be opened passes the request to the next provider.
          if (!stream) {
            request->Continue(nullptr);
            return;
          }
          request->Continue(new CefStreamResourceHandler(mime_type, stream));
        }));
  }

 private:
  const std::string url_path_;
  std::string directory_path_;
};

class ArchiveProvider : public CefResourceManager::Provider {
 public:
  ArchiveProvider(const std::string& url_path,
                  const std::string& archive_path) {
    LOG(ERROR) << "Zip archives are not supported; \"" << archive_path
               << "\" will not answer requests for " << url_path;
  }

  // Never takes a request, so the manager moves on to the next provider.
  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override {
    return false;
  }
};

}  // namespace

std::unique_ptr<CefResourceManager::Provider> CreateContentProvider(
    const std::string& url,
    const std::string& content,
    const std::string& mime_type) {
  return std::unique_ptr<CefResourceManager::Provider>(
      new ContentProvider(url, content, mime_type));
}

std::unique_ptr<CefResourceManager::Provider> CreateDirectoryProvider(
    const std::string& url_path,
    const std::string& directory_path) {
  return std::unique_ptr<CefResourceManager::Provider>(
      new DirectoryProvider(url_path, directory_path));
}

std::unique_ptr<CefResourceManager::Provider> CreateArchiveProvider(
    const std::string& url_path,
    const std::string& archive_path) {
  return std::unique_ptr<CefResourceManager::Provider>(
      new ArchiveProvider(url_path, archive_path));
}

}  // namespace cef_wrapper
