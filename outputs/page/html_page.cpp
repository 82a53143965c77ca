/*
 * Supplies the fixed text around the sections of the fit page: page_opening gives the head with
 * its style sheet and the page header and leaves the main element open, and page_closing ends what
 * it left open. The two must stand at either end of the sections, in that order. The class names
 * in the style sheet are those the report's HTML writes, such as facts, warnings and run-end, so a
 * class renamed in one place loses its look until the other follows.
 */
#include "outputs/page/html_page.h"

#include "outputs/chart/markup_text.h"

namespace brevon::outputs {
namespace {

// Okabe-Ito blue and vermillion carry the headings and the warnings; every
// size is relative so that the page reads at any zoom.
constexpr std::string_view kStyleSheet = R"css(
:root { color-scheme: light; }
body { font-family: "DejaVu Sans", Helvetica, Arial, sans-serif; color: #111; background: #fff;
  max-width: 62rem; margin: 0 auto; padding: 1rem 1.5rem 3rem; line-height: 1.4; }
header { border-bottom: 3px solid #0072B2; margin-bottom: 1rem; }
h1 { font-size: 1.5rem; margin: 0.5rem 0 0.2rem; }
h2 { font-size: 1.25rem; border-bottom: 2px solid #0072B2; padding-bottom: 0.2rem; margin-top: 2.5rem; }
h3 { font-size: 1.05rem; margin: 1.2rem 0 0.4rem; }
.lead { color: #333; margin: 0 0 0.8rem; }
table { border-collapse: collapse; margin: 0.3rem 0 0.8rem; font-variant-numeric: tabular-nums; }
th, td { padding: 0.15rem 0.7rem; border-bottom: 1px solid #d8d8d8; text-align: left; vertical-align: top; }
th { background: #f2f5f8; font-weight: 600; }
td.number, td.printed { text-align: right; white-space: nowrap; }
td.printed, .printed { font-family: "DejaVu Sans Mono", Menlo, Consolas, monospace; white-space: pre; }
td.missing { color: #777; }
td.number small { display: block; font-size: 0.8rem; color: #444; }
.facts th { white-space: nowrap; }
tr.deck td { font-weight: 700; background: #fff3ea; }
tr.untrusted td { color: #666; }
.warnings { border: 2px solid #D55E00; border-left-width: 0.6rem; background: #fff3ea; padding: 0.4rem 1rem;
  margin: 0.8rem 0; }
.warnings h3 { color: #9c3c00; margin: 0.2rem 0; }
.warnings li { margin: 0.2rem 0; }
.no-warnings { color: #00694d; font-weight: 600; }
figure { margin: 1rem 0 1.4rem; }
figure svg { display: block; max-width: 100%; height: auto; }
figcaption { font-size: 0.9rem; color: #333; margin-top: 0.2rem; }
.pair { display: flex; flex-wrap: wrap; gap: 0 1rem; }
.run-end { margin-top: 2.5rem; border-top: 3px solid #0072B2; }
.run-end.error { border: 3px solid #D55E00; background: #fff3ea; padding: 0 1rem 0.6rem; }
.run-end.error h2 { color: #9c3c00; border-bottom-color: #D55E00; }
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; }
  section.case { break-before: page; }
  section.case:first-of-type { break-before: auto; }
  figure, table, .warnings { break-inside: avoid; }
  .warnings, .run-end.error, th { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
  a { color: inherit; text-decoration: none; }
}
)css";

}  // namespace

std::string page_opening(std::string_view program_version) {
  // The doctype comes first so that browsers use standards mode, and the charset stands ahead of
  // the long style sheet because browsers look for it in the first 1024 bytes; the superscripts
  // and Greek letters further on depend on it.
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                     "<title>Brevon: potential energy curve fits</title>\n<style>";
  // Added as it is: the content of a style element is raw text, in which a browser would not
  // decode escapes.
  page += kStyleSheet;
  page += "</style>\n</head>\n<body>\n<header>\n<h1>Potential energy curve fits</h1>\n<p class=\"lead\">Written by ";
  // The version is the one part that comes from the caller, so it alone is escaped.
  append_escaped(page, program_version);
  page += " as the run went: each case's section was added when its report was complete. Energies in the charts "
          "are in cm\u207B\u00B9 above the fitted minimum; distances in \u00E5ngstr\u00F6m, bohr on the top axis "
          "and on hover.</p>\n</header>\n<main>\n";
  return page;
}

// Ends main, body and html, innermost first, to match the tags page_opening left open.
std::string page_closing() { return "</main>\n</body>\n</html>\n"; }

}  // namespace brevon::outputs
