// A small writer of SVG elements. It formats and nothing else: coordinates
// arrive in pixels, already laid out, and leave with two decimals at most
// ("12.5", never "12.500000001" or "1e+02"), so the same chart gives the same
// bytes on every machine and a test can read them.
//
// The SVG is meant to stand inline in an HTML page (so it carries no xmlns,
// which the HTML parser supplies). Presentation goes on each element as
// attributes: no style sheet, no ids, nothing one chart could take from
// another.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace brevon::outputs {

struct Point {
  double x = 0.0, y = 0.0;
};

// How a line or an outline is stroked and an area filled. Colours are
// "#rrggbb" or "none"; an empty dash is a solid line.
struct Stroke {
  std::string_view colour = "#000000";
  double width = 1.0;
  std::string_view dash;  // stroke-dasharray, e.g. "6 4"
  double opacity = 1.0;
  bool round_caps = false;  // a zero-length stroke then draws a dot
};

// An empty colour writes no fill, so the element takes its group's.
struct Fill {
  std::string_view colour = "none";
  double opacity = 1.0;
};

enum class Anchor { start, middle, end };

struct TextStyle {
  double size = 12.0;
  Anchor anchor = Anchor::start;
  std::string_view colour = "#000000";
  bool bold = false;
  double rotate = 0.0;  // degrees, about the text's anchor point
};

// Fixed format of every number in the SVG: at most two decimals, trailing
// zeros dropped, no exponent, no "-0".
std::string svg_number(double value);
void append_svg_number(std::string& out, double value);

// Path data ("M10,20V80M30,20V80") from points, in the same number format:
// many strokes of one style cost one element.
class PathData {
 public:
  // Room for a grid's or an axis's strokes at once.
  PathData() { data_.reserve(512); }
  void move_to(Point p);
  void line_to(Point p);
  void vertical_to(double y);
  void horizontal_to(double x);
  const std::string& text() const { return data_; }
  bool empty() const { return data_.empty(); }

 private:
  std::string data_;
};

class SvgWriter {
 public:
  // Opens the <svg> element: width and height in pixels, the same viewBox,
  // and `label` as its accessible name (role="img").
  SvgWriter(double width, double height, std::string_view label);

  // Each element may carry a hover text (`hover`, may be empty): it becomes
  // the element's <title>, which a browser shows as a tooltip.
  void line(Point from, Point to, const Stroke& stroke, std::string_view hover = {});
  void polyline(std::span<const Point> points, const Stroke& stroke);
  // `data` is path data built by the caller from svg_number texts.
  void path(std::string_view data, const Stroke* stroke, const Fill& fill, std::string_view hover = {});
  void rect(Point corner, double width, double height, const Stroke* stroke, const Fill& fill,
            std::string_view hover = {});
  void circle(Point centre, double radius, const Stroke* stroke, const Fill& fill, std::string_view hover = {});
  void text(Point at, std::string_view text, const TextStyle& style);

  // Labels that share a size and an anchor (the ticks of an axis): one group
  // holds the style, each label only its place.
  void begin_labels(double size, Anchor anchor);
  void label(Point at, std::string_view text);
  void end_labels() { end_group(); }

  // A group; `hover` (may be empty) becomes its <title>, which a browser
  // shows as a tooltip over everything in the group; `fill` (may be empty)
  // is the fill of the elements in it that set none.
  void begin_group(std::string_view hover = {}, std::string_view fill = {});
  void end_group();

  // Closes every open group and the <svg> element; returns the text.
  std::string finish();

 private:
  void open(std::string_view name);
  struct NumberAttribute {
    std::string_view name;
    double value;
  };
  void number_attributes(std::initializer_list<NumberAttribute> attributes);
  void number_attribute(std::string_view name, double value);
  void stroke_attributes(const Stroke& stroke);
  void fill_attributes(const Fill& fill);
  void close(std::string_view name, std::string_view hover);

  std::string out_;
  int open_groups_ = 0;
};

}  // namespace brevon::outputs
