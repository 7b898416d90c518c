// ShortString: a length-prefixed text of at most N bytes (N <= 255), one
// byte per character in code page 437. Assigning a longer text truncates it
// to the capacity; joining two texts caps the result at 255 bytes.
#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <int N = 255>
struct ShortString {
  static_assert(N >= 1 && N <= 255, "a ShortString holds 1 to 255 bytes");
  static constexpr int Capacity = N;

  std::uint8_t Length = 0;
  char Chars[N] = {};

  ShortString() = default;
  ShortString(std::string_view s) { Assign(s); }
  ShortString(const char* s) { Assign(std::string_view(s)); }
  template <int M>
  ShortString(const ShortString<M>& s) { Assign(s.View()); }

  ShortString& operator=(std::string_view s) { Assign(s); return *this; }
  ShortString& operator=(const char* s) { Assign(std::string_view(s)); return *this; }
  template <int M>
  ShortString& operator=(const ShortString<M>& s) { Assign(s.View()); return *this; }

  // Keeps the first N bytes of s.
  void Assign(std::string_view s) {
    std::size_t n = s.size() < static_cast<std::size_t>(N) ? s.size() : N;
    if (n) std::memmove(Chars, s.data(), n);
    Length = static_cast<std::uint8_t>(n);
  }
  // Appends what fits of s.
  void Append(std::string_view s) {
    std::size_t room = N - Length;
    std::size_t n = s.size() < room ? s.size() : room;
    if (n) std::memmove(Chars + Length, s.data(), n);
    Length = static_cast<std::uint8_t>(Length + n);
  }

  int Size() const { return Length; }
  bool Empty() const { return Length == 0; }
  // Never past Chars, even for a length byte taken raw from a file; it also
  // shows the fortified copies that a view of a shorter text stays in bounds.
  std::string_view View() const { return std::string_view(Chars, Length < N ? Length : N); }
  std::string Str() const { return std::string(Chars, Length); }
  // 0-based byte access, as unsigned values.
  std::uint8_t At(int i) const { return static_cast<std::uint8_t>(Chars[i]); }
};

// Joins two texts; what does not fit in 255 bytes of the appended text is dropped.
template <int A, int B>
ShortString<255> operator+(const ShortString<A>& a, const ShortString<B>& b) {
  ShortString<255> r(a);
  r.Append(b.View());
  return r;
}
template <int A>
ShortString<255> operator+(const ShortString<A>& a, std::string_view b) {
  ShortString<255> r(a);
  r.Append(b);
  return r;
}
template <int B>
ShortString<255> operator+(std::string_view a, const ShortString<B>& b) {
  ShortString<255> r(a);
  r.Append(b.View());
  return r;
}

// Byte-by-byte comparison over the common length; then the shorter is smaller.
// (char_traits<char> compares as unsigned char.)
template <int A, int B>
bool operator==(const ShortString<A>& a, const ShortString<B>& b) {
  return a.View() == b.View();
}
template <int A>
bool operator==(const ShortString<A>& a, std::string_view b) {
  return a.View() == b;
}
template <int A, int B>
std::strong_ordering operator<=>(const ShortString<A>& a, const ShortString<B>& b) {
  return a.View() <=> b.View();
}
