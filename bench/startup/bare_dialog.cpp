// The start-up benchmark's yardstick: a bare dialog with 40 labels, linked
// with Qt Widgets only, shown as soon as the application exists.
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog d;
  d.setWindowTitle(QStringLiteral("見本"));
  auto* grid = new QGridLayout(&d);
  for (int i = 0; i < 40; ++i)
    grid->addWidget(new QLabel(QStringLiteral("項目 %1").arg(i + 1), &d), i / 4, i % 4);
  d.show();
  return app.exec();
}
