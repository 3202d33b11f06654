#pragma once

#include "circuit_parameters.h"
#include "simulation_state.h"

#include <QPoint>
#include <QPolygonF>
#include <QWidget>

#include <vector>

class QAction;
class QLabel;

namespace rlc {

class GraphDrawing;
class PlotArea;

/// The plot window: the current against time, its caption and the exit button.
class PlotWindow : public QWidget {
    Q_OBJECT
public:
    /// Returns the open plot window, loading and showing a fresh one if there is none.
    static PlotWindow* Load();

    /// Returns the open plot window, or null.
    static PlotWindow* Instance();

    /// Shows the read-out for the pointer or the keyboard cursor as the plot area's tooltip and accessible value.
    void UpdateHoverReadout(float x, float y, QPoint globalPosition);

    /// Returns the plot area.
    PlotArea* plotArea() const { return m_picture1; }

    /// Returns the graphs drawn into the plot area and the model of what it shows.
    GraphDrawing& drawing() const { return *m_drawing; }

private:
    PlotWindow();

    // "Copia immagine", "Salva immagine...", "Esporta campioni..." and "Stampa..." in the plot area's context menu
    // and as the window's shortcuts.
    void AddExportActions();

    // Tells assistive technology what the area shows: the graph, an unstable step, the exact solution over it.
    void UpdateDescription();

    // Draws the exact solution over the graph shown while "Soluzione esatta" is checked, or takes it away.
    void UpdateExactOverlay();

    PlotArea* m_picture1 = nullptr;
    QLabel* m_label1 = nullptr;
    GraphDrawing* m_drawing = nullptr;
    QAction* m_exact = nullptr; // "Soluzione esatta", off until checked
    std::vector<QPolygonF> m_exactPolylines;
};

/// The steady-state graph command of the main window, drawn into the plot window, loaded and shown first.
void PlotSteadyState(SimulationState& state, const ParameterTexts& texts, QWidget* parent);

/// The transient graph command of the main window, drawn into the plot window, loaded and shown first.
void PlotWithTransient(SimulationState& state, const ParameterTexts& texts, QWidget* parent);

} // namespace rlc
