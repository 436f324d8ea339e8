/*
 * Stateless naming helpers; TaskNameOfFile leaves the upper-casing to UpperCased.
 */
#include "testlib/file_names.h"

namespace testlib {

ShortText<255> UpperCased(std::string_view text) {
  ShortText<255> upper;
  for (char c : text) {
    char byte = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper.Append(std::string_view(&byte, 1));
  }
  return upper;
}

ShortText<255> TaskNameOfFile(std::string_view file_name) {
  // Checking the size first keeps the subtraction from wrapping on short names.
  if (file_name.size() >= 4 && file_name[file_name.size() - 4] == '.') {
    file_name.remove_suffix(4);
  }
  return UpperCased(file_name);
}

char TestCharacter(std::int32_t test) {
  // Test 10 gives index 9, 'a'.
  return "123456789abcdefghijk"[test - 1];
}

}  // namespace testlib
