// X11 back end on libxcb (placeholder until the xcb implementation lands).
#include "platform/win32/src/Internal.h"

namespace vorn::win32::detail
{
std::unique_ptr<Backend> makeX11Backend()
{
    return nullptr;
}
} // namespace vorn::win32::detail
