// Start-up of the vector kit.
#include "reverb/dsp/IppStartup.h"

#include "platform/ipp/Ipp.h"
#include "reverb/dsp/IppWrappers.h"

#include <mutex>

namespace vorn::audio
{

void IppStartup::ensure()
{
    static std::once_flag once;
    static IppStatus status = ippStsNoErr;
    std::call_once(once,
                   []
                   {
                       status = ippInit();
                       ippSetNumThreads(1); // result ignored: the kit never starts threads
                   });
    ippSetFlushToZero(1, nullptr);
    ippSetDenormAreZeros(1);
    ipp::check(status);
}

} // namespace vorn::audio
