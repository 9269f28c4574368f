#include "FeederLink.h"
#include "LoaderGlContext.h"
#include "Startup.h"

int main(int argc, char** argv)
{
    // The course loader thread uses Xlib too.
    kelvane::initX11Threads();
    return kelvane::runGame(argc, argv, kelvane::createFeederLink);
}
