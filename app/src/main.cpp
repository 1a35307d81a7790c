// sms-receiver: opens the window on the sites of the settings file, or on
// those the program was built with.

#include <QApplication>

#include "app/window_start.h"
#include "sites/settings.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("sms-receiver"));
  QGuiApplication::setDesktopFileName(QStringLiteral("sms-receiver"));

  const std::unique_ptr<sms::MainWindow> window =
      sms::open_main_window(sms::default_settings_path());
  window->show();
  return QApplication::exec();
}
