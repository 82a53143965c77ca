/*
 * Appends HTML to one string, out_, and keeps the tags still open on the stack open_tags_. open
 * pushes a tag, close writes the end tag of the last one pushed and pops it, and element and link
 * build on these, so nesting follows the order of the calls. Text and attribute values go through
 * append_escaped; markup does not.
 */
#include "outputs/page/html_builder.h"

#include <algorithm>
#include <utility>

#include "outputs/chart/markup_text.h"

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

namespace {

// Inline elements: no line end after their close.
bool inline_tag(std::string_view tag) {
  return tag == "a" || tag == "span" || tag == "strong" || tag == "em" || tag == "small" || tag == "code" ||
         tag == "sub" || tag == "sup";
}

}  // namespace

HtmlBuilder& HtmlBuilder::close() {
  if (open_tags_.empty()) return *this;
  const std::string_view tag = open_tags_.back();
  // One append of "</tag>" and, after block-level closes, the line end that
  // keeps the page readable as text.
  char buffer[40];
  // The 4 bytes beside the tag are the opening bracket, the slash, the closing bracket and the
  // line end: a tag of up to 36 characters fits the buffer, a longer one is appended in parts.
  if (tag.size() + 4 > sizeof buffer) {
    out_ += "</";
    out_ += tag;
    out_ += '>';
    if (!inline_tag(tag)) out_ += '\n';
  } else {
    char* p = buffer;
    *p++ = '<', *p++ = '/';
    p = std::copy(tag.begin(), tag.end(), p);
    *p++ = '>';
    if (!inline_tag(tag)) *p++ = '\n';
    out_.append(buffer, static_cast<std::size_t>(p - buffer));
  }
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
  // open writes no href, so the start tag is written by hand and pushed here for close to find.
  open_tags_.emplace_back("a");
  return text(bytes).close();
}

std::string HtmlBuilder::finish() {
  while (!open_tags_.empty()) close();
  // The string is moved out, so this is the last call on a builder.
  return std::move(out_);
}

}  // namespace brevon::outputs
