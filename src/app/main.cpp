#include "app/wiring.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app::wireForms();
  return app.exec();
}
