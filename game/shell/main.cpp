#include "shell/FeederLink.h"
#include "platform/LoaderGlContext.h"
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    // The course loader thread uses Xlib too.
    kelvane::initX11Threads();
    return kelvane::runGame(argc, argv, kelvane::createFeederLink);
}
