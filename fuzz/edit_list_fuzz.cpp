// The edit-list formatter over arbitrary values, with the layouts of the
// program's report and of numerov.inp.
//
// Input: byte 0 picks the layout, byte 1 the number of passes over its data
// descriptors (more items than descriptors make the walk revert), the rest
// gives the items' values: 4 bytes per integer, 8 bytes of bit pattern per
// real (or, after a marker byte, a value near a rounding boundary of the
// field), a length byte and that many characters per text.
//
// Checked: the records equal those of a walk of the layout written here from
// the rules (literals, skips that only become blanks when something follows,
// slashes, groups, the scale factor, reversion, the end of the statement),
// and every field text is right for its value: exactly w characters; for an
// integer, the decimal digits or asterisks when they do not fit; for a fixed
// or exponent field, a number that strtod reads back within half a unit of
// its last shown digit (plus the 17-digit cut), no zero before the point, a
// minus sign exactly when a non-zero digit is shown for a negative value, and
// asterisks only when the value rounded by the C library does not fit either;
// for infinities and NaNs the 1#INF, 1#QNAN, 1#SNAN or 1#IND text.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "textio/edit_list.h"
#include "textio/fields.h"

namespace {

// Every layout the program writes with (the report's and numerov.inp's).
constexpr const char* kLayouts[] = {
    "(/,30X,'Program Brevon',/,/)",
    "('1',/,30X,'Program Brevon',/,/)",
    "(/,30X,'Written by the Brevon developers',/)",
    "(/,/,1X,A80,/)",
    "(/,/,1X,'Npts........... ',I4,/,1X,'Norder......... ',I4,/,1X,'Nexpnd......... ',I4,/,1X,"
    "'Npert.......... ',I4,/)",
    "(/,/,1X,'The initial shift was (bohr) :',/,/,20X,F10.6)",
    "(1X,F16.10)",
    "(/,/,1X,'The final shift is (bohr) :',/,/,20X,F10.6)",
    "(/,/,1X,'The potential constants in atomic units :',/,/)",
    "(20X,I4,4X,F16.7)",
    "(20X,I4,5X,0P,E15.6)",
    "(/,/,5X,'The sum of squares of residuals =         ',1P,E14.3,/,/,5X,"
    "'The standard deviation of the residuals = ',1P,E14.3,/)",
    "(/,7X,'Delta R',10X,'Observed',10X,'Predicted',9X,'Pred-Obs',/,1X,77('-'))",
    "(1X,0P,I2,3X,0P,F8.4,4X,0P,F15.8,4X,0P,F15.8,3X,1P,E14.3)",
    "(/,/,10X,'Spectroscopic constants using 2nd-order PT',/,/,3X,'Atomic Masses: ',F10.6,',',"
    "F10.6,' for isotopes (',A6,',',A6,')',/,/)",
    "(3X,'Energy of leftmost point in units of omega_e:  ',F5.2,/,3X,"
    "'Energy of rightmost point in units of omega_e: ',F5.2,/,/)",
    "(1X,5X,'Bond length (Angstroms)................. ',F9.5,/,/,6X,"
    "'Rotational constant (MHz)............... ',F9.1,/,/,6X,"
    "'Vibration-rotation constant (cm-1)...... ',F9.5,/,/,6X,"
    "'Centrifugal distortion constant (kHz)... ',F9.2,/,/,6X,"
    "'Harmonic frequency (cm-1)............... ',F9.2,/,/,6X,"
    "'Anharmonicity constant (cm-1)........... ',F9.2,/,/)",
    "(/,/,F16.8,2X,'...',F9.5,2X,F9.2,2X,F9.2,2X,F9.5)",
    "(/,/,F16.10,/,/,/,/,F9.5,/,/,F9.2,/,F9.2,/,F9.5,/,/,F9.1,/,F9.2,/,/)",
};
constexpr std::size_t kLayoutCount = sizeof(kLayouts) / sizeof(kLayouts[0]);

[[noreturn]] void fail(const std::string& what, const std::string& layout) {
  std::fprintf(stderr, "edit list %s: %s\n", layout.c_str(), what.c_str());
  std::abort();
}

struct Record {
  std::string text;
  bool starts_with_field;
  bool operator==(const Record&) const = default;
};

class Collect final : public brevon::RecordSink {
 public:
  void emit(std::string_view text, bool starts_with_field) override {
    records.push_back({std::string(text), starts_with_field});
  }
  std::vector<Record> records;
};

// Reads the fuzz input from the front.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  template <class T>
  T bits() {
    std::uint8_t raw[sizeof(T)] = {};
    for (auto& b : raw) b = byte();
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_, pos_ = 0;
};

// ---------------------------------------------------------------------------
// The walk, from the rules.

std::string field_of(const brevon::EditOp& op, const brevon::WriteItem& item, int scale) {
  using K = brevon::EditOp::Kind;
  switch (op.kind) {
    case K::IntegerField: return brevon::integer_field(item.integer, op.width);
    case K::FixedField: return brevon::fixed_field(item.real, op.width, op.decimals, scale);
    case K::ExponentField: return brevon::exponent_field(item.real, op.width, op.decimals, scale);
    default: return brevon::character_field(item.text, op.width);
  }
}

std::vector<Record> reference_walk(const brevon::EditList& list, const std::vector<brevon::WriteItem>& items) {
  using K = brevon::EditOp::Kind;
  const auto& ops = list.ops();
  std::vector<Record> records;
  Record record{"", false};
  int pending = 0, scale = 0;
  struct Open { std::size_t begin; int left; };
  std::vector<Open> groups;
  std::size_t pc = 0, next_item = 0;
  auto put = [&](const std::string& text) {
    record.text.append(static_cast<std::size_t>(pending), ' ');
    pending = 0;
    record.text += text;
  };
  auto finish = [&] {
    records.push_back(record);
    record = {"", false};
    pending = 0;
  };
  for (;;) {
    if (pc == ops.size()) {
      if (next_item == items.size()) break;
      finish();  // reversion
      pc = list.reversion_point();
      continue;
    }
    const brevon::EditOp& op = ops[pc];
    if (op.is_data()) {
      if (next_item == items.size()) break;
      const std::string text = field_of(op, items[next_item++], scale);
      if (record.text.empty() && pending == 0 && !text.empty() && text[0] != ' ') record.starts_with_field = true;
      put(text);
      ++pc;
      continue;
    }
    switch (op.kind) {
      case K::Literal: put(op.text); break;
      case K::Slash: finish(); break;
      case K::Skip: pending += op.count; break;
      case K::Scale: scale = op.count; break;
      case K::GroupBegin: groups.push_back({pc, op.count}); break;
      case K::GroupEnd:
        if (--groups.back().left > 0) {
          pc = groups.back().begin;
        } else {
          groups.pop_back();
        }
        break;
      default: break;
    }
    ++pc;
  }
  finish();
  return records;
}

// ---------------------------------------------------------------------------
// Field texts against their values.

bool all_of(const std::string& text, char c) { return text.find_first_not_of(c) == std::string::npos; }

// The length of a fixed field text for |value| rounded by the C library to d
// places: digits before the point (none below 1), the point, d digits, a sign.
std::size_t c_fixed_length(long double value, int decimals) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, std::fabs(value));
  std::string text = buffer;
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  if (text == "0" || text == ".") text = "0.";
  bool nonzero = text.find_first_of("123456789") != std::string::npos;
  return text.size() + ((std::signbit(value) && nonzero) ? 1 : 0);
}

void check_nonfinite(const std::string& field, double value, int width, const std::string& layout) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::string text = std::isinf(value) ? "1#INF"
                     : bits == 0xfff8000000000000u ? "1#IND"
                     : (bits & (std::uint64_t{1} << 51)) ? "1#QNAN" : "1#SNAN";
  text.resize(static_cast<std::size_t>(width), '.');
  if (field != text) fail("non-finite field [" + field + "], expected [" + text + "]", layout);
}

void check_number(const std::string& field, const brevon::EditOp& op, double value, int scale,
                  const std::string& layout) {
  using K = brevon::EditOp::Kind;
  const int w = op.width, d = op.decimals;
  if (!std::isfinite(value)) return check_nonfinite(field, value, w, layout);
  const std::string shown = field.substr(field.find_first_not_of(' ') == std::string::npos
                                             ? field.size() : field.find_first_not_of(' '));
  char detail[160];
  std::snprintf(detail, sizeof detail, " for %.17g (%a) in %c%d.%d, scale %d", value, value,
                op.kind == K::FixedField ? 'F' : 'E', w, d, scale);
  if (all_of(field, '*')) {
    if (op.kind == K::ExponentField) fail("an exponent field overflowed" + std::string(detail), layout);
    // The C library's correctly rounded text, on either side of the value
    // by more than the cut after 17 digits can move it.
    const long double exact = value;
    const std::size_t shortest = std::min(c_fixed_length(exact * (1 - 1e-17L), d),
                                          c_fixed_length(exact * (1 + 1e-17L), d));
    if (shortest <= static_cast<std::size_t>(w)) fail("overflow field" + std::string(detail), layout);
    return;
  }
  if (shown.empty()) fail("blank field" + std::string(detail), layout);
  const bool minus = shown[0] == '-';
  const std::string body = minus ? shown.substr(1) : shown;
  const std::size_t point = body.find('.');
  if (point == std::string::npos) fail("no point in [" + field + "]" + detail, layout);

  long double mantissa_unit = 0, shown_value = 0;
  if (op.kind == K::FixedField) {
    // digits "." d digits, no leading zero; "0." only for d = 0.
    if (body.size() - point - 1 != static_cast<std::size_t>(d)) fail("decimals of [" + field + "]" + detail, layout);
    if (body[0] == '0' && body != "0.") fail("zero before the point in [" + field + "]" + detail, layout);
    if (body.find_first_not_of("0123456789.") != std::string::npos) fail("stray character in [" + field + "]" + detail, layout);
    shown_value = std::strtold(shown.c_str(), nullptr);
    mantissa_unit = std::pow(10.0L, -d);
  } else {
    // mantissa, then E+dd / E-dd, or +ddd / -ddd past 99.
    const std::size_t exponent_at = body.size() - 4;
    const std::string mantissa = body.substr(0, exponent_at);
    std::string exponent = body.substr(exponent_at);
    if (exponent[0] == 'E') {
      exponent.erase(0, 1);
      if (std::abs(std::atoi(exponent.c_str())) > 99) fail("two-digit exponent past 99 in [" + field + "]" + detail, layout);
    } else if (std::abs(std::atoi(exponent.c_str())) <= 99) {
      fail("exponent without its letter in [" + field + "]" + detail, layout);
    }
    if ((exponent[0] != '+' && exponent[0] != '-') || exponent.find_first_not_of("0123456789", 1) != std::string::npos)
      fail("exponent of [" + field + "]" + detail, layout);
    const std::size_t before = mantissa.find('.');
    const std::size_t after = mantissa.size() - before - 1;
    const int want_before = scale > 0 ? scale : 0;
    const int want_after = scale > 0 ? d - scale + 1 : d;
    if (before != static_cast<std::size_t>(want_before) || after != static_cast<std::size_t>(want_after))
      fail("mantissa digits of [" + field + "]" + detail, layout);
    if (mantissa.find_first_not_of("0123456789.") != std::string::npos) fail("stray character in [" + field + "]" + detail, layout);
    const std::string significant = mantissa.substr(0, before) + mantissa.substr(before + 1);
    const bool zero = all_of(significant, '0');
    if (value != 0 && zero) fail("zero mantissa for a non-zero value in [" + field + "]" + detail, layout);
    if (!zero && significant[static_cast<std::size_t>(scale <= 0 ? -scale : 0)] == '0')
      fail("leading zero in the mantissa of [" + field + "]" + detail, layout);
    const int e = std::atoi(exponent.c_str());
    shown_value = std::strtold(mantissa.c_str(), nullptr) * std::pow(10.0L, e);
    mantissa_unit = std::pow(10.0L, e - static_cast<int>(after));
    if (minus) shown_value = -shown_value;
  }
  const bool nonzero_shown = body.find_first_of("123456789") != std::string::npos;
  if (minus != (std::signbit(value) && nonzero_shown)) fail("sign of [" + field + "]" + detail, layout);
  // Half a unit of the last place, plus the cut after 17 significant digits.
  const long double error = std::fabs(shown_value - static_cast<long double>(value));
  const long double allowed = mantissa_unit / 2 * (1 + 1e-12L) + std::fabs(static_cast<long double>(value)) * 1e-16L;
  if (error > allowed) fail("[" + field + "] is not the value" + std::string(detail), layout);
}

void check_field(const brevon::EditOp& op, const brevon::WriteItem& item, int scale, const std::string& layout) {
  using K = brevon::EditOp::Kind;
  const std::string field = field_of(op, item, scale);
  if (field.size() != static_cast<std::size_t>(op.width)) fail("field [" + field + "] is not w wide", layout);
  if (op.kind == K::IntegerField) {
    const std::string digits = std::to_string(item.integer);
    const std::string want = digits.size() > static_cast<std::size_t>(op.width)
                                 ? std::string(static_cast<std::size_t>(op.width), '*')
                                 : std::string(op.width - digits.size(), ' ') + digits;
    if (field != want) fail("integer field [" + field + "] for " + digits, layout);
  } else if (op.kind == K::CharacterField) {
    const std::string text(item.text);
    const std::string want = text.size() >= static_cast<std::size_t>(op.width)
                                 ? text.substr(0, static_cast<std::size_t>(op.width))
                                 : std::string(op.width - text.size(), ' ') + text;
    if (field != want) fail("character field [" + field + "]", layout);
  } else {
    check_number(field, op, item.real, scale, layout);
  }
}

// A value at the rounding boundary of a field of d decimals: k + 1/2 units of
// the last place, times a power of ten, nudged by a few units of the double.
double boundary_value(Bytes& in) {
  const auto k = static_cast<double>(in.bits<std::uint16_t>());
  const int power = static_cast<int>(in.byte() % 40) - 20;
  double value = (k + 0.5) * std::pow(10.0, power);
  for (int nudge = static_cast<int>(in.byte() % 7) - 3; nudge != 0; nudge += nudge > 0 ? -1 : 1)
    value = std::nextafter(value, nudge > 0 ? INFINITY : -INFINITY);
  return (in.byte() & 1) ? -value : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<brevon::EditList> lists = [] {
    std::vector<brevon::EditList> parsed;
    for (const char* layout : kLayouts) parsed.emplace_back(layout);
    return parsed;
  }();

  Bytes in(data, size);
  const std::size_t which = in.byte() % kLayoutCount;
  const brevon::EditList& list = lists[which];
  const std::string layout = kLayouts[which];

  // The data descriptors of one pass, groups repeated.
  using K = brevon::EditOp::Kind;
  std::vector<const brevon::EditOp*> pass;
  for (const auto& op : list.ops()) if (op.is_data()) pass.push_back(&op);
  const int passes = pass.empty() ? 0 : 1 + in.byte() % (which == 6 || which == 13 ? 200 : 4);

  std::vector<brevon::WriteItem> items;
  std::vector<std::string> texts;  // the text items' storage
  texts.reserve(static_cast<std::size_t>(passes) * pass.size());
  for (int p = 0; p < passes; ++p) {
    for (const brevon::EditOp* op : pass) {
      if (op->kind == K::IntegerField) {
        items.emplace_back(in.bits<std::int32_t>());
      } else if (op->kind == K::CharacterField) {
        std::string text;
        for (int n = in.byte() % 100; n > 0; --n) text += static_cast<char>(in.byte());
        texts.push_back(std::move(text));
        items.emplace_back(std::string_view(texts.back()));
      } else {
        const std::uint8_t form = in.byte();
        items.emplace_back(form < 64 ? boundary_value(in) : std::bit_cast<double>(in.bits<std::uint64_t>()));
      }
    }
  }

  Collect sink;
  brevon::write_statement(sink, list, items);
  const std::vector<Record> expected = reference_walk(list, items);
  if (sink.records != expected) fail("records differ from the walk of the rules", layout);

  // Every field against its value, with the scale factor in force there.
  int scale = 0;
  std::size_t next = 0;
  for (int p = 0; p < passes; ++p) {
    for (const auto& op : list.ops()) {
      if (op.kind == K::Scale) scale = op.count;
      if (op.is_data() && next < items.size()) check_field(op, items[next++], scale, layout);
    }
  }
  return 0;
}
