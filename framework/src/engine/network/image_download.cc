/*
 * Downloads one image for a page and hands it to the application's callback as a CefImage. A
 * shared Download first fetches the URL with a script run in the page, using the page's cookies
 * and cache. If the script's answer cannot be used, the browser loads the resource instead, and
 * the stream is read in chunks. Each asynchronous step captures a shared_ptr to the Download,
 * which keeps it alive until its last reply. Finish decodes with WIC on a file thread, and the
 * callback runs on the UI thread with the status and an image only for a 2xx answer with bytes.
 */
#include "engine/network/image_download.h"

#include <objbase.h>
#include <wincodec.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "cdp/io.h"
#include "cdp/network.h"
#include "cdp/page_reports.h"
#include "cdp/runtime.h"
#include "devtools/base64.h"
#include "engine/network/url_mapping.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"

namespace engine {

namespace {

// Large enough for any icon or picture a page shows; a bigger answer is
// not an image anyone meant to download this way.
constexpr size_t kMaxImageBytes = 32 * 1024 * 1024;

// A minimal owner that releases its interface on scope exit. Each one here is filled once through
// an out-parameter.
template <class T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p)
      p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() { return p; }
};

// Fetches from the page with its own cookies and cache. Answers
// {status, data (base64)} or {status: 0, blocked: true} when the page may
// not read the answer.
std::string PageFetchScript(const std::string& url, bool bypass_cache) {
  // A rejected fetch gives {status: 0, blocked: true}. An answer over kMaxImageBytes gives empty
  // data. Bytes become text in 32768-byte slices, because fromCharCode.apply with one huge array
  // can exceed the engine's argument limit.
  return "(async () => {"
         "  let response;"
         "  try {"
         "    response = await fetch(" +
         cdp::runtime::ScriptStringLiteral(url) + ", {cache: '" +
         (bypass_cache ? "reload" : "default") +
         "', credentials: 'include'});"
         "  } catch (e) { return {status: 0, blocked: true}; }"
         "  const bytes = new Uint8Array(await response.arrayBuffer());"
         "  if (bytes.length > " +
         std::to_string(kMaxImageBytes) +
         ") return {status: response.status, data: ''};"
         "  let text = '';"
         "  for (let i = 0; i < bytes.length; i += 32768)"
         "    text += String.fromCharCode.apply(null, bytes.subarray(i, i + "
         "32768));"
         "  return {status: response.status, data: btoa(text)};"
         "})()";
}

class Download : public std::enable_shared_from_this<Download> {
 public:
  Download(PageHost* page,
           const std::string& image_url,
           bool is_favicon,
           uint32 max_image_size,
           bool bypass_cache,
           CefRefPtr<CefDownloadImageCallback> callback)
      : page_(page),
        keep_(page->browser()),
        image_url_(image_url),
        engine_url_(ToEngineUrl(image_url)),
        is_favicon_(is_favicon),
        max_image_size_(max_image_size),
        bypass_cache_(bypass_cache),
        callback_(callback) {}

  void Start() {
    auto self = shared_from_this();
    cdp::runtime::Evaluate evaluate;
    evaluate.expression = PageFetchScript(engine_url_, bypass_cache_);
    evaluate.await_promise = true;
    // Awaiting and returning by value makes the script's object come back as data, not as a remote
    // reference.
    evaluate.return_by_value = true;
    page_->session().Send(
        evaluate, [self](const cdp::Response<cdp::runtime::EvaluateResult>& r) {
          self->OnPageFetch(r);
        });
  }

 private:
  void OnPageFetch(const cdp::Response<cdp::runtime::EvaluateResult>& r) {
    // The script answers with an object, which comes back as its JSON text.
    int status = 0;
    std::string bytes;
    // Falls back to the browser when the command fails or ParsePageFetch rejects the answer. An
    // answer that parses, even with a non-2xx status, is final.
    if (r.ok && r.result.result.has_value && !r.result.result.value_is_string &&
        cdp::page_reports::ParsePageFetch(r.result.result.value, &status,
                                          &bytes)) {
      Finish(status, std::move(bytes));
      return;
    }
    LoadThroughBrowser();
  }

  // The browser loads for the page what the page itself may not read.
  void LoadThroughBrowser() {
    auto self = shared_from_this();
    cdp::network::LoadNetworkResource load;
    load.frame_id = page_->target_id();
    load.url = engine_url_;
    load.options.disable_cache = bypass_cache_;
    // Unlike the page fetch, this load sends no credentials.
    load.options.include_credentials = false;
    page_->session().Send(
        load,
        [self](
            const cdp::Response<cdp::network::LoadNetworkResourceResult>& r) {
          // A failed command is treated like an unsuccessful load.
          const cdp::network::LoadNetworkResourceResult resource =
              r.ok ? r.result : cdp::network::LoadNetworkResourceResult();
          self->status_ = resource.http_status_code;
          if (!resource.success || resource.stream.empty()) {
            self->Finish(self->status_, std::string());
            return;
          }
          self->ReadStream(resource.stream);
        });
  }

  // Reads up to 1 << 20 bytes (1 MiB) per command. The next read is sent from the reply, so the
  // stack does not grow.
  void ReadStream(const std::string& handle) {
    auto self = shared_from_this();
    page_->session().Send(
        cdp::io::Read{handle, 1 << 20},
        [self, handle](const cdp::Response<cdp::io::ReadResult>& r) {
          if (!r.ok) {
            self->Finish(self->status_, std::string());
            return;
          }
          std::string chunk = r.result.data;
          if (r.result.base64_encoded) {
            std::string decoded;
            devtools::Base64Decode(chunk, &decoded);
            chunk.swap(decoded);
          }
          self->bytes_ += chunk;
          bool eof = r.result.eof;
          // The stream is closed at end of data or once the bytes pass the limit. An oversized
          // answer is finished with no bytes, so no image comes of it.
          if (eof || self->bytes_.size() > kMaxImageBytes) {
            self->page_->session().Send(cdp::io::Close{handle});
            self->Finish(self->status_,
                         eof ? std::move(self->bytes_) : std::string());
            return;
          }
          self->ReadStream(handle);
        });
  }

  // Only copies go into the task, so the Download can be freed once this returns.
  void Finish(int status, std::string bytes) {
    CefRefPtr<CefDownloadImageCallback> callback = callback_;
    std::string url = image_url_;
    bool favicon = is_favicon_;
    uint32 max_size = max_image_size_;
    // Decoding is work for a background thread; the answer goes to the UI
    // thread.
    PostTo(TID_FILE_USER_VISIBLE,
           [callback, url, status, bytes, favicon, max_size] {
             CefRefPtr<CefImage> image;
             // A status outside 200–299 or an empty body still calls back, with a null image.
             if (status >= 200 && status < 300 && !bytes.empty())
               image = DecodeImage(bytes, favicon, max_size);
             PostTo(TID_UI, [callback, url, status, image] {
               if (callback)
                 callback->OnDownloadImageFinished(url, status, image);
             });
           });
  }

  PageHost* const page_;
  const CefRefPtr<CefBrowser> keep_;  // keeps |page_| alive
  const std::string image_url_;
  const std::string engine_url_;
  const bool is_favicon_;
  const uint32 max_image_size_;
  const bool bypass_cache_;
  const CefRefPtr<CefDownloadImageCallback> callback_;
  int status_ = 0;
  std::string bytes_;
};

}  // namespace

void DownloadImage(PageHost* page,
                   const std::string& image_url,
                   bool is_favicon,
                   uint32 max_image_size,
                   bool bypass_cache,
                   CefRefPtr<CefDownloadImageCallback> callback) {
  std::make_shared<Download>(page, image_url, is_favicon, max_image_size,
                             bypass_cache, callback)
      ->Start();
}

// Joins the multithreaded COM apartment for the call. CoUninitialize runs only when that
// succeeded, S_FALSE included, which balances the init.
CefRefPtr<CefImage> DecodeImage(const std::string& bytes,
                                bool is_favicon,
                                uint32 max_image_size) {
  HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  CefRefPtr<CefImage> image;
  {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    UINT frames = 0;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                   CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&factory.p))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(
            reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
            static_cast<DWORD>(bytes.size()))) &&
        SUCCEEDED(factory->CreateDecoderFromStream(
            stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrameCount(&frames)) && frames > 0) {
      // Choose the frame.
      UINT chosen = 0;
      // For favicons the frame whose longer edge is nearest max_image_size wins, and ties keep the
      // earlier frame. Frames of 16, 32 and 48 with a maximum of 24 score 8, 8 and 24, so 16 wins.
      // With no maximum the largest frame wins. Other images use frame 0.
      if (is_favicon && frames > 1) {
        long best = LONG_MAX;
        for (UINT i = 0; i < frames; ++i) {
          ComPtr<IWICBitmapFrameDecode> frame;
          UINT w = 0, h = 0;
          if (FAILED(decoder->GetFrame(i, &frame)) ||
              FAILED(frame->GetSize(&w, &h))) {
            continue;
          }
          long edge = static_cast<long>(w > h ? w : h);
          long score = max_image_size
                           ? labs(edge - static_cast<long>(max_image_size))
                           : -edge;
          if (score < best) {
            best = score;
            chosen = i;
          }
        }
      }
      ComPtr<IWICBitmapFrameDecode> frame;
      ComPtr<IWICBitmapScaler> scaler;
      ComPtr<IWICFormatConverter> converter;
      UINT w = 0, h = 0;
      if (SUCCEEDED(decoder->GetFrame(chosen, &frame)) &&
          SUCCEEDED(frame->GetSize(&w, &h)) && w > 0 && h > 0) {
        IWICBitmapSource* source = frame.p;
        UINT out_w = w, out_h = h;
        // Only shrinks, keeping the aspect ratio. 400x100 with a maximum of 64 scales by 0.16 to
        // 64x16. Each edge is rounded and kept at least 1.
        if (max_image_size && (w > max_image_size || h > max_image_size)) {
          double scale = static_cast<double>(max_image_size) / (w > h ? w : h);
          out_w = static_cast<UINT>(w * scale + 0.5);
          out_h = static_cast<UINT>(h * scale + 0.5);
          out_w = out_w ? out_w : 1;
          out_h = out_h ? out_h : 1;
          if (SUCCEEDED(factory->CreateBitmapScaler(&scaler)) &&
              SUCCEEDED(scaler->Initialize(source, out_w, out_h,
                                           WICBitmapInterpolationModeFant))) {
            source = scaler.p;
          } else {
            out_w = w;
            out_h = h;
          }
        }
        // Premultiplied BGRA at 4 bytes per pixel, row stride out_w * 4, matching the CEF colour
        // and alpha types below.
        std::string pixels(static_cast<size_t>(out_w) * out_h * 4, '\0');
        if (SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
            SUCCEEDED(converter->Initialize(
                source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                nullptr, 0, WICBitmapPaletteTypeCustom)) &&
            SUCCEEDED(converter->CopyPixels(
                nullptr, out_w * 4, static_cast<UINT>(pixels.size()),
                reinterpret_cast<BYTE*>(&pixels[0])))) {
          image = CefImage::CreateImage();
          if (!image->AddBitmap(
                  1.0f, static_cast<int>(out_w), static_cast<int>(out_h),
                  CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_PREMULTIPLIED,
                  pixels.data(), pixels.size())) {
            // An image that rejects the bitmap is dropped, and null is returned.
            image = nullptr;
          }
        }
      }
    }
  }
  if (SUCCEEDED(init))
    CoUninitialize();
  return image;
}

}  // namespace engine
