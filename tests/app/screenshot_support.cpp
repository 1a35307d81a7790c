#include "screenshot_support.h"

#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "app/number_list.h"

namespace sms::screenshot {

SiteUrls urls_of(const SampleSites& sites) {
  return SiteUrls{{sites.base_url(1), sites.base_url(2), sites.base_url(3), sites.base_url(4)}};
}

bool show_with_numbers(MainWindow& window, const char* program) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    std::fprintf(stderr, "%s: the window was never shown\n", program);
    return false;
  }
  QTest::mouseClick(window.按钮2, Qt::LeftButton);
  const NumberList& list = *window.超级列表框1;
  if (!QTest::qWaitFor([&] { return list.topLevelItemCount() > 0; }, 15000)) {
    std::fprintf(stderr, "%s: no numbers arrived\n", program);
    return false;
  }
  return true;
}

}  // namespace sms::screenshot
