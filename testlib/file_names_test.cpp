/*
 * Table-driven checks of the two name functions, each row pairing an input with its expected text
 * and each failure printing the input.
 */
#include "testlib/file_names.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace testlib {
namespace {

TEST(TaskNameOfFile, ExtensionCutAndUpperCase) {
  // Only a dot fourth from the end starts an extension, so ab.c keeps its dot and .exe leaves an
  // empty name.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"TASK.EXE", "TASK"},
      {"task.exe", "TASK"},
      {"a.b.exe", "A.B"},
      {"maxroute", "MAXROUTE"},
      {"ab.c", "AB.C"},
      {".exe", ""},
      {"x\x82y.com", "X\x82Y"},
      {"Route-2.EXE", "ROUTE-2"},
      {"abcdefghijklmnopqrstuvwxyz.exe", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
  };
  for (const auto& [file, task] : cases) EXPECT_EQ(TaskNameOfFile(file).View(), task) << file;
}

// Only a..z change: accented letters and the other bytes of the name stay as they are.
TEST(UpperCased, OnlySmallLettersChange) {
  // The backquote and { are the bytes just outside a..z.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"route", "ROUTE"}, {"Task 2", "TASK 2"}, {"`az{", "`AZ{"}, {"\x82t\xA0", "\x82T\xA0"},
      {"", ""},
  };
  for (const auto& [name, upper] : cases) EXPECT_EQ(UpperCased(name).View(), upper) << name;
}

}  // namespace
}  // namespace testlib
