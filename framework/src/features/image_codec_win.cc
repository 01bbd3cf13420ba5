/*
 * Turns PNG and JPEG bytes into rows of BGRA pixels and back, through the Windows Imaging
 * Component. Each public call brings up COM for its own length with ComScope and makes a fresh
 * imaging factory. It then builds a chain of COM objects held in ComPtr, so any failed step can
 * simply return. Encoding sends the pixels through an encoder frame into a growable memory stream
 * and copies the finished bytes out. Decoding wraps the caller's bytes in a stream, checks the
 * detected container against the requested one, and converts the first frame to 32-bit BGRA.
 */
#include "features/image_codec_win.h"

#include <objbase.h>
#include <ocidl.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>

namespace image_codec {

namespace {

// Releases a COM pointer when the scope ends, so that every early return of
// the long success chains below leaves nothing behind.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (ptr_)
      ptr_->Release();
  }
  T* get() const { return ptr_; }
  // Hands out the slot without releasing what it already holds, so each ComPtr below is filled
  // exactly once, by the call that creates its object.
  T** put() { return &ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  T* ptr_ = nullptr;
};

// COM on the calling thread for the length of one call. A thread that
// already runs COM in the other model keeps it; only what was started here
// is ended here.
class ComScope {
 public:
  // A second call on a thread already in the multithreaded model returns S_FALSE, which counts as
  // success, so the matching CoUninitialize below keeps the thread's count balanced. A thread in
  // the other model gets a failure here and is left alone.
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_))
      CoUninitialize();
  }

 private:
  const HRESULT result_;
};

bool CreateFactory(ComPtr<IWICImagingFactory>* factory) {
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                    CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(factory->put())));
}

const GUID& ContainerGuid(Container container) {
  return container == Container::kPng ? GUID_ContainerFormatPng
                                      : GUID_ContainerFormatJpeg;
}

// Exactly four bytes per pixel are required, so a 3x2 picture needs 24 bytes. The size_t
// multiplication keeps large dimensions from wrapping in int.
bool ValidSize(const Pixels& pixels) {
  return pixels.width > 0 && pixels.height > 0 &&
         pixels.bgra.size() ==
             static_cast<size_t>(pixels.width) * pixels.height * 4;
}

// The colour channels without alpha, three bytes a pixel.
std::vector<unsigned char> ToBgr(const Pixels& pixels) {
  const size_t count = pixels.bgra.size() / 4;
  std::vector<unsigned char> bgr(count * 3);
  for (size_t i = 0; i < count; ++i)
    std::memcpy(&bgr[i * 3], &pixels.bgra[i * 4], 3);
  return bgr;
}

std::string Encode(Container container,
                   const Pixels& pixels,
                   bool keep_alpha,
                   int jpeg_quality) {
  if (!ValidSize(pixels))
    return std::string();
  // Declared before every ComPtr so that it is destroyed after them, and all Release calls happen
  // while COM is still initialised on this thread.
  ComScope com;
  ComPtr<IWICImagingFactory> factory;
  if (!CreateFactory(&factory))
    return std::string();

  // Passing a null HGLOBAL makes the stream allocate and grow its own memory, and TRUE frees that
  // memory with the stream. The bytes must therefore be copied out before this function returns.
  ComPtr<IStream> memory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.put())) ||
      FAILED(factory->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromIStream(memory.get())) ||
      FAILED(factory->CreateEncoder(ContainerGuid(container), nullptr,
                                    encoder.put())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.put(), options.put()))) {
    return std::string();
  }
  // Only JPEG gets the quality option. PNG passes through here with the property bag untouched.
  if (container == Container::kJpeg && options) {
    PROPBAG2 name = {};
    name.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    // Clamps to 0..100 and scales to the 0.0..1.0 float the ImageQuality option takes: 85 becomes
    // 0.85, 150 becomes 1.0 and -5 becomes 0.0.
    value.fltVal = std::min(100, std::max(0, jpeg_quality)) / 100.0f;
    // An encoder that does not take a quality still encodes at its own.
    options->Write(1, &name, &value);
  }
  if (FAILED(frame->Initialize(options.get())) ||
      FAILED(frame->SetSize(pixels.width, pixels.height))) {
    return std::string();
  }

  // SetPixelFormat may replace the requested format with the closest one the encoder supports, so
  // the value is read back after the call instead of trusted.
  WICPixelFormatGUID format =
      keep_alpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format)))
    return std::string();
  const bool alpha_written = IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA);
  if (!alpha_written && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
    return std::string();  // the encoder wants a layout we do not produce
  std::vector<unsigned char> bgr;
  const unsigned char* rows = pixels.bgra.data();
  UINT stride = static_cast<UINT>(pixels.width) * 4;
  // Without alpha the encoder takes three bytes a pixel, so a packed copy is made. For a width of
  // 10 the stride drops from 40 to 30.
  if (!alpha_written) {
    bgr = ToBgr(pixels);
    rows = bgr.data();
    stride = static_cast<UINT>(pixels.width) * 3;
  }
  // The buffer size passed is stride times rows: 10x2 pixels without alpha gives 30 * 2 = 60
  // bytes. Both the frame and the encoder must commit before the stream holds a complete file.
  if (FAILED(frame->WritePixels(pixels.height, stride,
                                stride * static_cast<UINT>(pixels.height),
                                const_cast<BYTE*>(rows))) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    return std::string();
  }

  STATSTG stat = {};
  HGLOBAL global = nullptr;
  if (FAILED(memory->Stat(&stat, STATFLAG_NONAME)) ||
      FAILED(GetHGlobalFromStream(memory.get(), &global)) || !global) {
    return std::string();
  }
  // The HGLOBAL can be larger than what was written, so the length comes from the stream's Stat
  // and not from the memory block.
  const size_t size = static_cast<size_t>(stat.cbSize.QuadPart);
  std::string bytes;
  // If the memory cannot be locked, the empty string is returned, which callers read as failure.
  if (const void* data = GlobalLock(global)) {
    bytes.assign(static_cast<const char*>(data), size);
    GlobalUnlock(global);
  }
  return bytes;
}

}  // namespace

bool Decode(Container container, const void* data, size_t size, Pixels* out) {
  // Null, empty and anything above 4 GiB are refused because InitializeFromMemory takes a DWORD
  // length.
  if (!data || size == 0 || size > 0xffffffffu)
    return false;
  ComScope com;
  ComPtr<IWICImagingFactory> factory;
  if (!CreateFactory(&factory))
    return false;

  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  // Receives the format the decoder detected from the bytes. A mismatch with the requested
  // container ends the chain with false, even though decoding would have worked.
  GUID found = {};
  if (FAILED(factory->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromMemory(
          static_cast<BYTE*>(const_cast<void*>(data)),
          static_cast<DWORD>(size))) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                              WICDecodeMetadataCacheOnDemand,
                                              decoder.put())) ||
      FAILED(decoder->GetContainerFormat(&found)) ||
      !IsEqualGUID(found, ContainerGuid(container)) ||
      FAILED(decoder->GetFrame(0, frame.put())) ||
      FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  UINT width = 0;
  UINT height = 0;
  // A picture claiming more than 2^28 pixels is refused before allocating.
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 ||
      height == 0 ||
      static_cast<unsigned long long>(width) * height > (1ull << 28)) {
    return false;
  }
  std::vector<unsigned char> bgra(static_cast<size_t>(width) * height * 4);
  if (FAILED(converter->CopyPixels(
          nullptr, width * 4, static_cast<UINT>(bgra.size()), bgra.data()))) {
    return false;
  }
  // |out| is written only here, so on any failure the caller's Pixels keep their earlier contents.
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->bgra = std::move(bgra);
  return true;
}

std::string EncodePng(const Pixels& pixels, bool with_transparency) {
  // The quality argument is ignored for PNG because only the JPEG path writes the option.
  return Encode(Container::kPng, pixels, with_transparency, 0);
}

std::string EncodeJpeg(const Pixels& pixels, int jpeg_quality) {
  // Alpha is always dropped, so the frame asks for 24-bit BGR.
  return Encode(Container::kJpeg, pixels, false, jpeg_quality);
}

}  // namespace image_codec
