// The text layer's throughput: fields per second of the formatter, values
// per second of the free-form reader.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "textio/digits.h"
#include "textio/edit_list.h"
#include "textio/fields.h"
#include "textio/reader.h"

namespace {

// Values of the sizes a report shows: energies, displacements, coefficients
// of a fit and its residuals.
std::vector<double> report_values() {
  // The values cycle through four kinds: well energies, signed displacements, energies scaled by
  // powers of two from 2^-18 to 2^18, and residuals below 1e-9 in size. x runs from 1.00 to 1.98.
  // Where i % 7 is 3 a residual is zero; at i = 3 morse is negative, so the value is -0.0.
  std::vector<double> values;
  for (int i = 0; i < 1024; ++i) {
    const double x = 1.0 + 0.02 * (i % 50);
    const double morse = 0.1745 * std::pow(1 - std::exp(-1.03 * (x - 1.4)), 2) - 0.1745;
    switch (i % 4) {
      case 0: values.push_back(morse); break;
      case 1: values.push_back(x - 1.4); break;
      case 2: values.push_back(std::ldexp(morse, i % 40 - 20)); break;
      default: values.push_back(morse * 1e-9 * (i % 7 - 3)); break;
    }
  }
  return values;
}

// Drops each record. Handing the text pointer to DoNotOptimize keeps the compiler from removing
// formatting whose output nobody reads.
class NullSink final : public brevon::RecordSink {
 public:
  void emit(std::string_view text, bool) override { benchmark::DoNotOptimize(text.data()); }
};

// One statement with 50 items, one record per item (the layout reverts).
void statement_fields(benchmark::State& state, const char* layout) {
  const brevon::EditList list(layout);
  const std::vector<double> values = report_values();
  std::vector<brevon::WriteItem> items;
  // The items are built once, outside the timed loop, so an iteration only overwrites their values
  // and pays for no vector growth.
  for (int i = 0; i < 50; ++i) items.emplace_back(values[static_cast<std::size_t>(i)]);
  NullSink sink;
  std::size_t offset = 0;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) items[static_cast<std::size_t>(i)].real = values[(offset + i) % values.size()];
    // The window of 50 values moves on and wraps: after 20 iterations offset is 1000, the next
    // statement takes values 1000 to 1023 and then 0 to 25, and offset becomes 26.
    offset = (offset + 50) % values.size();
    brevon::write_statement(sink, list, items);
  }
  // Counts fields, not statements, so the rate compares with the BM_Field runs, which count one
  // field per iteration.
  state.SetItemsProcessed(state.iterations() * 50);
}

void BM_Statement_F16_10(benchmark::State& state) { statement_fields(state, "(1X,F16.10)"); }
void BM_Statement_E15_6(benchmark::State& state) { statement_fields(state, "(1X,0P,E15.6)"); }
void BM_Statement_1P_E14_3(benchmark::State& state) { statement_fields(state, "(1X,1P,E14.3)"); }
BENCHMARK(BM_Statement_F16_10);
BENCHMARK(BM_Statement_E15_6);
BENCHMARK(BM_Statement_1P_E14_3);

// The field texts alone, appended to a reused record.
template <class Append>
void field_only(benchmark::State& state, Append append) {
  const std::vector<double> values = report_values();
  std::string record;
  std::size_t i = 0;
  for (auto _ : state) {
    // clear keeps the string's storage, so after the first fields the loop times formatting and
    // not allocation.
    record.clear();
    append(record, values[i]);
    benchmark::DoNotOptimize(record.data());
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Field_F16_10(benchmark::State& state) {
  // Width, digits and scale factor repeat the layout of the matching BM_Statement run, so the two
  // must change together. The last argument is 1 only for the 1P form.
  field_only(state, [](std::string& record, double v) { brevon::append_fixed_field(record, v, 16, 10, 0); });
}
void BM_Field_E15_6(benchmark::State& state) {
  field_only(state, [](std::string& record, double v) { brevon::append_exponent_field(record, v, 15, 6, 0); });
}
void BM_Field_1P_E14_3(benchmark::State& state) {
  field_only(state, [](std::string& record, double v) { brevon::append_exponent_field(record, v, 14, 3, 1); });
}
BENCHMARK(BM_Field_F16_10);
BENCHMARK(BM_Field_E15_6);
BENCHMARK(BM_Field_1P_E14_3);

// The 17-digit strings alone; beside them, for comparison, the library's
// correctly rounded 17 digits (std::to_chars with a precision), which would
// still need the exact ties found and rounded up.
void BM_Digits(benchmark::State& state) {
  const std::vector<double> values = report_values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(brevon::decimal_digits(values[i]));
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_Digits_LibraryToChars(benchmark::State& state) {
  const std::vector<double> values = report_values();
  char text[32];
  std::size_t i = 0;
  for (auto _ : state) {
    // Precision 16 in scientific form gives one digit before the point and 16 after it, 17 in all.
    // With sign, point and a three-digit exponent that is at most 24 characters, inside the 32.
    benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, values[i], std::chars_format::scientific, 16));
    benchmark::DoNotOptimize(text);
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Digits);
BENCHMARK(BM_Digits_LibraryToChars);

// Point records of a deck, handed over again and again in 4096-byte chunks.
class CyclingSource final : public brevon::ByteSource {
 public:
  explicit CyclingSource(std::string text) : text_(std::move(text)) {}
  // Fills the buffer to its capacity each time and never reports an end, so the reader can run for
  // as many iterations as the library asks. The text must not be empty, as pos_ is taken modulo
  // its size.
  std::size_t read_some(char* buffer, std::size_t capacity) override {
    std::size_t count = 0;
    while (count < capacity) {
      const std::size_t n = std::min(capacity - count, text_.size() - pos_);
      std::memcpy(buffer + count, text_.data() + pos_, n);
      count += n;
      pos_ = (pos_ + n) % text_.size();
    }
    return count;
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

void BM_Reader_PointRecords(benchmark::State& state) {
  std::string deck;
  for (int i = 0; i < 50; ++i) {
    const double x = 1.0 + 0.02 * i;
    const double e = 0.1745 * std::pow(1 - std::exp(-1.03 * (x - 1.4)), 2) - 0.1745;
    char line[64];
    std::snprintf(line, sizeof line, "%.2f %.16f\r\n", x, e);
    deck += line;
  }
  CyclingSource source(deck);
  brevon::Reader reader(source, false);
  double r = 0, e = 0;
  const brevon::FreeformTarget targets[] = {&r, &e};
  for (auto _ : state) {
    reader.read_freeform(targets);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(e);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_Reader_PointRecords);

void BM_Reader_IntegerRecords(benchmark::State& state) {
  // A record is 10 bytes, so a buffer whose size is no multiple of 10 ends inside one: 4096 bytes
  // hold 409 records and 6 bytes of the next. pos_ lets the following call go on from there.
  CyclingSource source("50 8 0 0\r\n");
  brevon::Reader reader(source, false);
  std::int32_t v[4] = {};
  const brevon::FreeformTarget targets[] = {&v[0], &v[1], &v[2], &v[3]};
  for (auto _ : state) {
    reader.read_freeform(targets);
    benchmark::DoNotOptimize(v[0]);
  }
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_Reader_IntegerRecords);

}  // namespace

BENCHMARK_MAIN();
