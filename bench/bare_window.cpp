// The baseline for the window's start-up figures: a bare Qt window with the
// same widgets, places, caption and Chinese texts as the program's, and
// nothing else (no sites, no network, no code page conversions).
//
//   bare-window        (window_probe and bench/window_start.py start it)

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

namespace {

// Hands the control back with its own type, so a call such as setChecked or setAlignment can
// follow directly on the placing.
template <typename Control>
Control* place(Control* control, int left, int top, int width, int height) {
  control->setGeometry(left, top, width, height);
  return control;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // CustomizeWindowHint switches off the default title bar hints, so just the ones listed apply
  // and there is no maximize button.
  QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint);
  window.setFixedSize(478, 319);
  // Without a screen there is nothing to centre on, and the position is left to the platform.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           screen->availableGeometry()));
  }
  // The controls belong to the window as their parent, which deletes them. It is declared after
  // the application, so it goes first when main returns.
  place(new QRadioButton(QString::fromUtf8("接口4"), &window), 72, 40, 56, 32);
  place(new QPushButton(QString::fromUtf8("获取号码"), &window), 136, 8, 88, 56);
  place(new QRadioButton(QString::fromUtf8("接口3"), &window), 8, 40, 56, 32);
  place(new QRadioButton(QString::fromUtf8("接口2"), &window), 72, 8, 56, 32);
  // Radio buttons with the same parent exclude each other, so checking this one keeps the other
  // three clear.
  place(new QRadioButton(QString::fromUtf8("接口1"), &window), 8, 8, 56, 32)->setChecked(true);
  new QTimer(&window);
  place(new QPushButton(QString::fromUtf8("获取信息"), &window), 416, 8, 56, 32);
  place(new QLabel(QString::fromUtf8("号码："), &window), 240, 8, 48, 32)
      ->setAlignment(Qt::AlignCenter);
  place(new QLineEdit(&window), 288, 8, 120, 32)->setAlignment(Qt::AlignCenter);
  auto* log = place(new QPlainTextEdit(&window), 240, 48, 232, 264);
  log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* list = place(new QTreeWidget(&window), 8, 72, 224, 240);
  list->setColumnCount(3);
  list->setHeaderLabels(
      {QString::fromUtf8("序号"), QString::fromUtf8("国家"), QString::fromUtf8("手机号码")});
  list->setRootIsDecorated(false);
  // The first pair is spelled out to fix the element type for the braces after it. The widths add
  // up to 220 of the list's 224 pixels.
  for (const auto& [column, width] : {std::pair{0, 50}, {1, 50}, {2, 120}}) {
    list->header()->resizeSection(column, width);
  }

  window.setWindowTitle(QString::fromUtf8("【岚汐】免费验证码接收 V1.0"));
  log->appendPlainText(QString::fromUtf8(
      "软件使用说明：\n选择接口，点击获取手机号码，等手机号码加载完成，点击你要获取短信的手机号码，"
      "会自动加入到手机号码框里，再点击获取短信即可。\n软件问题请加2群反馈：246813579"));
  // Shown only once it is filled, so the first map already has all the widgets and texts.
  window.show();
  return QApplication::exec();
}
