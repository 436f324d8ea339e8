// Wrong: always the first box, whatever the values.
#include <iostream>

int main() {
  std::cout << "1 1 1\n";
}
