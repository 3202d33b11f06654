#pragma once

// Where everything of a graph's figure lies, free of Qt: the drawing, the axes' numbers and their ticks, the legend
// under them, laid out with the font's measures that the desktop or the page supplies, for both to draw alike.

#include "view/plot_mapping.h"

#include <string>
#include <vector>

namespace rlc {

/// A rectangle in the figure's logical pixels, its top left corner and its size.
struct FigureBox {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator==(const FigureBox&) const = default;

    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

/// The measures of the figure's font, in logical pixels at 96 dots per inch, from the device that paints it.
class FigureTextMetrics {
public:
    virtual ~FigureTextMetrics() = default;

    /// Returns how far `text` advances on one line.
    virtual double Advance(const std::string& text) const = 0;

    /// Returns the height of one line: its ascent and descent.
    virtual double Height() const = 0;

    /// Returns the distance from one line's top to the next one's.
    virtual double LineSpacing() const { return Height(); }

    /// Returns the box `text` takes written from `room`'s top left corner, its lines ("\n") broken between words
    /// where they pass `room`'s width; the default breaks each where the next word would pass it.
    virtual FigureBox Wrapped(const FigureBox& room, const std::string& text) const;
};

/// A number on one of the figure's axes: where it stands, in plot units along its axis, and its text.
struct FigureMark {
    double units = 0.0;
    std::string text;

    bool operator==(const FigureMark&) const = default;
};

/// A text and the box it is written centred in.
struct FigureLabel {
    FigureBox box;
    std::string text;
};

/// What a figure is laid out from.
struct FigureContent {
    double plotWidth = 0.0;  // the retained drawing's logical pixels across
    double plotHeight = 0.0; // and down
    std::vector<FigureMark> times;    // under the drawing
    std::vector<FigureMark> currents; // at its left
    bool roundTimeSteps = false;      // numbered at round steps: each number with a short tick outside the frame
    bool roundCurrentSteps = false;
    std::vector<std::string> legend; // a line each, written under the numbers
};

/// Where a figure's parts lie, in its logical pixels.
struct FigureLayout {
    int width = 0;
    int height = 0;
    int plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0; // the drawing, in whole pixels
    std::vector<FigureLabel> marks;         // the axes' numbers
    std::vector<std::pair<PlotPoint, PlotPoint>> outerTicks; // the round steps' own ticks, outside the drawing
    std::string legend;                     // its lines joined by "\n"
    FigureBox legendBox;                    // where the legend is written, wrapped to the drawing's width
};

/// The figure's margins and gaps, in logical pixels.
inline constexpr int kFigureMargin = 12;    // around the drawing and the legend
inline constexpr int kFigureLegendGap = 10; // between the time axis's numbers and the legend
inline constexpr int kFigureMarkGap = 4;    // between an axis's numbers and the drawing
inline constexpr int kFigureOuterTick = 4;  // a numbered tick's length outside the drawing

/// The widest number the vertical axis is given room for: a current with four digits.
inline constexpr const char* kWidestCurrentMark = "-888.8 mA";

/// The numbers of both axes laid out round a drawing, each in its box, and the round steps' ticks outside its frame.
struct AxisMarkBoxes {
    std::vector<FigureLabel> marks; // the times', then the currents'
    std::vector<std::pair<PlotPoint, PlotPoint>> outerTicks;
};

/// Lays `times` and `currents` out round the drawing whose whole pixels are `plotLeft`, `plotTop`, `plotWidth` ×
/// `plotHeight`, plot units mapped onto it as UserToPixel maps them onto `width` × `height` with `view`: each time under
/// its tick, centred but never past either end of the drawing, each current left of it, centred on its tick, both
/// `frame` pixels outside the drawing, where the frame round it ends; with `timeTicks` or `currentTicks`, a short tick
/// at each number of that axis, outside the frame. A time number that would run into the one before it is left out
/// (the last wins over those before it, the first always stays); its tick stays. The window's numbered axes and the
/// figures share it.
AxisMarkBoxes LayOutAxisMarks(int plotLeft, int plotTop, int plotWidth, int plotHeight, double width, double height,
                              const ViewWindow& view, const std::vector<FigureMark>& times,
                              const std::vector<FigureMark>& currents, const FigureTextMetrics& metrics, int frame,
                              bool timeTicks, bool currentTicks);

/// Returns the room left of the drawing for the vertical axis's numbers, their gap included.
int FigureMarksWidth(const FigureTextMetrics& metrics);

/// Returns the drawing's left edge in a figure: the margin and the room for the vertical axis's numbers.
int FigurePlotLeft(const FigureTextMetrics& metrics);

/// Returns the width of the figure of a drawing `plotWidth` pixels across: the margins and the numbers beside it.
int FigureWidthFor(int plotWidth, const FigureTextMetrics& metrics);

/// Lays the figure out: the numbers centred under or beside their places (a time's never past the drawing's ends), the
/// legend under them, wrapped to the drawing's width, and the margins round it all.
FigureLayout LayOutFigure(const FigureContent& content, const FigureTextMetrics& metrics);

/// The margin, in logical pixels, round a figure's heading and between its title and its notes.
inline constexpr int kHeadingMargin = 8;

/// Where a figure's heading, a study's title over its notes, lies above the figure.
struct HeadingLayout {
    FigureBox title; // empty without a title
    FigureBox notes; // empty without notes
    int height = 0;  // what the heading adds above the figure: 0 without title and notes
};

/// Lays the heading of `title` and `notes` out across a figure `width` pixels wide, each wrapped to the width less the
/// margins, the title in `titleMetrics`, the notes under it in `notesMetrics`.
HeadingLayout LayOutHeading(const std::string& title, const std::string& notes, int width,
                            const FigureTextMetrics& titleMetrics, const FigureTextMetrics& notesMetrics);

/// Returns the abscissae, in plot units, of the frame's time ticks, left to right.
std::vector<double> FrameTimeTicks();

/// Returns the numbers under the whole view's time ticks: "0", then each tick's time with an SI prefix ("15.7 ms").
std::vector<FigureMark> WholeViewTimeMarks(const PlotScale& scale);

/// Returns the numbers beside the whole view's vertical ticks: the current 40 units above and below the axis stand for
/// and 0, or "+picco" and "-picco" where each period is drawn on its own peak.
std::vector<FigureMark> WholeViewCurrentMarks(double peak, bool ownPeaks);

/// Returns the numbers at the round steps of `ticks` ("0 ms", "20 ms"), in `unit` with one SI prefix and as many
/// decimals as the step needs, so that no two read alike.
std::vector<std::string> RoundTickTexts(const std::vector<double>& values, double step, const std::string& unit);

} // namespace rlc
