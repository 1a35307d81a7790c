// sms-receiver: opens the window on the sites the program was built with.

#include <QApplication>

#include "app/main_window.h"
#include "sites/site_urls.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("sms-receiver"));
  QGuiApplication::setDesktopFileName(QStringLiteral("sms-receiver"));

  sms::MainWindow window(sms::default_site_urls());
  window.show();
  return QApplication::exec();
}
