/*
 * Creates the Direct3D 11 device and makes everything that is drawn with it. Create asks for a
 * hardware device at feature levels 11_1 down to 10_0, and retries without 11_1 when the whole
 * list is rejected. The constructor then loads d3dcompiler_47.dll at run time, and CompileShader
 * looks up D3DCompile in that DLL. CreateEffect compiles a vertex shader and a pixel shader and
 * builds an input layout that matches D3dVertex. CreateTexture and OpenSharedTexture both finish
 * in Wrap, which adds a shader resource view when the texture can be sampled. Tests can replace
 * the creation function through a process-wide pointer.
 */
#include "tests/kovrel/browser/osr_d3d11_device_win.h"

#include <d3dcompiler.h>
#include <dxgi.h>

#include <cstdio>

#include "include/base/cef_logging.h"
#include "tests/kovrel/browser/osr_d3d11_swap_chain_win.h"

namespace client {

namespace {

// Null means D3D11CreateDevice itself is used. This pointer is process-wide and only
// SetCreateFunctionForTesting changes it.
D3dDevice::CreateFunction g_create_function = nullptr;

// Copies position and texture coordinate through unchanged, because QuadVertices already gives
// positions in clip space.
const char kVertexShader[] =
    "struct VS_INPUT {\n"
    "  float4 pos : POSITION;\n"
    "  float2 tex : TEXCOORD0;\n"
    "};\n"
    "struct VS_OUTPUT {\n"
    "  float4 pos : SV_POSITION;\n"
    "  float2 tex : TEXCOORD0;\n"
    "};\n"
    "VS_OUTPUT main(VS_INPUT input) {\n"
    "  VS_OUTPUT output;\n"
    "  output.pos = input.pos;\n"
    "  output.tex = input.tex;\n"
    "  return output;\n"
    "}\n";

// Samples the texture bound at slot t0. D3dLayer::Render binds the texture to slot 0 for the draw
// and unbinds it afterwards.
const char kPixelShader[] =
    "Texture2D tex0 : register(t0);\n"
    "SamplerState samp0 : register(s0);\n"
    "struct PS_INPUT {\n"
    "  float4 pos : SV_POSITION;\n"
    "  float2 tex : TEXCOORD0;\n"
    "};\n"
    "float4 main(PS_INPUT input) : SV_Target {\n"
    "  return tex0.Sample(samp0, input.tex);\n"
    "}\n";

// The 16-byte buffer holds "0x", eight hex digits and the terminating zero, which is 11 bytes.
std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(hr));
  return text;
}

// The first call only asks for the byte count, terminator included, and the second call writes the
// text. A count of 0 (failure) or 1 (empty input) gives an empty string. For example, L"GPU" gives
// a count of 4, and the resize drops the terminator to leave 3 bytes.
std::string ToUtf8(const wchar_t* text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1)
    return std::string();
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], size, nullptr, nullptr);
  result.resize(static_cast<size_t>(size - 1));
  return result;
}

}  // namespace

// static
void D3dDevice::SetCreateFunctionForTesting(CreateFunction create) {
  g_create_function = create;
}

// static
std::shared_ptr<D3dDevice> D3dDevice::Create() {
  CreateFunction create =
      g_create_function ? g_create_function : &D3D11CreateDevice;
  // Listed highest first, because the runtime picks the first level in the list that the hardware
  // supports.
  const D3D_FEATURE_LEVEL levels[] = {
      D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
      D3D_FEATURE_LEVEL_10_0};
  ComPtr<ID3D11Device> device;
  ComPtr<ID3D11DeviceContext> context;
  D3D_FEATURE_LEVEL selected = D3D_FEATURE_LEVEL_10_0;
  HRESULT hr = create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels,
                      ARRAYSIZE(levels), D3D11_SDK_VERSION, &device, &selected,
                      &context);
  if (hr == E_INVALIDARG) {
    // A runtime that predates level 11_1 rejects the whole list.
    hr = create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels + 1,
                ARRAYSIZE(levels) - 1, D3D11_SDK_VERSION, &device, &selected,
                &context);
  }
  // The outputs are checked as well as hr, so a creation function that reports success without
  // filling them in still makes Create return null.
  if (FAILED(hr) || !device || !context) {
    LOG(WARNING) << "d3d11: No Direct3D 11 device (D3D11CreateDevice "
                 << Hex(hr) << ").";
    return nullptr;
  }

  // The constructor is private, so make_shared cannot reach it here.
  std::shared_ptr<D3dDevice> result(
      new D3dDevice(std::move(device), std::move(context), selected));
  // The guard skips the adapter lookup through DXGI when info logging is off.
  if (LOG_IS_ON(INFO)) {
    LOG(INFO) << SelectedAdapterText(result->adapter_name(),
                                     static_cast<unsigned>(selected));
  }
  return result;
}

D3dDevice::D3dDevice(ComPtr<ID3D11Device> device,
                     ComPtr<ID3D11DeviceContext> context,
                     D3D_FEATURE_LEVEL level)
    : device_(std::move(device)),
      context_(new D3dContext(std::move(context))),
      feature_level_(level) {
  // The DLL is loaded once for each device. If it is missing, the device still exists, but
  // CompileShader returns null, every effect fails and the layers draw nothing.
  compiler_module_ = LoadLibraryW(L"d3dcompiler_47.dll");
  if (!compiler_module_) {
    LOG(WARNING) << "d3d11: d3dcompiler_47.dll could not be loaded (error "
                 << GetLastError() << "); nothing can be drawn.";
  }
}

D3dDevice::~D3dDevice() {
  // Everything made from the device goes before it; the compiler's code is
  // no longer needed then.
  context_.reset();
  device_.Reset();
  if (compiler_module_)
    FreeLibrary(compiler_module_);
}

// Walks from the device to its DXGI device, then to its adapter and the adapter's description; a
// failure at any step gives "n/a". The description is a wide string and is converted to UTF-8.
std::string D3dDevice::adapter_name() const {
  ComPtr<IDXGIDevice> dxgi_device;
  ComPtr<IDXGIAdapter> adapter;
  DXGI_ADAPTER_DESC desc = {};
  if (FAILED(device_.As(&dxgi_device)) ||
      FAILED(dxgi_device->GetAdapter(&adapter)) ||
      FAILED(adapter->GetDesc(&desc))) {
    return "n/a";
  }
  return ToUtf8(desc.Description);
}

std::shared_ptr<D3dSwapChain> D3dDevice::CreateSwapChain(HWND window,
                                                         int width,
                                                         int height) {
  return D3dSwapChain::Create(device_.Get(), window, width, height);
}

std::shared_ptr<D3dGeometry> D3dDevice::CreateQuad(const D3dBounds& bounds,
                                                   bool flip) {
  // Four vertices ordered top-left, top-right, bottom-left, bottom-right. As a triangle strip they
  // form the two triangles of the quad.
  const std::array<D3dVertex, 4> vertices = QuadVertices(bounds, flip);
  D3D11_BUFFER_DESC desc = {};
  desc.Usage = D3D11_USAGE_DEFAULT;
  // The whole array: 4 vertices × 20 bytes = 80 bytes.
  desc.ByteWidth = sizeof(vertices);
  desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  D3D11_SUBRESOURCE_DATA data = {};
  data.pSysMem = vertices.data();
  ComPtr<ID3D11Buffer> buffer;
  if (FAILED(device_->CreateBuffer(&desc, &data, &buffer)))
    return nullptr;
  return std::make_shared<D3dGeometry>(
      std::move(buffer), D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP,
      static_cast<UINT>(vertices.size()), sizeof(D3dVertex));
}

ComPtr<ID3DBlob> D3dDevice::CompileShader(const std::string& source,
                                          const std::string& entry,
                                          const std::string& model) {
  if (!compiler_module_)
    return nullptr;
  // Looked up on each call. The cast goes through void* to turn the FARPROC into the compiler's
  // function type.
  auto compile = reinterpret_cast<pD3DCompile>(
      reinterpret_cast<void*>(GetProcAddress(compiler_module_, "D3DCompile")));
  if (!compile) {
    LOG(ERROR) << "d3d11: D3DCompile is missing from d3dcompiler_47.dll.";
    return nullptr;
  }
  ComPtr<ID3DBlob> blob;
  ComPtr<ID3DBlob> errors;
  // The terminating zero goes with the source.
  const HRESULT hr = compile(source.c_str(), source.size() + 1, nullptr,
                             nullptr, nullptr, entry.c_str(), model.c_str(),
                             D3DCOMPILE_ENABLE_STRICTNESS, 0, &blob, &errors);
  // On failure the compiler's error blob, when there is one, is copied by its byte size and logged
  // together with the entry point and the model.
  if (FAILED(hr)) {
    std::string message;
    if (errors) {
      message.assign(static_cast<const char*>(errors->GetBufferPointer()),
                     errors->GetBufferSize());
    }
    LOG(ERROR) << "d3d11: Shader " << entry << " (" << model
               << ") did not compile (" << Hex(hr) << "): " << message;
    return nullptr;
  }
  return blob;
}

std::shared_ptr<D3dEffect> D3dDevice::CreateEffect(
    const std::string& vertex_source,
    const std::string& vertex_entry,
    const std::string& vertex_model,
    const std::string& pixel_source,
    const std::string& pixel_entry,
    const std::string& pixel_model) {
  ComPtr<ID3DBlob> vs_blob =
      CompileShader(vertex_source, vertex_entry, vertex_model);
  ComPtr<ID3DBlob> ps_blob =
      CompileShader(pixel_source, pixel_entry, pixel_model);
  // Both shaders are compiled before the check, so a failure in each one gets logged.
  if (!vs_blob || !ps_blob)
    return nullptr;

  ComPtr<ID3D11VertexShader> vertex_shader;
  ComPtr<ID3D11PixelShader> pixel_shader;
  ComPtr<ID3D11InputLayout> layout;
  // POSITION is three floats at byte 0 and TEXCOORD is two floats at byte 12, matching x,y,z then
  // u,v in D3dVertex. The layout is validated against the vertex shader's input signature, which
  // is why it takes vs_blob.
  const D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0,
       D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12,
       D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  // If any of the three steps fails, the result is null with a single log line. Objects already
  // created are released by their ComPtrs.
  if (FAILED(device_->CreateVertexShader(vs_blob->GetBufferPointer(),
                                         vs_blob->GetBufferSize(), nullptr,
                                         &vertex_shader)) ||
      FAILED(device_->CreatePixelShader(ps_blob->GetBufferPointer(),
                                        ps_blob->GetBufferSize(), nullptr,
                                        &pixel_shader)) ||
      FAILED(device_->CreateInputLayout(elements, ARRAYSIZE(elements),
                                        vs_blob->GetBufferPointer(),
                                        vs_blob->GetBufferSize(), &layout))) {
    LOG(ERROR) << "d3d11: The compiled shaders were not accepted.";
    return nullptr;
  }
  return std::make_shared<D3dEffect>(
      std::move(vertex_shader), std::move(pixel_shader), std::move(layout));
}

std::shared_ptr<D3dEffect> D3dDevice::CreateDefaultEffect() {
  // Shader model 4.0 is what feature level 10_0 supports, and 10_0 is the lowest level Create
  // accepts.
  return CreateEffect(kVertexShader, "main", "vs_4_0", kPixelShader, "main",
                      "ps_4_0");
}

std::shared_ptr<D3dTexture> D3dDevice::CreateTexture(int width,
                                                     int height,
                                                     DXGI_FORMAT format,
                                                     const void* pixels,
                                                     int stride) {
  // A size below 1 gives null without any log line.
  if (width <= 0 || height <= 0)
    return nullptr;
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  D3D11_SUBRESOURCE_DATA data = {};
  data.pSysMem = pixels;
  data.SysMemPitch = static_cast<UINT>(stride);
  ComPtr<ID3D11Texture2D> texture;
  const HRESULT hr =
      device_->CreateTexture2D(&desc, pixels ? &data : nullptr, &texture);
  if (FAILED(hr)) {
    LOG(ERROR) << "d3d11: No texture of " << width << "x" << height << " ("
               << Hex(hr) << ").";
    return nullptr;
  }
  // A texture made here has no share handle.
  return Wrap(std::move(texture), nullptr);
}

// The handle is kept in the wrapper so that D3dFrameBuffer::OpenSharedTexture can recognise the
// same handle later and skip reopening it.
std::shared_ptr<D3dTexture> D3dDevice::OpenSharedTexture(HANDLE handle) {
  ComPtr<ID3D11Texture2D> texture;
  if (FAILED(device_->OpenSharedResource(handle, __uuidof(ID3D11Texture2D),
                                         &texture)) ||
      !texture) {
    return nullptr;
  }
  return Wrap(std::move(texture), handle);
}

std::shared_ptr<D3dTexture> D3dDevice::Wrap(ComPtr<ID3D11Texture2D> texture,
                                            HANDLE handle) {
  D3D11_TEXTURE2D_DESC desc;
  texture->GetDesc(&desc);
  ComPtr<ID3D11ShaderResourceView> view;
  // Only textures bound as shader resources get a view. Any other texture is wrapped with a null
  // view, and D3dLayer::Render skips drawing it.
  if (desc.BindFlags & D3D11_BIND_SHADER_RESOURCE) {
    D3D11_SHADER_RESOURCE_VIEW_DESC view_desc = {};
    view_desc.Format = desc.Format;
    view_desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    // One mip level, matching what CreateTexture makes.
    view_desc.Texture2D.MipLevels = 1;
    if (FAILED(device_->CreateShaderResourceView(texture.Get(), &view_desc,
                                                 &view))) {
      return nullptr;
    }
  }
  return std::make_shared<D3dTexture>(std::move(texture), std::move(view),
                                      handle);
}

}  // namespace client
