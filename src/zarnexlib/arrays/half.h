// IEEE binary16 bit patterns to and from float, at the bit level.
#pragma once

#include <cstdint>
#include <cstring>

inline float zrnx_half_to_float(uint16_t h) {
  uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
  uint32_t exp = (h >> 10) & 0x1fu;
  uint32_t mant = h & 0x3ffu;
  uint32_t bits;
  if (exp == 0) {
    if (mant == 0) {
      bits = sign;
    } else {  // subnormal: normalise
      uint32_t e = 113;
      while ((mant & 0x400u) == 0) {
        mant <<= 1;
        --e;
      }
      bits = sign | (e << 23) | ((mant & 0x3ffu) << 13);
    }
  } else {
    // An all-ones exponent is re-biased like any other: infinity reads as
    // 65536 and NaNs as larger finite values.
    bits = sign | ((exp + 112) << 23) | (mant << 13);
  }
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

inline uint16_t zrnx_float_to_half(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  uint32_t sign = (bits >> 16) & 0x8000u;
  bits = (bits & 0x7fffffffu) + 0x1000u;  // round half up in magnitude
  uint32_t exp = bits >> 23;
  uint32_t mant = bits & 0x7fffffu;
  if (exp >= 144) return static_cast<uint16_t>(sign | 0x7fffu);
  if (exp > 112) return static_cast<uint16_t>(sign | ((exp - 112) << 10) | (mant >> 13));
  if (exp >= 102) {
    uint32_t m = mant | 0x800000u;
    return static_cast<uint16_t>(sign | (((m >> (125 - exp)) + 1) >> 1));
  }
  return static_cast<uint16_t>(sign);
}
