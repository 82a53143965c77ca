/*
 * Builds HTML by appending to one string while a stack of open tag names supplies the matching end
 * tags. Calls chain; text() escapes its bytes and markup() does not, and finish() ends the chain
 * by handing the string over.
 */
#include "outputs/html_builder.h"

#include <utility>

#include "outputs/markup_text.h"

namespace brevon::outputs {

HtmlBuilder& HtmlBuilder::open(std::string_view tag, std::string_view class_name, std::string_view id) {
  out_ += '<';
  out_ += tag;
  if (!class_name.empty()) {
    out_ += " class=\"";
    append_escaped(out_, class_name);
    out_ += '"';
  }
  if (!id.empty()) {
    out_ += " id=\"";
    append_escaped(out_, id);
    out_ += '"';
  }
  out_ += '>';
  open_tags_.emplace_back(tag);
  return *this;
}

HtmlBuilder& HtmlBuilder::close() {
  // With no tag open this does nothing, so a surplus call writes no stray end tag.
  if (open_tags_.empty()) return *this;
  out_ += "</";
  out_ += open_tags_.back();
  out_ += '>';
  // A line end after block-level closes keeps the page readable as text.
  const std::string_view tag = open_tags_.back();
  if (tag != "a" && tag != "span" && tag != "strong" && tag != "em" && tag != "small" && tag != "code" &&
      tag != "sub" && tag != "sup")
    out_ += '\n';
  // Popped last, since tag may view characters held by this entry.
  open_tags_.pop_back();
  return *this;
}

HtmlBuilder& HtmlBuilder::text(std::string_view bytes) {
  append_escaped(out_, bytes);
  return *this;
}

HtmlBuilder& HtmlBuilder::markup(std::string_view trusted) {
  out_ += trusted;
  return *this;
}

HtmlBuilder& HtmlBuilder::element(std::string_view tag, std::string_view bytes, std::string_view class_name) {
  return open(tag, class_name).text(bytes).close();
}

HtmlBuilder& HtmlBuilder::link(std::string_view fragment, std::string_view bytes) {
  out_ += "<a href=\"#";
  append_escaped(out_, fragment);
  out_ += "\">";
  // Pushed by hand because open() takes no href; close() below then writes the end tag.
  open_tags_.emplace_back("a");
  return text(bytes).close();
}

std::string HtmlBuilder::finish() {
  while (!open_tags_.empty()) close();
  // Moves the string out, so the builder is spent afterwards.
  return std::move(out_);
}

}  // namespace brevon::outputs
