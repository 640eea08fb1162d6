// A text of at most Capacity bytes kept inside the record that holds it, for
// the columns of the directory table: a board of 32,766 directories then
// needs no allocation per cell. Every byte value is kept; a longer value
// keeps its first Capacity bytes (the table's columns never are longer).
#ifndef LISTPAGE_RECORDS_FIXED_TEXT_H_
#define LISTPAGE_RECORDS_FIXED_TEXT_H_

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>

#include "text/text.h"

template <size_t Capacity>
struct FixedText {
  static_assert(Capacity < 256);
  char Bytes[Capacity] = {};
  uint8_t Length = 0;

  FixedText() = default;
  FixedText(std::string_view text) { Assign(text); }
  FixedText(const Text& text) { Assign(text); }
  FixedText(const char* text) { Assign(text); }
  FixedText& operator=(std::string_view text) { return Assign(text); }
  FixedText& operator=(const Text& text) { return Assign(text); }
  FixedText& operator=(const char* text) { return Assign(text); }

  operator Text() const { return Text(Bytes, Length); }
  operator std::string_view() const { return std::string_view(Bytes, Length); }
  std::string_view View() const { return std::string_view(Bytes, Length); }
  size_t size() const { return Length; }
  bool empty() const { return Length == 0; }
  const char* data() const { return Bytes; }

  friend bool operator==(const FixedText& a, std::string_view b) { return a.View() == b; }
  friend Text operator+(const Text& a, const FixedText& b) { return a + Text(b.View()); }
  friend Text operator+(const FixedText& a, const Text& b) { return Text(a.View()) + b; }
  friend std::ostream& operator<<(std::ostream& out, const FixedText& text) {
    return out << text.View();
  }

 private:
  FixedText& Assign(std::string_view text) {
    Length = static_cast<uint8_t>(text.size() < Capacity ? text.size() : Capacity);
    std::memcpy(Bytes, text.data(), Length);
    return *this;
  }
};

#endif  // LISTPAGE_RECORDS_FIXED_TEXT_H_
