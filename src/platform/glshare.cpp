#include "platform/glshare.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's own (exported by Qt GUI): the context that every context made with
// sharing turned on shares its resources with.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace glshare {

namespace {

QOpenGLContext* placeholder = nullptr;
QOpenGLContext* shared = nullptr;

void removePlaceholder() {
  if (qt_gl_global_share_context() == placeholder) qt_gl_set_global_share_context(nullptr);
  delete placeholder;
  placeholder = nullptr;
}

void deleteShared() {
  if (qt_gl_global_share_context() == shared) qt_gl_set_global_share_context(nullptr);
  delete shared;
  shared = nullptr;
}

}  // namespace

void defer() {
  if (QCoreApplication::instance() || placeholder || qt_gl_global_share_context()) return;
  // Sharing is on from the start, as the engine would have it (Qt allows
  // the switch only before the application is built). Qt and the engine's
  // routine make the context only where none is set yet: a context that is
  // never created stands in while the application is built.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  placeholder = new QOpenGLContext;
  qt_gl_set_global_share_context(placeholder);
}

void applicationBuilt() { removePlaceholder(); }

void ensure() {
  if (qt_gl_global_share_context()) return;
  shared = new QOpenGLContext;
  shared->setFormat(QSurfaceFormat::defaultFormat());
  shared->create();
  qAddPostRoutine(deleteShared);
  qt_gl_set_global_share_context(shared);
}

}  // namespace glshare
