#pragma once

// The resonance chart: the curve's three peak currents against f on a log scale, its marks and its read-out cursor.

#include "analysis/resonance_sweep.h"
#include "resonance/resonance_curve.h"
#include "widgets/si_text.h" // the charts' and the figures' numbers

#include <QFrame>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>
#include <cmath>
#include <cstddef>
#include <future>
#include <vector>
#include <optional>

class QFontMetricsF;
class QPainter;

namespace rlc {

/// The chart's size in logical pixels, in the window and in a figure drawn without it.
inline constexpr QSize kResonanceChartSize(760, 430);


/// Returns the line that tells, where the simulation misses the exact curve's maximum near fris by more than 1 %, the
/// two peaks and the N that would bring it within 1 % by the 1/N law, said to be an estimate; an empty text otherwise.
QString SimulationPeakNote(const ResonanceCurve& curve);

/// Returns the line on the half-power band and the measured Q beside Qris.
QString BandLine(const ResonanceCurve& curve);

/// How the resonance chart's axes are scaled: f logarithmic (the default) or linear, the current linear (the default)
/// or in dB below the axis's top.
struct ResonanceAxes {
    bool logFrequency = true;
    bool decibel = false;

    bool operator==(const ResonanceAxes&) const = default;
};

/// The lowest level of a dB current axis, below its top.
inline constexpr double kResonanceFloorDb = 60.0;

/// The one mapping between the chart's units, f and amperes, and its pixels.
class ChartMapping {
public:
    /// Maps [fFrom, fTo] across `area` and [0, iTop] up it (in dB, [iTop − kResonanceFloorDb, iTop]), as `axes` say.
    ChartMapping(QRectF area, double fFrom, double fTo, double iTop, ResonanceAxes axes = {});

    /// Returns the pixel of frequency f (Hz) and current i (A).
    QPointF ToPixel(double f, double i) const;

    /// Returns the frequency at pixel column x.
    double FrequencyAt(double x) const;

    /// Returns the area the data is drawn in.
    QRectF area() const { return m_area; }

    /// Returns the highest current of the vertical axis.
    double iTop() const { return m_iTop; }

    /// Returns how the axes are scaled.
    ResonanceAxes axes() const { return m_axes; }

private:
    double X(double f) const { return m_axes.logFrequency ? std::log10(f) : f; }

    QRectF m_area;
    double m_from = 0.0, m_to = 1.0, m_iTop = 1.0; // the ends of the f axis in X
    ResonanceAxes m_axes;
};

/// The resonance chart of a curve at a given size: its axes, grid, three curves, marks and legend, and its read-out.
class ResonanceChart {
public:
    /// Lays out the chart of `curve` over `size` logical pixels.
    ResonanceChart(ResonanceCurve curve, QSize size = kResonanceChartSize, ResonanceAxes axes = {});

    /// Returns the curve it draws.
    const ResonanceCurve& curve() const { return m_curve; }

    /// Returns the mapping of its data area.
    const ChartMapping& mapping() const { return m_mapping; }

    /// Returns its size in logical pixels.
    QSize size() const { return m_size; }

    /// Paints the whole chart, background included, into `painter` in logical pixels.
    void Paint(QPainter& painter) const;

    /// Returns the chart as an image at `ratio` device pixels to a logical one.
    QImage Render(qreal ratio) const;

    /// Returns the point nearest pixel column x in log f, or nothing outside the data area's columns.
    std::optional<std::size_t> NearestPoint(double x) const;

    /// Returns the read-out of point k: "f = 159.2 Hz; simulata = 261.2 mA; ...", or in words for speech.
    QString ReadoutText(std::size_t k, bool spoken = false) const;

    /// Returns the read-out at a pixel: the point nearest its column, or an empty text outside the data area.
    QString ReadoutAt(QPointF pixel, bool spoken = false) const;

    /// Returns the labels of the legend's three entries.
    static QStringList LegendEntries();

    /// Returns the legend's box at the data area's top right for a font's `metrics`, and its entries, each cut with an
    /// ellipsis where the area is too narrow for the box to hold it.
    std::pair<QRectF, QStringList> LegendLayout(const QFontMetricsF& metrics) const;

private:
    // The currents the vertical axis numbers and the grid marks: round steps, or every 10 dB below the peak.
    std::vector<double> CurrentTicks() const;
    // Round frequencies across [from, to] for a linear axis.
    static std::vector<double> LinearTicks(double from, double to);
    void DrawGrid(QPainter& painter) const;
    void DrawAxes(QPainter& painter) const;
    void DrawExact(QPainter& painter) const;
    void DrawFirstHarmonic(QPainter& painter) const;
    void DrawSimulated(QPainter& painter) const;
    void DrawMeasured(QPainter& painter) const;
    void DrawMarks(QPainter& painter) const;
    void DrawBand(QPainter& painter) const;
    void DrawSubResonances(QPainter& painter) const;
    void DrawLegend(QPainter& painter) const;

    ResonanceCurve m_curve;
    QSize m_size;
    ChartMapping m_mapping;
};

/// The painting widget of the resonance window: the retained chart, a read-out cursor over it and its read-out.
class ResonancePlot : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString readout READ spokenReadout) // what assistive technology reads as the plot's value
public:
    /// Makes a plot with nothing drawn.
    explicit ResonancePlot(QWidget* parent = nullptr);

    /// Draws `curve` into the retained image; the cursor is put back at the point nearest its frequency.
    void SetCurve(ResonanceCurve curve);

    /// Shows `chart` with `image`, its Render at the plot's device pixel ratio, made elsewhere; the cursor is put back
    /// as SetCurve puts it.
    void SetChart(ResonanceChart chart, QImage image);

    /// Draws the curve again on `axes`.
    void SetAxes(ResonanceAxes axes);

    /// Returns how the axes are scaled.
    ResonanceAxes axes() const { return m_axes; }

    /// Returns the chart drawn, or null before the first curve.
    const ResonanceChart* chart() const { return m_chart ? &*m_chart : nullptr; }

    /// Returns the retained image.
    const QImage& image() const { return m_image; }

    /// Returns the point under the read-out cursor, if it was moved.
    std::optional<std::size_t> cursorPoint() const { return m_cursor; }

    /// Moves the read-out cursor to point k and shows its read-out, at `globalPosition` when given.
    void MoveCursor(std::size_t k, std::optional<QPoint> globalPosition = std::nullopt);

    /// Returns the read-out shown last.
    const QString& readout() const { return m_readout; }

    /// Returns the read-out shown last, in words for speech.
    const QString& spokenReadout() const { return m_spokenReadout; }

    QSize sizeHint() const override;

    ~ResonancePlot() override;

signals:
    /// Sent when the read-out cursor moves to another point.
    void cursorMoved(std::size_t k);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DrawCursor(QPainter& painter) const;

    std::optional<ResonanceChart> m_chart;
    std::future<void> m_freeing; // the chart shown before, freed aside: millions of points take a while to free
    ResonanceAxes m_axes;
    QImage m_image;
    std::optional<std::size_t> m_cursor;
    QString m_readout, m_spokenReadout;
};

} // namespace rlc
