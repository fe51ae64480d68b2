#include "app/start.h"
#include "app/wiring.h"
#include "platform/glshare.h"
#include "platform/msgbox.h"
#include "platform/startup.h"
#include "platform/style.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
  // The dealer's data folder (scripts/run.sh asks for it) is found, filled
  // and set up: with `--prepare` before any application is made, ending
  // here, so that no display is needed; otherwise with a progress window
  // once it takes long.
  app::DealerStart dealer = app::readDealerOptions(argc, argv);
  if (dealer.prepareOnly) {
    app::prepareDealerFolder(dealer);
    return app::endPrepare(dealer);
  }

  startup::beforeApplication();
  // The browser's OpenGL set-up waits until the browser is first opened.
  glshare::defer();
  QApplication app(argc, argv);
  glshare::applicationBuilt();
  app.setStyle(new appstyle::Style);
  app.setApplicationName(QStringLiteral("Lotscope"));
  ui::setAppTitle(QStringLiteral("Lotscope"));

  // Qt's own texts (standard buttons, dialogs) in Japanese.
  QTranslator qtJa;
  if (qtJa.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtJa);

  // Windows font names found in stored layouts, and the screen font.
  QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
  QFont f = app.font();
  f.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
  app.setFont(f);

  // scripts/run.sh asks for the dealer's data folder; --data-folder names
  // one; without either the program folder is the executable's.
  if (dealer.asked) {
    app::prepareDealerFolderShowingProgress(dealer);
    if (!app::useDealerFolder(dealer)) return 1;
  } else {
    QString refusal;
    if (!app::useDataFolderOption(app.arguments(), &refusal)) {
      if (!refusal.isEmpty()) ui::msgBox(refusal, ui::vbOKOnly + ui::vbCritical);
      return 2;
    }
  }

  app::wireForms();
  if (!app::start()) return 0;  // another copy runs on this folder
  return app.exec();
}
