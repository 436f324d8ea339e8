/*
 * Runs a table of texts through ParseFilePlace, the good ones with the path, line and column they
 * must give.
 */
#include "tools/contest/files/file_place.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

TEST(FilePlace, PathLineAndColumn) {
  struct Case {
    std::string location;
    bool parsed;
    std::string file;
    long line;
    long column;
  };
  // Only the last two colons count, so the drive's colon and the one in `c:d` stay in the path. An
  // empty path, an empty column, a sign or a space each spoil the whole place, while a column of 0
  // passes.
  const Case cases[] = {
      {"/c/ROUTE.be3:4:9", true, "/c/ROUTE.be3", 4, 9},
      {"C:\\c:d\\ROUTE.be3:12:1", true, "C:\\c:d\\ROUTE.be3", 12, 1},
      {"create ROUTE.grd", false, "", 0, 0},
      {"x:4:", false, "", 0, 0},
      {":4:5", false, "", 0, 0},
      {"/c/ROUTE.be3:123456789:0", true, "/c/ROUTE.be3", 123456789, 0},
      {"/c/ROUTE.be3:0123456789:1", false, "", 0, 0},  // at most nine digits
      {"/c/ROUTE.be3:+4:9", false, "", 0, 0},
      {"/c/ROUTE.be3:4:-9", false, "", 0, 0},
      {"/c/ROUTE.be3:4: 9", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    std::optional<FilePlace> place = ParseFilePlace(c.location);
    ASSERT_EQ(place.has_value(), c.parsed);
    if (!place) continue;
    EXPECT_EQ(place->file, c.file);
    EXPECT_EQ(place->line, c.line);
    EXPECT_EQ(place->column, c.column);
  }
}

}  // namespace
}  // namespace contest
