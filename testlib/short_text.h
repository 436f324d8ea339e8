// A length-prefixed byte string of fixed capacity, the one text type of the harness.
// Assigning a longer text keeps its first bytes: messages are cut at 80 bytes, names at 255.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace testlib {

template <std::size_t Capacity>
class ShortText {
  static_assert(Capacity >= 1 && Capacity <= 255, "a ShortText holds at most 255 bytes");

 public:
  constexpr ShortText() = default;
  // Not explicit: texts convert freely, as the harness's strings always have.
  constexpr ShortText(std::string_view text) { Assign(text); }
  constexpr ShortText(const char* text) : ShortText(std::string_view(text)) {}
  template <std::size_t Other>
  constexpr ShortText(const ShortText<Other>& text) {
    Assign(text.View());
  }

  // The bound is always met; saying so keeps the optimiser from imagining longer reads.
  constexpr std::string_view View() const {
    return {bytes_, std::min<std::size_t>(length_, Capacity)};
  }
  constexpr std::size_t Length() const { return length_; }
  constexpr bool Empty() const { return length_ == 0; }
  static constexpr std::size_t kCapacity = Capacity;

  // Appends as much of `text` as still fits.
  constexpr ShortText& Append(std::string_view text) {
    std::size_t take = std::min(text.size(), Capacity - length_);
    std::copy_n(text.data(), take, bytes_ + length_);
    length_ = static_cast<std::uint8_t>(length_ + take);
    return *this;
  }

 private:
  constexpr void Assign(std::string_view text) {
    length_ = 0;
    Append(text);
  }

  std::uint8_t length_ = 0;
  char bytes_[Capacity] = {};
};

// Equal when both have the same length and the same bytes, whatever their capacities.
template <std::size_t A, std::size_t B>
constexpr bool operator==(const ShortText<A>& a, const ShortText<B>& b) {
  return a.View() == b.View();
}

// Joining texts gives a text of the full capacity, cut at 255 bytes.
template <std::size_t A>
constexpr ShortText<255> operator+(const ShortText<A>& a, std::string_view b) {
  ShortText<255> joined(a);
  return joined.Append(b);
}
template <std::size_t A, std::size_t B>
constexpr ShortText<255> operator+(const ShortText<A>& a, const ShortText<B>& b) {
  return a + b.View();
}
template <std::size_t B>
constexpr ShortText<255> operator+(std::string_view a, const ShortText<B>& b) {
  return ShortText<255>(a).Append(b.View());
}

}  // namespace testlib
