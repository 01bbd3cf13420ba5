/*
 * Decodes encoded image bytes with WIC, either into a top-down 32-bit DIB section or into a BGRA
 * byte vector, and runs decoding tasks on one worker thread. ConvertWith builds the stream,
 * decoder, first frame and BGRA converter, then hands the converter to a copy callback; DecodeWith
 * and PixelsWith supply that callback, and WithFactory chooses which imaging factory to use.
 * FrameDecoder keeps a task queue under its mutex. Post starts a thread when none is held and
 * appends the task; Run creates the thread's factory in t_factory and pops tasks in order; Stop
 * bumps the generation so the running thread leaves its loop.
 */
#include "engine/windows/frame_decoder_win.h"

#include <objbase.h>
#include <wincodec.h>

#include <functional>

namespace engine {

namespace {

// The decoding thread keeps its imaging factory; other threads make one
// per call.
thread_local IWICImagingFactory* t_factory = nullptr;

// Decodes |bytes| to 32-bit BGRA and lets |copy| take the pixels out.
bool ConvertWith(
    IWICImagingFactory* factory,
    const std::string& bytes,
    const std::function<bool(IWICBitmapSource* source, UINT w, UINT h)>& copy) {
  bool done = false;
  IWICStream* stream = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  // The chain stops at the first failing step, and the objects created so far are released below.
  // Only frame 0 of a multi-frame image is used.
  if (SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromMemory(
          reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
          static_cast<DWORD>(bytes.size()))) &&
      SUCCEEDED(factory->CreateDecoderFromStream(
          stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) &&
      SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
      SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA,
                                      WICBitmapDitherTypeNone, nullptr, 0,
                                      WICBitmapPaletteTypeCustom))) {
    UINT w = 0, h = 0;
    converter->GetSize(&w, &h);
    // A zero-sized picture counts as failure without calling |copy|.
    done = w > 0 && h > 0 && copy(converter, w, h);
  }
  if (converter)
    converter->Release();
  if (frame)
    frame->Release();
  if (decoder)
    decoder->Release();
  if (stream)
    stream->Release();
  return done;
}

DecodedFrame DecodeWith(IWICImagingFactory* factory, const std::string& bytes) {
  DecodedFrame out;
  ConvertWith(factory, bytes, [&out](IWICBitmapSource* source, UINT w, UINT h) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(w);
    // A negative height makes the DIB top-down, so the converter's first row lands at the start of
    // |pixels|.
    info.bmiHeader.biHeight = -static_cast<LONG>(h);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap && pixels &&
        SUCCEEDED(source->CopyPixels(nullptr, w * 4, w * h * 4,
                                     static_cast<BYTE*>(pixels)))) {
      out.bitmap = bitmap;
      out.width = static_cast<int>(w);
      out.height = static_cast<int>(h);
      return true;
    }
    // On failure the bitmap is deleted and |out| keeps its null bitmap; on success the caller
    // receives the bitmap.
    if (bitmap)
      DeleteObject(bitmap);
    return false;
  });
  return out;
}

PixelFrame PixelsWith(IWICImagingFactory* factory, const std::string& bytes) {
  PixelFrame out;
  ConvertWith(factory, bytes, [&out](IWICBitmapSource* source, UINT w, UINT h) {
    // Width * height * 4 bytes, computed as size_t; for example, 100x50 gives 20000.
    out.pixels.resize(static_cast<size_t>(w) * h * 4);
    if (FAILED(source->CopyPixels(nullptr, w * 4,
                                  static_cast<UINT>(out.pixels.size()),
                                  out.pixels.data()))) {
      // A failed copy empties the vector, so callers see the same empty result as when decoding
      // fails.
      out.pixels.clear();
      return false;
    }
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return true;
  });
  return out;
}

// Runs |decode| with this thread's imaging factory, or a factory made for
// the call on threads without one.
template <class Result>
Result WithFactory(Result (*decode)(IWICImagingFactory*, const std::string&),
                   const std::string& bytes) {
  // The decoding thread reuses its own factory. Any other thread initializes COM and creates a
  // factory for this call alone, then releases both before returning.
  if (t_factory)
    return decode(t_factory, bytes);
  Result out;
  HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IWICImagingFactory* factory = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                 CLSCTX_INPROC_SERVER,
                                 IID_PPV_ARGS(&factory)))) {
    out = decode(factory, bytes);
    factory->Release();
  }
  if (SUCCEEDED(init))
    CoUninitialize();
  return out;
}

}  // namespace

DecodedFrame DecodeFrame(const std::string& bytes) {
  return WithFactory(&DecodeWith, bytes);
}

PixelFrame DecodePixels(const std::string& bytes) {
  return WithFactory(&PixelsWith, bytes);
}

FrameDecoder* FrameDecoder::Get() {
  // Created on the first call and never deleted.
  static FrameDecoder* decoder = new FrameDecoder();
  return decoder;
}

void FrameDecoder::Post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A thread is started only when none is held. After Stop has taken thread_, the next Post starts
  // a new thread with a fresh generation number.
  if (!thread_.joinable()) {
    const int generation = ++generation_;
    thread_ = std::thread([this, generation] { Run(generation); });
  }
  tasks_.push_back(std::move(task));
  changed_.notify_one();
}

void FrameDecoder::Stop() {
  std::thread thread;
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;  // the running thread ends; a later Post starts another
    // The queued tasks and the thread are moved out under the lock, and the join happens after the
    // lock is released, because the ending thread must take the mutex to see the new generation.
    dropped.swap(tasks_);
    thread.swap(thread_);
    changed_.notify_all();
  }
  if (thread.joinable())
    thread.join();
  // |dropped| releases what its tasks held here, outside the lock.
}

void FrameDecoder::Run(int generation) {
  // Each decoding thread keeps its own COM initialization and its factory in t_factory, so
  // WithFactory calls made on it use that factory. If creation fails, t_factory stays null and
  // calls fall back to a factory per call.
  HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                              CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&t_factory)))) {
    t_factory = nullptr;
  }
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Wakes on a generation change or a queued task; a changed generation ends the loop even
      // when tasks remain.
      changed_.wait(lock, [this, generation] {
        return generation_ != generation || !tasks_.empty();
      });
      if (generation_ != generation)
        break;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // The task runs outside the lock, so Post and Stop are not blocked while it decodes.
    task();
  }
  if (t_factory) {
    t_factory->Release();
    t_factory = nullptr;
  }
  if (SUCCEEDED(init))
    CoUninitialize();
}

}  // namespace engine
