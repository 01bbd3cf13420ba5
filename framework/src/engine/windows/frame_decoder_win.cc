#include "engine/windows/frame_decoder_win.h"

#include <objbase.h>
#include <wincodec.h>

namespace engine {

namespace {

// The decoding thread keeps its imaging factory; other threads make one
// per call.
thread_local IWICImagingFactory* t_factory = nullptr;

DecodedFrame DecodeWith(IWICImagingFactory* factory, const std::string& bytes) {
  DecodedFrame out;
  IWICStream* stream = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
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
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(w);
    info.bmiHeader.biHeight = -static_cast<LONG>(h);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap && pixels &&
        SUCCEEDED(converter->CopyPixels(nullptr, w * 4, w * h * 4,
                                        static_cast<BYTE*>(pixels)))) {
      out.bitmap = bitmap;
      out.width = static_cast<int>(w);
      out.height = static_cast<int>(h);
    } else if (bitmap) {
      DeleteObject(bitmap);
    }
  }
  if (converter)
    converter->Release();
  if (frame)
    frame->Release();
  if (decoder)
    decoder->Release();
  if (stream)
    stream->Release();
  return out;
}

}  // namespace

DecodedFrame DecodeFrame(const std::string& bytes) {
  if (t_factory)
    return DecodeWith(t_factory, bytes);
  DecodedFrame out;
  HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IWICImagingFactory* factory = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                 CLSCTX_INPROC_SERVER,
                                 IID_PPV_ARGS(&factory)))) {
    out = DecodeWith(factory, bytes);
    factory->Release();
  }
  if (SUCCEEDED(init))
    CoUninitialize();
  return out;
}

FrameDecoder* FrameDecoder::Get() {
  static FrameDecoder* decoder = new FrameDecoder();
  return decoder;
}

void FrameDecoder::Post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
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
    dropped.swap(tasks_);
    thread.swap(thread_);
    changed_.notify_all();
  }
  if (thread.joinable())
    thread.join();
  // |dropped| releases what its tasks held here, outside the lock.
}

void FrameDecoder::Run(int generation) {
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
      changed_.wait(lock, [this, generation] {
        return generation_ != generation || !tasks_.empty();
      });
      if (generation_ != generation)
        break;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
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
