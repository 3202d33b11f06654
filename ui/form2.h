#pragma once

#include "circuit_parameters.h"
#include "module1.h"
#include "trace.h"

#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QPainter;

namespace rlc {

/// The plot area: a retained drawing in plot units that survives repainting, and pointer moves in plot units.
class PlotArea : public QFrame {
    Q_OBJECT
public:
    /// Makes a blank plot area of the given outer size.
    PlotArea(QSize outerSize, QWidget* parent = nullptr);

    /// Returns the geometry the drawing maps plot units onto.
    PlotGeometry plotGeometry() const { return m_geometry; }

    /// Returns the retained drawing.
    const QImage& image() const { return m_image; }

    /// Opens a painter on the retained drawing, unantialiased, with one-pixel lines.
    void Paint(const std::function<void(QPainter&)>& draw);

signals:
    /// Sent on every pointer move with the position in plot units (single precision) and on the screen.
    void pointerMoved(float x, float y, QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    PlotGeometry m_geometry;
    QImage m_image;
};

/// The plot window: the current against time, its caption and the exit button.
class Form2 : public QWidget {
    Q_OBJECT
public:
    /// Returns the open plot window, loading and showing a fresh one if there is none; its read-out follows `state`.
    static Form2* Load(const Module1& state);

    /// Returns the open plot window, or null.
    static Form2* Instance();

    /// Draws the scale's ticks and the red zero axis over what is there, and sets the caption.
    void DrawPlotFrame(const QString& caption);

    /// Draws period slot k from the buffers, scaled so that `peak` reaches 40 units from the axis.
    void DrawPeriodTrace(std::int32_t k, const SampleBuffers& buffers, const CircuitParameters& parameters, double peak);

    /// Returns the read-out for the pointer at (x, y) in plot units, or an empty text where it is out of range.
    QString HoverReadout(float x, float y) const;

    /// Shows the read-out for the pointer as the tooltip of the plot area.
    void UpdateHoverReadout(float x, float y, QPoint globalPosition);

    /// Closes and discards the window and its drawing.
    void ClosePlotWindow();

    /// Returns the plot area.
    PlotArea* plotArea() const { return m_picture1; }

private:
    explicit Form2(const Module1& state);

    const Module1* m_state;
    PlotArea* m_picture1 = nullptr;
    QLabel* m_label1 = nullptr;
};

/// The steady-state graph: frame, 100 × NP periods from rest, then the last period drawn NP times.
void PlotSteadyState(Module1& state, const ParameterTexts& texts, QWidget* parent);

/// The transient graph: frame, then NP periods from rest, each drawn as it is computed and scaled by its own peak.
void PlotWithTransient(Module1& state, const ParameterTexts& texts, QWidget* parent);

} // namespace rlc
