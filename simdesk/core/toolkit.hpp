// Windows of the real toolkit beside the simulated desktop: the overlay's Tk
// window under X11.
#pragma once

namespace simdesk {

// The frame window that holds a toolkit window, or 0 while there is none. Tk
// makes a toplevel's frame (its X "wrapper") when it first maps the toplevel,
// as it makes the frame window on Windows: before that GetParent of the
// toplevel's own window answers 0 on both. 0 as well where no X server is
// reached.
int toolkit_frame(int window);

}  // namespace simdesk
