// Preloaded into the game by frames.py: wraps glXSwapBuffers and writes the
// CLOCK_MONOTONIC time of every swap (nanoseconds, one a line) to the file
// named by KELVANE_SWAP_LOG. The times are written in batches (and at exit),
// so the swap itself stays cheap.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct _XDisplay Display;
typedef unsigned long GLXDrawable;
typedef void (*SwapFn)(Display*, GLXDrawable);

enum { Capacity = 256 };
static uint64_t stamps[Capacity];
static unsigned count;
static FILE* out;

static void flush_stamps(void)
{
    if (!out) {
        const char* path = getenv("KELVANE_SWAP_LOG");
        if (!path || !*path) return;
        out = fopen(path, "w");
        if (!out) return;
    }
    for (unsigned i = 0; i < count; ++i) fprintf(out, "%llu\n", (unsigned long long)stamps[i]);
    fflush(out);
    count = 0;
}

static void at_exit(void) { flush_stamps(); }

void glXSwapBuffers(Display* dpy, GLXDrawable drawable)
{
    static SwapFn real;
    if (!real) {
        real = (SwapFn)dlsym(RTLD_NEXT, "glXSwapBuffers");
        atexit(at_exit);
    }
    real(dpy, drawable);
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    stamps[count++] = (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
    if (count == Capacity) flush_stamps();
}
