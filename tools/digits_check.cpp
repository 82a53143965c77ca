// The long check of the decimal digits of doubles: the fast path of
// decimal_digits (one exact wide product) against the big-number expansion,
// and both against the C library's printf, on many doubles of every kind.
//
// usage: digits_check [--count N] [--threads T] [--seed S]
//
// For each double x (finite, either sign):
// - decimal_digits(x) must equal decimal_digits_by_expansion(x): the same 17
//   digits and exponent;
// - printf("%.16e") gives the 17 digits rounded correctly (to even on an
//   exact tie). The rule here rounds half up on the 18th digit of the cut
//   expansion, which is the same except on an exact tie whose 17th digit is
//   even. Where the two differ, the exact expansion (printf with 800 digits,
//   enough for every double) must end with a 5 in the 18th place, and the
//   digits must be that expansion cut and rounded half up: each such
//   difference is counted as a tie.
//
// The doubles: uniform bit patterns (every exponent, the subnormals
// included); the magnitudes of a report (1e-38 to 1e18, where the fast path
// works) with random mantissas; every exact tie m x 2^-k of 18 digits (k from
// 1 to 25) that a random odd m gives, with its neighbours one unit in the last
// place away; and the doubles around every power of ten and of two, where
// the digits carry through nines. Exits 1 after printing the first
// disagreements, 0 when every double agrees.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "textio/digits.h"

namespace {

using brevon::DecimalDigits;

std::uint64_t next_random(std::uint64_t& state) {  // splitmix64
  std::uint64_t z = (state += 0x9e3779b97f4a7c15);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

bool is_finite_bits(std::uint64_t bits) { return ((bits >> 52) & 0x7ff) != 0x7ff; }

// The kinds of doubles, each drawn from one random number and an index.
enum Kind { kUniform, kReportRange, kTie, kAroundPowers, kKinds };
constexpr const char* kKindNames[kKinds] = {"uniform bit patterns", "report magnitudes", "exact ties and neighbours",
                                            "around powers of ten and two"};

// A random double of the report's magnitudes: biased exponents 1023-126 to
// 1023+59, about 1e-38 to 1e18.
std::uint64_t report_range_bits(std::uint64_t random, std::uint64_t more) {
  const std::uint64_t biased = 1023 - 126 + more % (126 + 60);
  return (random & 0x800f'ffff'ffff'ffff) | (biased << 52);
}

// An exact tie x = m / 2^k whose expansion m x 5^k has exactly 18 digits (m
// odd, below 2^53), or one of its two neighbours.
std::uint64_t tie_bits(std::uint64_t random, std::uint64_t more) {
  const int k = 1 + static_cast<int>(more % 25);
  std::uint64_t five_to_k = 1;
  for (int i = 0; i < k; ++i) five_to_k *= 5;
  const std::uint64_t lowest = (100'000'000'000'000'000 + five_to_k - 1) / five_to_k;
  const std::uint64_t highest = std::min((999'999'999'999'999'999 / five_to_k), (std::uint64_t{1} << 53) - 1);
  if (lowest > highest) return std::bit_cast<std::uint64_t>(1.0);  // no 18-digit tie for this k
  std::uint64_t m = lowest + random % (highest - lowest + 1);
  if (m % 2 == 0) m = m < highest ? m + 1 : m - 1;
  if (m < lowest) return std::bit_cast<std::uint64_t>(1.0);
  const double tie = std::ldexp(static_cast<double>(m), -k);
  const int neighbour = static_cast<int>((more >> 8) % 3) - 1;  // -1, 0 or +1 ulp
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(tie) + static_cast<std::uint64_t>(neighbour);
  return ((random >> 63) << 63) | bits;
}

// Within 64 units in the last place of a power of ten (1e-323 to 1e308) or
// of two.
std::uint64_t around_powers_bits(std::uint64_t random, std::uint64_t more) {
  double power = 0;
  if ((more & 1) != 0) {
    const int j = -323 + static_cast<int>((more >> 1) % 632);
    power = std::strtod(("1e" + std::to_string(j)).c_str(), nullptr);
  } else {
    power = std::ldexp(1.0, -1074 + static_cast<int>((more >> 1) % 2098));
  }
  const std::int64_t offset = static_cast<std::int64_t>(random % 129) - 64;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(power) + static_cast<std::uint64_t>(offset);
  return ((random >> 63) << 63) | (bits & 0x7fff'ffff'ffff'ffff);
}

std::uint64_t test_bits(Kind kind, std::uint64_t& state) {
  const std::uint64_t random = next_random(state);
  const std::uint64_t more = next_random(state);
  switch (kind) {
    case kUniform: return random;
    case kReportRange: return report_range_bits(random, more);
    case kTie: return tie_bits(random, more);
    default: return around_powers_bits(random, more);
  }
}

std::string shown(const DecimalDigits& number) {
  return std::string(number.negative ? "-" : "+") + "0." + std::string(number.text()) + "e" +
         std::to_string(number.exponent);
}

// The 17 digits printf rounds correctly, as digits and exponent (value =
// 0.d1d2... x 10^exponent), trailing zeros dropped.
DecimalDigits printf_digits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.16e", std::fabs(value));
  std::string digits = std::string(1, text[0]) + std::string(text + 2, 16);
  const int exponent = std::atoi(text + 19) + 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (value == 0) return {false, "0", 0};
  return {std::signbit(value), digits, exponent};
}

// The rule worked on the exact expansion: true when the expansion ends with
// a 5 in the 18th place (an exact tie), with `want` its 17 digits rounded up.
bool exact_tie(double value, DecimalDigits& want) {
  static thread_local char text[900];
  std::snprintf(text, sizeof text, "%.800e", std::fabs(value));
  const std::string_view all(text);
  const std::size_t e = all.find('e');
  std::string digits = std::string(1, text[0]) + std::string(all.substr(2, e - 2));
  if (digits[17] != '5' || digits.find_first_not_of('0', 18) != std::string::npos) return false;
  int exponent = std::atoi(text + e + 1) + 1;
  digits.resize(17);
  int i = 16;
  while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
  if (i < 0) {
    digits = "1";
    ++exponent;
  } else {
    ++digits[static_cast<std::size_t>(i)];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  want = DecimalDigits(std::signbit(value), digits, exponent);
  return true;
}

struct Tally {
  std::atomic<std::uint64_t> checked[kKinds] = {};
  std::atomic<std::uint64_t> ties = 0;
  std::atomic<std::uint64_t> failures = 0;
  std::mutex report;
};

void fail(Tally& tally, const char* what, double value, const DecimalDigits& expected, const DecimalDigits& actual) {
  if (tally.failures++ >= 10) return;
  const std::lock_guard<std::mutex> lock(tally.report);
  std::fprintf(stderr, "digits_check: %s for %a (bits 0x%016llx)\n  expected %s\n  actual   %s\n", what, value,
               static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)), shown(expected).c_str(),
               shown(actual).c_str());
}

bool same(const DecimalDigits& a, const DecimalDigits& b) {
  return a.negative == b.negative && a.text() == b.text() && a.exponent == b.exponent;
}

void check_one(Tally& tally, double value) {
  const DecimalDigits fast = brevon::decimal_digits(value);
  const DecimalDigits expanded = brevon::decimal_digits_by_expansion(value);
  if (!same(fast, expanded)) fail(tally, "fast path and big-number expansion differ", value, expanded, fast);
  const DecimalDigits rounded_to_even = printf_digits(value);
  if (same(fast, rounded_to_even)) return;
  DecimalDigits tie_rounded_up;
  if (!exact_tie(value, tie_rounded_up)) {
    fail(tally, "differs from printf and is no exact tie", value, rounded_to_even, fast);
  } else if (!same(fast, tie_rounded_up)) {
    fail(tally, "an exact tie not rounded up", value, tie_rounded_up, fast);
  } else {
    ++tally.ties;
  }
}

void check_share(Tally& tally, std::uint64_t seed, std::uint64_t first, std::uint64_t count) {
  for (std::uint64_t i = first; i < first + count; ++i) {
    std::uint64_t state = seed ^ (i * 0x9e3779b97f4a7c15);
    const auto kind = static_cast<Kind>(i % kKinds);
    const std::uint64_t bits = test_bits(kind, state);
    if (!is_finite_bits(bits)) continue;
    check_one(tally, std::bit_cast<double>(bits));
    ++tally.checked[kind];
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t count = 1'000'000;
  std::uint64_t seed = 20261224;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::uint64_t value = std::strtoull(argv[i + 1], nullptr, 10);
    if (option == "--count") {
      count = value;
    } else if (option == "--threads") {
      threads = static_cast<unsigned>(std::max<std::uint64_t>(1, value));
    } else if (option == "--seed") {
      seed = value;
    } else {
      std::fprintf(stderr, "usage: digits_check [--count N] [--threads T] [--seed S]\n");
      return 2;
    }
  }
  if (argc % 2 == 0) {
    std::fprintf(stderr, "usage: digits_check [--count N] [--threads T] [--seed S]\n");
    return 2;
  }

  Tally tally;
  std::vector<std::thread> workers;
  const std::uint64_t share = (count + threads - 1) / threads;
  for (unsigned t = 0; t < threads; ++t) {
    const std::uint64_t first = std::min(count, t * share);
    const std::uint64_t length = std::min(count - first, share);
    workers.emplace_back(check_share, std::ref(tally), seed, first, length);
  }
  for (std::thread& worker : workers) worker.join();

  std::uint64_t total = 0;
  for (int kind = 0; kind < kKinds; ++kind) {
    std::printf("digits_check: %llu %s\n", static_cast<unsigned long long>(tally.checked[kind].load()),
                kKindNames[kind]);
    total += tally.checked[kind];
  }
  std::printf("digits_check: %llu doubles, %llu exact ties rounded up where printf rounds to even, %llu failures\n",
              static_cast<unsigned long long>(total), static_cast<unsigned long long>(tally.ties.load()),
              static_cast<unsigned long long>(tally.failures.load()));
  return tally.failures == 0 ? 0 : 1;
}
