/*
 * Answers the command line first and exits with that result; a negative answer means nothing was
 * answered, and the game runs.
 */
#include "game/shell/CommandLine.h"
#include "game/shell/FeederLink.h"
#include "platform/LoaderGlContext.h"
#include "game/shell/Startup.h"

int main(int argc, char** argv)
{
    if (const int answered = kelvane::answerCommandLine(argc, argv, stdout, stderr); answered >= 0) return answered;
    // The course loader thread uses Xlib too.
    kelvane::initX11Threads();
    return kelvane::runGame(argc, argv, kelvane::createFeederLink);
}
