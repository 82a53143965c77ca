#include "analysis/quasibound_levels.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "analysis/level_solver.h"

namespace brevon::analysis {
namespace {

// A grid past this many points is not integrated (a barrier so far out that
// its levels lie a hair above the asymptote).
constexpr std::size_t kMostPoints = 200000;
constexpr double kOffsetOfSpacing = 1e-3;   // the first parabola's points about the guess
constexpr double kResonanceAgreement = 0.3;  // q's least value against mu Gamma

struct EffectiveCurve {
  double first = 0.0, step = 0.0;
  std::vector<double> v;  // V + J(J+1) / (2 mu r^2) above the minimum, at first + i step
  double r(std::size_t i) const { return first + static_cast<double>(i) * step; }
};

// The effective curve of J: the curve above its minimum (J = 0) plus the
// centrifugal term.
EffectiveCurve effective_curve(const EffectiveCurve& still, double jj, double mass) {
  EffectiveCurve out = still;
  for (std::size_t i = 0; i < out.v.size(); ++i) {
    const double x = out.r(i);
    out.v[i] += jj / (2.0 * mass * x * x);
  }
  return out;
}

struct Barrier {
  std::size_t top = 0;  // index of the barrier's top
  double height = 0.0;  // above the minimum
};

// The barrier: the first maximum of the effective curve past its well.
std::optional<Barrier> barrier_of(const EffectiveCurve& curve) {
  const auto& v = curve.v;
  std::size_t i = static_cast<std::size_t>(std::min_element(v.begin(), v.end()) - v.begin());
  while (i + 1 < v.size() && v[i + 1] >= v[i]) ++i;
  if (i + 1 >= v.size()) return std::nullopt;
  return Barrier{i, v[i]};
}

// The walk of q(E) = W / N: the solution regular at the inner wall, its norm
// N inside the barrier's top and the mean of W over a wavelength of the
// matching region, past the outer turning point where E - V >= (E - A) / 2.
// Empty where that region lies beyond the grid. Past the barrier's top the
// local wavenumber is small, so the walk strides there over several points
// of the grid (a tenth of a radian of phase or of growth at most a stride),
// which saves most of its steps. Each step waits on the one before, so walks
// at several energies are stepped side by side.
class AmplitudeWalk {
 public:
  AmplitudeWalk(const EffectiveCurve& curve, std::size_t barrier_top, double energy, double asymptote, double mass)
      : v_(curve.v), h_(curve.step), top_(barrier_top), energy_(energy), mass_(mass) {
    std::size_t m = barrier_top;
    while (m < v_.size() && !(energy - v_[m] >= 0.5 * (energy - asymptote))) ++m;
    if (m >= v_.size()) return;
    const double k_m = std::sqrt(2.0 * mass * (energy - v_[m]));
    const auto wavelength = static_cast<std::size_t>(std::ceil(2.0 * 3.141592653589793 / (k_m * h_)));
    if (m + wavelength + 2 >= v_.size()) return;
    double steepest = energy - asymptote;  // the largest |V - E| past the top
    for (std::size_t i = barrier_top; i <= m + wavelength; ++i) steepest = std::max(steepest, std::abs(v_[i] - energy));
    constexpr double kMostPhase = 0.1;
    const double stride = std::floor(kMostPhase / (std::sqrt(2.0 * mass * steepest) * h_));
    stride_ = static_cast<std::size_t>(std::clamp(stride, 1.0, 32.0));
    if (barrier_top <= stride_ + 1 || m + wavelength + stride_ + 2 >= v_.size()) stride_ = 1;
    m_ = m;
    wavelength_ = wavelength;
    set_step(1);
    y_ = d(1) * psi_;
    reciprocal_ = 1.0 / d(1);
  }

  bool empty() const { return wavelength_ == 0; }

  // One step outward; false once the matching region is behind (at once when empty).
  bool step() {
    if (empty() || i_ >= m_ + wavelength_) return false;
    const std::size_t i = i_, next = i + n_;
    if (i <= top_) inside_ += psi_ * psi_ * h_;
    // y_{i+1} = (2 + h^2 g_i / d_i) y_i - y_{i-1} with d = 1 - h^2 g / 12:
    // the division waits on no earlier step, so it leaves the chain of
    // dependent operations.
    const double y_next = (2.0 + hh_ * g(i) * reciprocal_) * y_ - y_before_;
    reciprocal_ = 1.0 / d(next);
    const double psi_next = y_next * reciprocal_;
    if (i >= m_) {
      const double k = std::sqrt(std::max(1e-300, 2.0 * mass_ * (energy_ - v_[i])));
      // The central difference less its third-derivative term ((g psi)'), so
      // the slope holds to the fourth order in the stride.
      const double slope = ((1.0 - hh_ * g(next) / 6.0) * psi_next - (1.0 - hh_ * g(i - n_) / 6.0) * psi_before_) /
                           (2.0 * static_cast<double>(n_) * h_);
      w_sum_ += k * psi_ * psi_ + slope * slope / k;
      ++w_count_;
    }
    y_before_ = y_;
    y_ = y_next;
    psi_before_ = psi_;
    psi_ = psi_next;
    i_ = next;
    if (next + stride_ == top_) held_ = psi_;  // the stride's point before the top
    if (std::abs(psi_) > 1e100) {  // rescaled, so that no stretch under the barrier overflows
      constexpr double kScale = 1e-100;
      y_ *= kScale, y_before_ *= kScale, psi_ *= kScale, psi_before_ *= kScale, held_ *= kScale;
      inside_ *= kScale * kScale;
      w_sum_ *= kScale * kScale;
    }
    if (i_ == top_ && stride_ > 1) {  // from here on with the stride
      inside_ += psi_ * psi_ * h_;  // the top's own share, as the fine steps would add it
      set_step(stride_);
      psi_before_ = held_;
      y_before_ = d(top_ - n_) * psi_before_;
      y_ = d(top_) * psi_;
      reciprocal_ = 1.0 / d(top_);
      top_ = 0;  // nothing more inside
    }
    return true;
  }

  std::optional<double> ratio() const {
    if (empty() || !(inside_ > 0.0) || w_count_ == 0) return std::nullopt;
    return (w_sum_ / static_cast<double>(w_count_)) / inside_;
  }

 private:
  double g(std::size_t i) const { return 2.0 * mass_ * (v_[i] - energy_); }
  double d(std::size_t i) const { return 1.0 - hh_ * g(i) / 12.0; }
  void set_step(std::size_t n) {
    n_ = n;
    hh_ = (static_cast<double>(n) * h_) * (static_cast<double>(n) * h_);
  }

  const std::vector<double>& v_;
  double h_;
  std::size_t top_;
  double energy_, mass_;
  std::size_t m_ = 0, wavelength_ = 0, stride_ = 1, i_ = 1, n_ = 1;
  double hh_ = 0.0;          // the square of the present step
  double reciprocal_ = 1.0;  // 1 / d at the step's point
  double held_ = 0.0;
  double psi_before_ = 0.0, psi_ = 1e-30, inside_ = 0.0, y_before_ = 0.0, y_ = 0.0, w_sum_ = 0.0;
  std::size_t w_count_ = 0;
};

std::optional<double> amplitude_ratio(const EffectiveCurve& curve, std::size_t barrier_top, double energy,
                                      double asymptote, double mass) {
  AmplitudeWalk walk(curve, barrier_top, energy, asymptote, mass);
  while (walk.step()) {
  }
  return walk.ratio();
}

struct Resonance {
  double energy = 0.0, width = 0.0, least = 0.0;
};

// E_r and Gamma from q at centre - offset, centre, centre + offset.
std::optional<Resonance> parabola_through(const EffectiveCurve& curve, std::size_t top, double centre, double offset,
                                          double asymptote, double mass) {
  AmplitudeWalk walk_below(curve, top, centre - offset, asymptote, mass), walk_at(curve, top, centre, asymptote, mass),
      walk_above(curve, top, centre + offset, asymptote, mass);
  if (walk_below.empty() || walk_at.empty() || walk_above.empty()) return std::nullopt;
  for (bool going = true; going;) {
    going = false;
    going |= walk_below.step();
    going |= walk_at.step();
    going |= walk_above.step();
  }
  const auto below = walk_below.ratio(), at = walk_at.ratio(), above = walk_above.ratio();
  if (!below || !at || !above) return std::nullopt;
  const double alpha = (*above - 2.0 * *at + *below) / (2.0 * offset * offset);
  const double beta = (*above - *below) / (2.0 * offset);
  if (!(alpha > 0.0) || !std::isfinite(alpha)) return std::nullopt;
  const double shift = -beta / (2.0 * alpha);
  return Resonance{centre + shift, 4.0 * mass / alpha, *at - alpha * shift * shift};
}

}  // namespace

std::vector<Quasibound> quasibound_levels(const PotentialCurve& curve, const QuasiboundSearch& search) {
  std::vector<Quasibound> found;
  const double asymptote = search.asymptote_height - search.minimum_height;
  const double mass = search.mass_me;
  if (!(mass > 0.0 && search.step_bohr > 0.0 && search.from_bohr > 0.0)) return found;
  const double to = std::min(curve.holds_to_bohr(), search.from_bohr + search.step_bohr * kMostPoints);
  EffectiveCurve still{search.from_bohr, search.step_bohr, {}};
  const auto n = static_cast<std::size_t>(std::floor((to - still.first) / still.step));
  still.v.resize(n + 1);
  for (std::size_t i = 0; i <= n; ++i) still.v[i] = curve.height(still.r(i)) - search.minimum_height;
  std::map<int, double> previous;  // the levels of the J before, by v
  int jmax = search.jmax;
  if (!search.only.empty()) {
    jmax = 0;
    for (const auto& [v, j] : search.only) jmax = std::max(jmax, std::min(j, search.jmax));
  }
  const auto wanted = [&](int v, int j) { return search.only.empty() || search.only.count({v, j}) > 0; };
  for (int j = 1; j <= jmax; ++j) {
    const double jj = static_cast<double>(j) * (j + 1);
    const EffectiveCurve effective = effective_curve(still, jj, mass);
    const auto barrier = barrier_of(effective);
    if (!barrier || !(barrier->height > asymptote)) continue;
    // The guesses: the levels of the grid walled at the barrier's top.
    RadialProblem walled;
    walled.first_bohr = effective.first;
    walled.step_bohr = effective.step;
    walled.mass_me = mass;
    walled.potential_hartree.assign(effective.v.begin(), effective.v.begin() + std::ptrdiff_t(barrier->top + 1));
    if (walled.potential_hartree.size() < 4 || !numerov_step_is_valid(walled, 0.0)) continue;
    walled.trim_to_level = true;
    walled.outer = GridEnd::level_continuation;  // held at the barrier's top beyond it
    const int first = levels_below(walled, asymptote), last = levels_below(walled, barrier->height);
    // Each level from the same level of the J before (a few of Cooley's
    // corrections where a bisection takes fifty passes).
    const auto near = [&](int v) -> std::optional<double> {
      const auto known = previous.find(v);
      return known == previous.end() ? std::nullopt : std::optional<double>(known->second);
    };
    std::optional<double> below;
    if (first > 0) below = level_energy(walled, first - 1, 0.0, asymptote, near(first - 1));
    std::map<int, double> found_here;
    if (below) found_here[first - 1] = *below;
    for (int v = first; v < last; ++v) {
      const auto guess = level_energy(walled, v, asymptote, barrier->height, near(v));
      if (!guess) break;
      found_here[v] = *guess;
      const double spacing = below ? *guess - *below : *guess - asymptote;
      below = guess;
      if (!wanted(v, j)) continue;
      auto resonance = parabola_through(effective, barrier->top, *guess, kOffsetOfSpacing * spacing, asymptote, mass);
      if (!resonance) continue;
      if (!(resonance->energy > asymptote && resonance->energy < barrier->height)) continue;
      for (const double least : {1e-5, 1e-7}) {  // twice about E_r, closer in for a narrow one
        const double offset = std::clamp(2.0 * resonance->width, least * spacing, 1e-2 * spacing);
        if (const auto refined = parabola_through(effective, barrier->top, resonance->energy, offset, asymptote, mass)) {
          resonance = refined;
        }
      }
      const double width = resonance->width;
      const auto at = amplitude_ratio(effective, barrier->top, resonance->energy, asymptote, mass);
      const bool isolated = width < 0.5 * spacing && resonance->energy > asymptote &&
                            resonance->energy < barrier->height;
      const bool lorentzian =
          width < 1e-8 * spacing || (at && std::abs(*at / (mass * width) - 1.0) < kResonanceAgreement);
      if (!(isolated && lorentzian && width > 0.0)) continue;
      found.push_back({v, j, resonance->energy, width, barrier->height});
    }
    previous = std::move(found_here);
  }
  return found;
}

}  // namespace brevon::analysis
