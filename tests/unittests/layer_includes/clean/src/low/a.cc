// A lower layer that includes only itself and the public interface.
#include "include/cef_base.h"
#include "low/a.h"
