// Runs the app tests inside one QApplication (the tests' environment selects
// the offscreen platform). The window keeps a history of what it reads: each
// test process keeps its own, in a folder removed at its end, never the
// developer's.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

#include "support/temporary_folder.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no window system (CTest lists them without the
  // tests' environment).
  if (::testing::GTEST_FLAG(list_tests)) {
    return RUN_ALL_TESTS();
  }
  const sms::test::TemporaryFolder data_home;
  ::setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
