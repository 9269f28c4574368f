#pragma once
// Xlib's default answer to an X error is to end the process. A GL context
// that the server's GL cannot make (no driver for it, or a visual it cannot
// draw) is refused with an X error some time after the request, so while a
// trap is up, errors are noted instead and the caller decides: fall back,
// or say why it cannot go on. Main thread; traps nest.

#include <string>

namespace kelvane {

class XErrorTrap {
public:
    XErrorTrap();
    ~XErrorTrap();  // the handler from before is back
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits until the server has answered every request sent on `display`
    // (an X11 Display*; nullptr does nothing), so that its errors are in.
    static void sync(void* display);

    bool caught() const { return count_ > 0; }
    int count() const { return count_; }
    // The first error, as "BadValue (integer parameter out of range for
    // operation), request 152.24"; empty when there was none.
    const std::string& firstError() const { return first_; }

private:
    friend struct XErrorTrapAccess;
    XErrorTrap* outer_;       // the trap this one is inside, if any
    void* previous_ = nullptr;  // the handler before this trap
    int count_ = 0;
    std::string first_;
};

} // namespace kelvane
