#include "outputs/chart/svg_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "outputs/chart/markup_text.h"

namespace brevon::outputs {

namespace {

constexpr double kFarCoordinate = 1e12;

// Writes `value` in the SVG's number format at `p` (room for 32 characters
// at least); returns the end. Formatting is most of a chart's time, so this
// works on whole hundredths by hand: pixels need no more than a correctly
// rounded product.
char* format_number(char* p, double value) {
  // A coordinate the layout could not place is drawn at 0 rather than
  // writing "nan" into the document.
  if (!std::isfinite(value)) value = 0.0;
  // Far outside any drawing, a coordinate only has to stay far outside: the
  // bound keeps every number within the 32 characters it may take.
  value = std::clamp(value, -kFarCoordinate, kFarCoordinate);
  const double scaled = value * 100.0;
  if (std::abs(scaled) >= 9e15) {
    return std::to_chars(p, p + 32, std::round(value), std::chars_format::fixed, 0).ptr;
  }
  // Half away from zero; the cast truncates.
  std::int64_t whole = static_cast<std::int64_t>(scaled + (scaled < 0.0 ? -0.5 : 0.5));
  if (whole == 0) {
    *p++ = '0';
    return p;
  }
  if (whole < 0) *p++ = '-', whole = -whole;
  const std::uint64_t integer = static_cast<std::uint64_t>(whole) / 100;
  const int fraction = static_cast<int>(whole % 100);
  // The integer part by to_chars (two digits a step), then the hundredths.
  p = std::to_chars(p, p + 24, integer).ptr;
  if (fraction != 0) {
    *p++ = '.';
    *p++ = static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) *p++ = static_cast<char>('0' + fraction % 10);
  }
  return p;
}

// Appends [first, last) with append(pointer, count): the iterator form goes
// through the general replace and costs several times as much per number.
void append_range(std::string& out, const char* first, const char* last) {
  out.append(first, static_cast<std::size_t>(last - first));
}

}  // namespace

void append_svg_number(std::string& out, double value) {
  char buffer[48];
  append_range(out, buffer, format_number(buffer, value));
}

std::string svg_number(double value) {
  std::string text;
  append_svg_number(text, value);
  return text;
}

namespace {

// One append of a command letter and its one or two numbers ("M12,3.5").
void append_command(std::string& out, char command, double first) {
  char buffer[56];
  char* p = buffer;
  *p++ = command;
  append_range(out, buffer, format_number(p, first));
}

void append_command(std::string& out, char command, Point at) {
  char buffer[112];
  char* p = buffer;
  *p++ = command;
  p = format_number(p, at.x);
  *p++ = ',';
  append_range(out, buffer, format_number(p, at.y));
}

}  // namespace

void PathData::move_to(Point p) { append_command(data_, 'M', p); }

void PathData::line_to(Point p) { append_command(data_, 'L', p); }

void PathData::vertical_to(double y) { append_command(data_, 'V', y); }

void PathData::horizontal_to(double x) { append_command(data_, 'H', x); }

SvgWriter::SvgWriter(double width, double height, std::string_view label) {
  out_.reserve(32768);
  out_ += "<svg role=\"img\"";
  number_attributes({{"width", width}, {"height", height}});
  out_ += " viewBox=\"0 0 " + svg_number(width) + ' ' + svg_number(height) + "\" aria-label=\"";
  append_escaped(out_, label);
  out_ += "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n";
}

void SvgWriter::open(std::string_view name) {
  out_ += '<';
  out_ += name;
}

void SvgWriter::number_attributes(std::initializer_list<NumberAttribute> attributes) {
  // One append of ` name="value"` for all of them; the names are the
  // writer's own short ones, a number at most 32 characters.
  char buffer[320];
  char* p = buffer;
  for (const NumberAttribute& attribute : attributes) {
    const std::size_t room = sizeof buffer - static_cast<std::size_t>(p - buffer);
    if (attribute.name.size() + 40 > room) {
      append_range(out_, buffer, p);
      p = buffer;
    }
    *p++ = ' ';
    p = std::copy(attribute.name.begin(), attribute.name.end(), p);
    *p++ = '=';
    *p++ = '"';
    p = format_number(p, attribute.value);
    *p++ = '"';
  }
  append_range(out_, buffer, p);
}

void SvgWriter::number_attribute(std::string_view name, double value) { number_attributes({{name, value}}); }

void SvgWriter::stroke_attributes(const Stroke& stroke) {
  out_ += " stroke=\"";
  out_ += stroke.colour;
  out_ += '"';
  number_attribute("stroke-width", stroke.width);
  if (!stroke.dash.empty()) {
    out_ += " stroke-dasharray=\"";
    out_ += stroke.dash;
    out_ += '"';
  }
  if (stroke.opacity < 1.0) number_attribute("stroke-opacity", stroke.opacity);
  if (stroke.round_caps) out_ += " stroke-linecap=\"round\"";
}

void SvgWriter::fill_attributes(const Fill& fill) {
  if (fill.colour.empty()) return;
  out_ += " fill=\"";
  out_ += fill.colour;
  out_ += '"';
  if (fill.opacity < 1.0) number_attribute("fill-opacity", fill.opacity);
}

void SvgWriter::close(std::string_view name, std::string_view hover) {
  if (hover.empty()) {
    out_ += "/>\n";
    return;
  }
  out_ += "><title>";
  append_escaped(out_, hover);
  out_ += "</title></";
  out_ += name;
  out_ += ">\n";
}

void SvgWriter::line(Point from, Point to, const Stroke& stroke, std::string_view hover) {
  open("line");
  number_attributes({{"x1", from.x}, {"y1", from.y}, {"x2", to.x}, {"y2", to.y}});
  stroke_attributes(stroke);
  close("line", hover);
}

void SvgWriter::polyline(std::span<const Point> points, const Stroke& stroke) {
  if (points.empty()) return;
  open("polyline");
  out_ += " points=\"";
  for (std::size_t i = 0; i < points.size(); ++i) {
    char buffer[112];
    char* p = buffer;
    if (i > 0) *p++ = ' ';
    p = format_number(p, points[i].x);
    *p++ = ',';
    append_range(out_, buffer, format_number(p, points[i].y));
  }
  out_ += "\" fill=\"none\"";
  stroke_attributes(stroke);
  out_ += " stroke-linejoin=\"round\"/>\n";
}

void SvgWriter::path(std::string_view data, const Stroke* stroke, const Fill& fill, std::string_view hover) {
  open("path");
  out_ += " d=\"";
  out_ += data;
  out_ += '"';
  fill_attributes(fill);
  if (stroke) stroke_attributes(*stroke);
  close("path", hover);
}

void SvgWriter::rect(Point corner, double width, double height, const Stroke* stroke, const Fill& fill,
                     std::string_view hover) {
  open("rect");
  number_attributes({{"x", corner.x}, {"y", corner.y}, {"width", width}, {"height", height}});
  fill_attributes(fill);
  if (stroke) stroke_attributes(*stroke);
  close("rect", hover);
}

void SvgWriter::circle(Point centre, double radius, const Stroke* stroke, const Fill& fill, std::string_view hover) {
  open("circle");
  number_attributes({{"cx", centre.x}, {"cy", centre.y}, {"r", radius}});
  fill_attributes(fill);
  if (stroke) stroke_attributes(*stroke);
  close("circle", hover);
}

void SvgWriter::text(Point at, std::string_view text, const TextStyle& style) {
  open("text");
  number_attributes({{"x", at.x}, {"y", at.y}, {"font-size", style.size}});
  if (style.anchor == Anchor::middle) out_ += " text-anchor=\"middle\"";
  if (style.anchor == Anchor::end) out_ += " text-anchor=\"end\"";
  if (style.bold) out_ += " font-weight=\"bold\"";
  if (style.colour != "#000000") {
    out_ += " fill=\"";
    out_ += style.colour;
    out_ += '"';
  }
  if (style.rotate != 0.0) {
    out_ += " transform=\"rotate(" + svg_number(style.rotate) + ' ' + svg_number(at.x) + ' ' +
            svg_number(at.y) + ")\"";
  }
  out_ += '>';
  append_escaped(out_, text);
  out_ += "</text>\n";
}

void SvgWriter::begin_labels(double size, Anchor anchor) {
  out_ += "<g";
  number_attribute("font-size", size);
  if (anchor == Anchor::middle) out_ += " text-anchor=\"middle\"";
  if (anchor == Anchor::end) out_ += " text-anchor=\"end\"";
  out_ += ">\n";
  ++open_groups_;
}

void SvgWriter::label(Point at, std::string_view text) {
  open("text");
  number_attributes({{"x", at.x}, {"y", at.y}});
  out_ += '>';
  append_escaped(out_, text);
  out_ += "</text>\n";
}

void SvgWriter::begin_group(std::string_view hover, std::string_view fill) {
  out_ += "<g";
  if (!fill.empty()) {
    out_ += " fill=\"";
    out_ += fill;
    out_ += '"';
  }
  out_ += '>';
  if (!hover.empty()) {
    out_ += "<title>";
    append_escaped(out_, hover);
    out_ += "</title>";
  }
  out_ += '\n';
  ++open_groups_;
}

void SvgWriter::end_group() {
  if (open_groups_ == 0) return;
  out_ += "</g>\n";
  --open_groups_;
}

std::string SvgWriter::finish() {
  while (open_groups_ > 0) end_group();
  out_ += "</svg>";
  return std::move(out_);
}

}  // namespace brevon::outputs
