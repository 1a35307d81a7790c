// sms-receiver: opens the window on the sites of the user's definitions and
// settings file, or on those the program was built with.

#include <QApplication>

#include "app/window_start.h"
#include "settings/settings.h"
#include "sites/site_catalog.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("sms-receiver"));
  QGuiApplication::setDesktopFileName(QStringLiteral("sms-receiver"));

  const std::unique_ptr<sms::MainWindow> window =
      sms::open_main_window(sms::default_settings_path(), sms::default_sites_folder());
  window->show();
  return QApplication::exec();
}
