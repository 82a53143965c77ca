// A small writer of HTML elements: tags opened and closed in order (closing
// is by the builder, so tags always balance), outside text escaped on the way
// in, and markup the program made itself (an SVG chart) passed through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brevon::outputs {

class HtmlBuilder {
 public:
  // `expected_size`: what the caller expects to write, reserved at once (a
  // case's section with its charts is some tens of kilobytes).
  explicit HtmlBuilder(std::size_t expected_size = 1024) { out_.reserve(expected_size); }

  // Opens <tag> with an optional class and id (both escaped). The tag is a
  // string literal: the builder keeps a view of it until it is closed.
  HtmlBuilder& open(std::string_view tag, std::string_view class_name = {}, std::string_view id = {});
  // Closes the innermost open element.
  HtmlBuilder& close();
  // Text from anywhere (a deck's title, a warning): escaped and repaired.
  HtmlBuilder& text(std::string_view bytes);
  // Markup the program made (an SVG from SvgWriter, an entity): as is.
  HtmlBuilder& markup(std::string_view trusted);
  // <tag class=...>text</tag>
  HtmlBuilder& element(std::string_view tag, std::string_view bytes, std::string_view class_name = {});
  // An in-page link, <a href="#fragment">text</a>.
  HtmlBuilder& link(std::string_view fragment, std::string_view bytes);

  // The markup so far, every open element closed.
  std::string finish();

 private:
  std::string out_;
  std::vector<std::string_view> open_tags_;
};

}  // namespace brevon::outputs
