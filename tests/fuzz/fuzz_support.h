#pragma once

// What the fuzz targets share: a reader of the fuzzer's bytes and the way a broken rule stops the
// run, so that libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/memory_registry.h"

namespace drellow::fuzz {

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "rule broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// `what` is only built when the rule is broken.
#define DRELLOW_FUZZ_CHECK(holds, what)        \
  do {                                         \
    if (!(holds)) ::drellow::fuzz::Fail(what); \
  } while (false)

// Reads the input from the front; past its end every number is 0 and every text empty.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Little-endian.
  std::uint32_t Number(int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t{Byte()} << (8 * i);
    return value;
  }
  // Up to `count` bytes, fewer at the end.
  std::string Bytes(std::size_t count) {
    const std::size_t n = count < size_ - pos_ ? count : size_ - pos_;
    std::string bytes(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return bytes;
  }
  // A length byte, then that many bytes.
  std::string ShortText() { return Bytes(Byte()); }
  std::string Rest() { return Bytes(size_ - pos_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A settings store as the fuzzer describes it: whether the key exists, then each of the 23 values
// in store order and the three beyond them (ExtraValueNames) as a kind byte and its data. Missing
// values, values of every type and size the readers meet, and text with or without zero bytes;
// make_seeds.py writes the same layout.
void ReadStore(Input& input, MemoryRegistry& registry);

}  // namespace drellow::fuzz
