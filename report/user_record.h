// The BBS's user record: 733 bytes, of which this system reads six fields and
// treats the rest as opaque. Integers are little-endian; a text field is a
// length byte followed by its characters.
#pragma once

#include <cstdint>
#include <string_view>


inline constexpr int UserRecordBytes = 733;

struct UserRecord {
  std::uint8_t Bytes[UserRecordBytes];
};

// Offsets of the length bytes of the text fields, and of the day number.
inline constexpr int CallerPrimaryOffset = 4;
inline constexpr int AlternateOriginOffset = 30;
inline constexpr int OriginFirstOffset = 303;
inline constexpr int OriginSecondOffset = 334;
inline constexpr int AlternateCallerOffset = 398;
inline constexpr int FirstCallDayOffset = 622;

// The two fields declared with a capacity: a larger length byte is cut to it.
inline constexpr int OriginFirstCapacity = 30;
inline constexpr int OriginSecondCapacity = 15;

// A record's bytes, wherever they were read to.
using UserBytes = const std::uint8_t*;

// The text at offset, at most `capacity` characters of its stored length,
// where it lies in the record. Every field's 1 + 255 bytes lie inside it.
inline std::string_view UserText(UserBytes r, int offset, int capacity = 255) {
  int n = r[offset];
  if (n > capacity) n = capacity;
  return std::string_view(reinterpret_cast<const char*>(r + offset + 1), std::size_t(n));
}

inline std::uint16_t FirstCallDay(UserBytes r) {
  return static_cast<std::uint16_t>(r[FirstCallDayOffset] | r[FirstCallDayOffset + 1] << 8);
}
