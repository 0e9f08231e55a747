// Ambiset: the application object and the program entry.
#include "settings/AmbisetApp.h"

namespace
{
CAmbisetApp theApp;
} // namespace

int main()
{
    return AfxWinMain();
}
