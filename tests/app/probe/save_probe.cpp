// A save of a new estimate in a process of its own, ended by a kill at one
// of its steps: save_probe FOLDER NUMBER 第回 出品NO STEP ("" runs to the
// end), optionally followed by the picture's colour (a colour name;
// darkcyan when not given). The picture is one colour. It prints "saved" when the save
// returned true, and the message boxes it met ("message <text>").
#include "core/ModuleZQ.h"
#include "estimate/ZQSave.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 6) return 2;
  progdir::setFolder(QString::fromLocal8Bit(argv[1]));
  ui::setMsgBoxHandler([](const ui::MsgBoxCall& c) {
    std::printf("message %s\n", c.text.toUtf8().constData());
    std::fflush(stdout);
    return static_cast<int>(ui::vbOK);
  });
  const std::string killAt = argv[5];
  ZQSave::setStepHook([killAt](const char* step) {
    if (killAt == step) std::raise(SIGKILL);
  });
  ModuleZQ::puf_ClearZQData();
  ModuleZQ::MitsumoriRec.見積.第回 = QString::fromUtf8(argv[3]);
  ModuleZQ::MitsumoriRec.見積.出品NO = QString::fromUtf8(argv[4]);
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(argc > 6 ? QColor(QString::fromLatin1(argv[6])) : QColor(Qt::darkCyan));
  const int32_t number = std::atoi(argv[2]);
  if (ZQSave::puf_SaveZQ(number, ZQSave::SaveMode::New, picture)) {
    std::printf("saved\n");
    std::fflush(stdout);
  }
  return 0;
}
