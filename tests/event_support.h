// Letting the event loop catch up between two steps of a test or a
// benchmark: the events waiting, and the deletes deferred to the loop (the
// forms unloaded and the windows closed so far). Qt Core only, so that the
// benchmarks take it too.
#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace testing_support {

// Deletes the objects whose deletion waits for the event loop.
inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Runs the pending events, then the deferred deletes, then the events those
// deletes brought.
inline void flushEvents() {
  QCoreApplication::processEvents();
  flushDeletes();
  QCoreApplication::processEvents();
}

}  // namespace testing_support
