// The application-wide shared OpenGL context that the browser engine needs,
// made when the browser first needs it instead of at the start.
//
// Linked into the program, the browser engine has Qt make the shared context
// while the QApplication is built, and that loads the OpenGL driver: most of
// the start's time and memory, before any window shows, for a browser that
// may not be opened at all. The forms draw without OpenGL.
#pragma once

namespace glshare {

// Call defer() just before the QApplication is built and applicationBuilt()
// just after: the engine's start-up routine, which runs while the
// application is built, then leaves the shared context for later.
void defer();
void applicationBuilt();

// Makes the shared context, with Qt's default surface format, as the
// engine's start-up routine would have done. Call before the first object
// of the browser engine is made; does nothing when the context exists (the
// second time, or where the start was not deferred).
void ensure();

}  // namespace glshare
