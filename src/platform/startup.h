// What the program sets up before its QApplication is built; the tests'
// entry does the same, so they run as the program runs.
#pragma once

namespace startup {

// Sets, once, before the application and any picture reader exists:
// - the decode limit of every picture read (picture::setDecodeLimit), so a
//   large picture reads the same on every road (clipboard, files, preview,
//   print), whichever is taken first;
// - QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY=1 unless the environment sets it,
//   so the browser engine exposes a page's links, pictures and text to a
//   screen reader (without it a page is an empty document there).
void beforeApplication();

}  // namespace startup
