// Test support: decks read back by the program's own free-form reader.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "textio/reader.h"

namespace brevon::deck {

class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string text) : text_(std::move(text)) {}
  std::size_t read_some(char* buffer, std::size_t capacity) override {
    std::size_t count = std::min(capacity, text_.size() - offset_);
    std::memcpy(buffer, text_.data() + offset_, count);
    offset_ += count;
    return count;
  }

 private:
  std::string text_;
  std::size_t offset_ = 0;
};

// `count` records of two reals each, read as the program reads a point.
inline std::vector<double> read_reals_as_the_program_does(const std::string& deck, std::size_t count) {
  StringSource source(deck);
  Reader reader(source, false);
  std::vector<double> values(count);
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    FreeformTarget targets[] = {&values[i], &values[i + 1]};
    reader.read_freeform(targets);
  }
  return values;
}

}  // namespace brevon::deck

namespace brevon::deck {

// A deck as the program reads it: the groups in the order and the kinds of
// its read statements.
struct ReadDeck {
  struct Case {
    std::string title;  // trailing blanks dropped
    std::int32_t npts = 0, norder = 0, nexpnd = 0, npert = 0;
    double shift = 0.0;
    std::vector<std::pair<double, double>> points;
    std::int32_t first_isotope = 0, second_isotope = 0;
  };
  std::vector<Case> cases;
};

inline ReadDeck read_deck_as_the_program_does(const std::string& deck) {
  StringSource source(deck);
  Reader reader(source, false);
  ReadDeck read;
  std::int32_t ncase = 0;
  FreeformTarget count[] = {&ncase};
  reader.read_freeform(count);
  for (std::int32_t k = 0; k < ncase; ++k) {
    ReadDeck::Case c;
    Title title;
    reader.read_title(title);
    c.title.assign(title.data(), title.size());
    c.title.erase(c.title.find_last_not_of(' ') + 1);
    FreeformTarget control[] = {&c.npts, &c.norder, &c.nexpnd, &c.npert};
    reader.read_freeform(control);
    FreeformTarget shift[] = {&c.shift};
    reader.read_freeform(shift);
    for (std::int32_t i = 0; i < c.npts; ++i) {
      double r = 0.0, e = 0.0;
      FreeformTarget point[] = {&r, &e};
      reader.read_freeform(point);
      c.points.emplace_back(r, e);
    }
    if (c.npert == 0) {
      FreeformTarget isotopes[] = {&c.first_isotope, &c.second_isotope};
      reader.read_freeform(isotopes);
    }
    read.cases.push_back(c);
  }
  return read;
}

}  // namespace brevon::deck
