#ifndef KOVREL_BROWSER_GL_CONTEXT_SCOPE_WIN_H_
#define KOVREL_BROWSER_GL_CONTEXT_SCOPE_WIN_H_

#include <windows.h>

#include "include/base/cef_macros.h"

namespace client {

// Makes a WGL context current for one block; on leaving, releases it and,
// if asked, presents the back buffer.
class GlContextScope {
 public:
  GlContextScope(HDC hdc, HGLRC hrc, bool swap_buffers)
      : hdc_(hdc), swap_buffers_(swap_buffers) {
    wglMakeCurrent(hdc, hrc);
  }
  ~GlContextScope() {
    wglMakeCurrent(nullptr, nullptr);
    if (swap_buffers_)
      SwapBuffers(hdc_);
  }

 private:
  const HDC hdc_;
  const bool swap_buffers_;

  DISALLOW_COPY_AND_ASSIGN(GlContextScope);
};

}  // namespace client

#endif  // KOVREL_BROWSER_GL_CONTEXT_SCOPE_WIN_H_
