// The page's frames become bitmaps away from the UI thread: the pixels come
// out right, bad bytes give no bitmap, and the decoding thread runs its
// work in order, drops what is queued when stopped and starts again.

#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/windows/frame_decoder_win.h"
#include "gtest/gtest.h"

namespace {

// A 3x2 picture encoded as PNG by the system's own encoder.
std::string EncodedPicture(const std::vector<unsigned int>& bgra, UINT width,
                           UINT height) {
  std::string out;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IWICImagingFactory* factory = nullptr;
  IWICBitmap* bitmap = nullptr;
  IStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                 CLSCTX_INPROC_SERVER,
                                 IID_PPV_ARGS(&factory))) &&
      SUCCEEDED(factory->CreateBitmapFromMemory(
          width, height, GUID_WICPixelFormat32bppBGRA, width * 4,
          width * height * 4,
          reinterpret_cast<BYTE*>(const_cast<unsigned int*>(bgra.data())),
          &bitmap)) &&
      SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
      SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr,
                                       &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) &&
      SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(frame->SetSize(width, height)) &&
      SUCCEEDED(frame->SetPixelFormat(&format)) &&
      SUCCEEDED(frame->WriteSource(bitmap, nullptr)) &&
      SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit())) {
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    out.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER zero = {};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(&out[0], static_cast<ULONG>(out.size()), &read);
    out.resize(read);
  }
  for (IUnknown* object : std::vector<IUnknown*>{frame, encoder, stream,
                                                 bitmap, factory}) {
    if (object)
      object->Release();
  }
  return out;
}

TEST(FrameDecoderTest, PixelsComeOutWhereTheyWere) {
  const std::vector<unsigned int> pixels = {
      0xFFFF0000, 0xFF00FF00, 0xFF0000FF,   // red green blue
      0xFFFFFFFF, 0xFF000000, 0xFF808080};  // white black grey
  const std::string png = EncodedPicture(pixels, 3, 2);
  ASSERT_FALSE(png.empty());
  // Once on a thread without the decoder's factory, once on the decoder.
  std::promise<engine::DecodedFrame> on_decoder;
  engine::FrameDecoder::Get()->Post(
      [&] { on_decoder.set_value(engine::DecodeFrame(png)); });
  for (engine::DecodedFrame frame :
       {engine::DecodeFrame(png), on_decoder.get_future().get()}) {
    ASSERT_TRUE(frame.bitmap);
    EXPECT_EQ(3, frame.width);
    EXPECT_EQ(2, frame.height);
    DIBSECTION section = {};
    ASSERT_EQ(static_cast<int>(sizeof(section)),
              GetObject(frame.bitmap, sizeof(section), &section));
    // Top-down rows, as the window paints them.
    const unsigned int* bits =
        static_cast<const unsigned int*>(section.dsBm.bmBits);
    for (size_t i = 0; i < pixels.size(); ++i)
      EXPECT_EQ(pixels[i], bits[i]) << "pixel " << i;
    DeleteObject(frame.bitmap);
  }
}

TEST(FrameDecoderTest, BytesThatAreNoPictureGiveNoBitmap) {
  for (const std::string& junk :
       {std::string(), std::string("not a picture"),
        std::string("\xFF\xD8\xFF\xE0 truncated", 14)}) {
    EXPECT_EQ(nullptr, engine::DecodeFrame(junk).bitmap);
  }
}

TEST(FrameDecoderTest, WorkRunsInOrderAndStopDropsWhatIsQueued) {
  engine::FrameDecoder* decoder = engine::FrameDecoder::Get();
  std::vector<int> order;
  std::promise<void> done;
  for (int i = 0; i < 5; ++i)
    decoder->Post([&order, i] { order.push_back(i); });
  decoder->Post([&done] { done.set_value(); });
  done.get_future().wait();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), order);

  // Held up by the first task, the second is still queued when Stop comes.
  std::promise<void> started;
  std::atomic<bool> release{false}, dropped_ran{false};
  decoder->Post([&] {
    started.set_value();
    while (!release)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  decoder->Post([&] { dropped_ran = true; });
  started.get_future().wait();
  // Stop drops the queue at once, then waits for the running task, which
  // is let go a while later.
  std::thread releaser([&release] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    release = true;
  });
  decoder->Stop();
  releaser.join();
  EXPECT_FALSE(dropped_ran);

  // A later Post starts the thread again.
  std::promise<void> again;
  decoder->Post([&again] { again.set_value(); });
  EXPECT_EQ(std::future_status::ready,
            again.get_future().wait_for(std::chrono::seconds(10)));
  decoder->Stop();
}

}  // namespace
