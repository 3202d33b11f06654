#include "view/figure_layout.h"

#include "core/number_text.h"
#include "platform/portable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace rlc {

namespace {

constexpr int kTimeDigits = 3;    // a time tick's number: "15.7 ms"
constexpr int kCurrentDigits = 4; // a current tick's number: "261 mA", as the read-out's four digits

// The words of one line, and the breaks a line of `text` takes where its next word would pass `width`.
std::vector<std::string> WrapLine(const std::string& text, double width, const FigureTextMetrics& metrics)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, space - at);
        const std::string longer = line.empty() ? word : line + ' ' + word;
        if (!line.empty() && metrics.Advance(longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        at = space + 1;
    }
    lines.push_back(line);
    return lines;
}

} // namespace

FigureBox FigureTextMetrics::Wrapped(const FigureBox& room, const std::string& text) const
{
    double widest = 0.0;
    std::size_t count = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        for (const std::string& line : WrapLine(text.substr(at, end - at), room.width, *this)) {
            widest = std::max(widest, Advance(line));
            ++count;
        }
        at = end + 1;
    }
    const double height = count == 0 ? 0.0 : (static_cast<double>(count) - 1.0) * LineSpacing() + Height();
    return {room.left, room.top, widest, height};
}

std::vector<double> FrameTimeTicks()
{
    std::vector<double> ticks;
    ForEachFrameTick([&ticks](double x1, double y1, double, double) {
        if (y1 == 0.0)
            ticks.push_back(x1);
    });
    return ticks;
}

AxisMarkBoxes LayOutAxisMarks(int plotLeft, int plotTop, int plotWidth, int plotHeight, double width, double height,
                              const ViewWindow& view, const std::vector<FigureMark>& times,
                              const std::vector<FigureMark>& currents, const FigureTextMetrics& metrics, int frame,
                              bool timeTicks, bool currentTicks)
{
    AxisMarkBoxes layout;
    const double markHeight = metrics.Height();
    const int right = plotLeft + plotWidth - 1;
    // The frame's last row under the drawing and its last column left of it.
    const double under = plotTop + plotHeight - 1 + frame;
    const double left = plotLeft - frame;
    const double timeTop = under + kFigureMarkGap;
    for (std::size_t k = 0; k < times.size(); ++k) {
        const FigureMark& mark = times[k];
        const double x = plotLeft + UserToPixel({mark.units, 0.0}, width, height, view).x;
        if (timeTicks)
            layout.outerTicks.push_back({{x + 0.5, under + 0.5}, {x + 0.5, under + 0.5 + kFigureOuterTick}});
        const double advance = metrics.Advance(mark.text);
        const double from = std::clamp(x - advance / 2, static_cast<double>(plotLeft), right + 1 - advance);
        // On a narrow drawing the numbers would run into each other: one that would touch the one before it is
        // left out, its tick kept, save the last, which the ones before it give way to; the first always stays.
        const auto touches = [&](const FigureLabel& before) {
            return from < before.box.left + before.box.width + kFigureMarkGap;
        };
        if (!layout.marks.empty() && touches(layout.marks.back())) {
            if (k + 1 != times.size())
                continue;
            while (layout.marks.size() > 1 && touches(layout.marks.back()))
                layout.marks.pop_back();
            if (touches(layout.marks.back()))
                continue;
        }
        layout.marks.push_back({{from, timeTop, advance, markHeight}, mark.text});
    }
    for (const FigureMark& mark : currents) {
        const double y = plotTop + UserToPixel({0.0, mark.units}, width, height, view).y;
        if (currentTicks)
            layout.outerTicks.push_back({{left + 0.5, y + 0.5}, {left + 0.5 - kFigureOuterTick, y + 0.5}});
        const double advance = metrics.Advance(mark.text);
        layout.marks.push_back({{left + 1 - kFigureMarkGap - advance, y - markHeight / 2, advance, markHeight}, mark.text});
    }
    return layout;
}

int FigureMarksWidth(const FigureTextMetrics& metrics)
{
    return static_cast<int>(std::ceil(metrics.Advance(kWidestCurrentMark))) + kFigureMarkGap;
}

int FigurePlotLeft(const FigureTextMetrics& metrics) { return kFigureMargin + FigureMarksWidth(metrics); }

int FigureWidthFor(int plotWidth, const FigureTextMetrics& metrics)
{
    return FigurePlotLeft(metrics) + plotWidth + kFigureMargin;
}

FigureLayout LayOutFigure(const FigureContent& content, const FigureTextMetrics& metrics)
{
    FigureLayout layout;
    layout.plotLeft = FigurePlotLeft(metrics);
    layout.plotTop = kFigureMargin;
    layout.plotWidth = static_cast<int>(content.plotWidth);
    layout.plotHeight = static_cast<int>(content.plotHeight);
    // The drawing's last pixel row and column, as a rectangle of whole pixels counts them.
    const int left = layout.plotLeft, top = layout.plotTop;
    const int right = left + layout.plotWidth - 1, bottom = top + layout.plotHeight - 1;
    // The thin line round the drawing lies one pixel outside it.
    AxisMarkBoxes axes = LayOutAxisMarks(left, top, layout.plotWidth, layout.plotHeight, content.plotWidth,
                                         content.plotHeight, ViewWindow{}, content.times, content.currents, metrics, 1,
                                         content.roundTimeSteps, content.roundTimeSteps && content.roundCurrentSteps);
    layout.marks = std::move(axes.marks);
    layout.outerTicks = std::move(axes.outerTicks);
    const double markHeight = metrics.Height();
    const double timeTop = bottom + 1 + kFigureMarkGap;
    for (std::size_t k = 0; k < content.legend.size(); ++k)
        layout.legend += (k == 0 ? "" : "\n") + content.legend[k];
    const FigureBox room{static_cast<double>(left), timeTop + markHeight + kFigureLegendGap,
                         static_cast<double>(layout.plotWidth), 1e6};
    layout.legendBox = metrics.Wrapped(room, layout.legend);
    layout.legendBox.width = layout.plotWidth;
    layout.width = right + 1 + kFigureMargin;
    layout.height = static_cast<int>(std::ceil(layout.legendBox.bottom())) + kFigureMargin;
    return layout;
}

HeadingLayout LayOutHeading(const std::string& title, const std::string& notes, int width,
                            const FigureTextMetrics& titleMetrics, const FigureTextMetrics& notesMetrics)
{
    HeadingLayout heading;
    if (title.empty() && notes.empty())
        return heading;
    const double inner = std::max(1, width - 2 * kHeadingMargin);
    double y = kHeadingMargin;
    if (!title.empty()) {
        heading.title = titleMetrics.Wrapped({kHeadingMargin, y, inner, 1e6}, title);
        heading.title.width = inner;
        y = heading.title.bottom() + kHeadingMargin / 2.0;
    }
    if (!notes.empty()) {
        heading.notes = notesMetrics.Wrapped({kHeadingMargin, y, inner, 1e6}, notes);
        heading.notes.width = inner;
    }
    heading.height = static_cast<int>(std::ceil(std::max(heading.title.bottom(), heading.notes.bottom()))) + kHeadingMargin;
    return heading;
}

std::vector<FigureMark> WholeViewTimeMarks(const PlotScale& scale)
{
    std::vector<FigureMark> marks;
    for (const double x : FrameTimeTicks())
        marks.push_back({x, x == 0.0 ? "0" : FormatSi(scale.Microseconds(x) * 1e-6, kTimeDigits, "s")});
    return marks;
}

std::vector<FigureMark> WholeViewCurrentMarks(double peak, bool ownPeaks)
{
    const auto current = [](double i) { return FormatSi(i, kCurrentDigits, "A"); };
    // Each period of a transient graph on its own peak: the numbers say so, for no one current holds across it.
    return {{kZeroAxis + kPeakHeight, ownPeaks ? "+picco" : current(peak)},
            {kZeroAxis, "0"},
            {kZeroAxis - kPeakHeight, ownPeaks ? "-picco" : current(-peak)}};
}

std::vector<std::string> RoundTickTexts(const std::vector<double>& values, double step, const std::string& unit)
{
    double largest = 0.0;
    for (const double v : values)
        largest = std::max(largest, std::fabs(v));
    std::vector<std::string> texts;
    if (largest == 0.0 || !std::isfinite(largest) || !(step > 0.0)) {
        for (const double v : values)
            texts.push_back(FormatSi(v, kCurrentDigits, unit));
        return texts;
    }
    // The prefix FormatSi gives the largest number: its power of ten is what its mantissa leaves of it.
    const SiNumber split = SplitSi(largest, 15);
    double mantissa = 0.0;
    detail::ReadDouble(split.mantissa.data(), split.mantissa.data() + split.mantissa.size(), mantissa);
    mantissa = std::fabs(mantissa);
    const int power = static_cast<int>(std::lround(std::log10(largest / mantissa)));
    // The step is 1, 2 or 5 times a power of ten: that power is the last digit a tick needs.
    const int last = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    const int decimals = std::max(0, power - last);
    const double scale = std::pow(10.0, power);
    const std::string suffix = " " + std::string(split.prefix) + unit;
    for (const double v : values) {
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.*f", decimals, v / scale);
        texts.push_back(digits + suffix);
    }
    return texts;
}

} // namespace rlc
