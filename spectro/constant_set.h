// The seven spectroscopic constants of a case as one record of any kind of
// value (the report's doubles, a derivative scalar, estimates with error
// bars, recommended values), and kConstants, the one table that names them:
// whatever writes or reads them one by one loops over the table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace brevon {

enum class Constant { re, be_mhz, be_cm, alpha_e, de, omega_e, omega_e_x_e };

struct ConstantInfo {
  Constant id;
  std::string_view key;     // its name in the JSON lines and in Python
  std::string_view name;    // as the report labels it
  std::string_view symbol;  // UTF-8
  std::string_view unit;    // UTF-8
  int printed_decimals;     // of the report's F9.d field; -1 where the report does not print it
  int lowest_degree;        // the lowest degree of fit whose coefficients hold all that its formula reads
};

// In the order of the JSON lines. r_e and B_e read the expansion point only,
// omega_e and D_e c2 too, alpha_e c3 and omega_e x_e c3 and c4: below those
// degrees the report takes the missing coefficients as 0, and the analysis
// gives no value rather than one made from that 0.
inline constexpr std::array<ConstantInfo, 7> kConstants = {{
    {Constant::re, "re_angstrom", "Bond length", "re", "\u00C5", 5, 0},
    {Constant::be_mhz, "be_mhz", "Rotational constant", "Be", "MHz", 1, 0},
    {Constant::be_cm, "be_cm", "Rotational constant", "Be", "cm\u207B\u00B9", -1, 0},
    {Constant::alpha_e, "alpha_e_cm", "Vibration-rotation constant", "\u03B1e", "cm\u207B\u00B9", 5, 3},
    {Constant::de, "de_khz", "Centrifugal distortion constant", "De", "kHz", 2, 2},
    {Constant::omega_e, "omega_e_cm", "Harmonic frequency", "\u03C9e", "cm\u207B\u00B9", 2, 2},
    {Constant::omega_e_x_e, "omega_e_x_e_cm", "Anharmonicity constant", "\u03C9exe", "cm\u207B\u00B9", 2, 4},
}};

constexpr const ConstantInfo& constant_info(Constant id) {
  for (const ConstantInfo& info : kConstants) {
    if (info.id == id) return info;
  }
  return kConstants[0];  // not reached: every constant has its row
}

template <class T>
struct ConstantSet {
  T re_angstrom{};
  T be_mhz{};
  T be_cm{};
  T alpha_e_cm{};     // positive for a normal bond
  T de_khz{};         // the centrifugal distortion constant D_e
  T omega_e_cm{};
  T omega_e_x_e_cm{};

  constexpr T& operator[](Constant id) { return this->*member(id); }
  constexpr const T& operator[](Constant id) const { return this->*member(id); }

 private:
  static constexpr T ConstantSet::*member(Constant id) {
    switch (id) {
      case Constant::re: return &ConstantSet::re_angstrom;
      case Constant::be_mhz: return &ConstantSet::be_mhz;
      case Constant::be_cm: return &ConstantSet::be_cm;
      case Constant::alpha_e: return &ConstantSet::alpha_e_cm;
      case Constant::de: return &ConstantSet::de_khz;
      case Constant::omega_e: return &ConstantSet::omega_e_cm;
      case Constant::omega_e_x_e: return &ConstantSet::omega_e_x_e_cm;
    }
    return &ConstantSet::re_angstrom;  // not reached
  }
};

// Calls visit(info, sets[info.id]...) for each row of kConstants in order:
// one constant of several sets at a time.
template <class Visit, class... Sets>
constexpr void for_each_constant(Visit&& visit, Sets&&... sets) {
  for (const ConstantInfo& info : kConstants) visit(info, sets[info.id]...);
}

// A set of values made from another, constant by constant.
template <class Make, class T>
constexpr auto transformed(const ConstantSet<T>& set, Make&& make) {
  ConstantSet<decltype(make(kConstants[0], set.re_angstrom))> out;
  for_each_constant([&](const ConstantInfo& info, auto& to, const T& from) { to = make(info, from); }, out, set);
  return out;
}

}  // namespace brevon
