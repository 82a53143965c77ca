// Draws a laid-out chart as SVG: what the layout placed, in the order a
// reader's eye wants it (grid, bands, data, axes, legend, notes). Data that
// falls outside the axes is clipped at the plot's edge; markers that would
// fall on the same pixels as one already drawn are left out, so ten thousand
// points make a page that still opens quickly and looks the same.
#pragma once

#include <string>

#include "outputs/chart/chart.h"
#include "outputs/chart/chart_layout.h"

namespace brevon::outputs {

std::string draw_chart(const ChartSpec& chart, const ChartLayout& layout);

// lay_out_chart then draw_chart.
std::string chart_svg(const ChartSpec& chart);

}  // namespace brevon::outputs
