#pragma once

// The plot window: the graph commands' drawing, its view, cursors and exports, and the two graph commands that load it.

#include "core/circuit_parameters.h"
#include "plot/graph_samples.h"
#include "plot/graph_target.h"
#include "plot/plot_view.h"
#include "simulation/simulation_state.h"
#include "plot/view_drawing.h"
#include "study/part_registration.h"
#include "study/study_session.h"

#include <QPoint>
#include <QPointer>
#include <QPolygonF>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QLabel;

namespace rlc {

class AxisNumbers;
class GraphDrawing;
class PlotArea;
class ScrollingClient;
class WindowMenus;
class ScopeOverlay;

/// The plot window: the current against time, its caption and the exit button.
class PlotWindow : public QWidget, public GraphTarget, public StudyPart {
    Q_OBJECT
public:
    ~PlotWindow() override;

    /// Writes what the window shows over the graph (traces, exact solution, scales, numbered axes, scope view).
    void SaveInto(Study& study) const override;

    /// Shows over the graph what the study's plot window showed; computes nothing.
    void LoadFrom(const Study& study) override;

    /// Returns the open plot window, loading and showing a fresh one if there is none.
    static PlotWindow* Load();

    /// Returns the open plot window, or null.
    static PlotWindow* Instance();

    /// Shows the read-out for the pointer or the keyboard cursor as the plot area's tooltip and accessible value.
    void UpdateHoverReadout(float x, float y, QPoint globalPosition);

    /// Returns the plot area.
    PlotArea* plotArea() const { return m_picture1; }

    /// Returns the numbers written round the plot area while the view numbers its axes, or null while it does not.
    AxisNumbers* axisNumbers() const { return m_axisNumbers; }

    /// Returns the graphs drawn into the plot area and the model of what it shows.
    GraphDrawing& drawing() const override { return *m_drawing; }

    /// Clears the plot area to its empty frame.
    void ClearToFrame() override;

    /// Returns what the window shows beyond the retained drawing (the plot area's view()).
    const PlotView& view() const { return m_view; }

    /// Shows `view`, its cursors snapped to samples and its window kept inside the plot, painted at once.
    void SetView(const PlotView& view);

    /// Returns the samples of the graph shown, as the traces, cursors and tooltip read them.
    GraphSamples& samples() const { return *m_samples; }

    /// Returns the window's menu bar.
    WindowMenus& menus() const { return *m_menus; }
    /// Remembers `form`, when given, as the main window whose fields the graphs are drawn from ("Spettro..." opens its spectrum).
    void SetForm(QWidget* form);

    /// Zooms the time axis (or, `vertical`, the other) by `factor` about the pixel `pixel` inside the border.
    void Zoom(double factor, QPointF pixel, bool vertical);

private:
    PlotWindow();

    // "Copia immagine", "Salva immagine...", "Esporta campioni..." and "Stampa..." in the plot area's context menu
    // and as the window's shortcuts.
    void AddExportActions();

    // Tells assistive technology what the area shows: the graph, an unstable step, the exact solution over it.
    void UpdateDescription();

    // Draws the exact solution over the graph shown while "Soluzione esatta" is checked, or takes it away.
    void UpdateExactOverlay();
    void UpdateMeasuredOverlay();

    // The traces, scales, axes, zoom and cursors of the context menu and their keys.
    void AddViewActions();

    // The menu bar over the client area, with every action of the context menu and the cursors at the keyboard's
    // cursor, and the status bar under it that tells what the mouse and the keys do on the plot.
    void AddMenus();
    // "Vista oscilloscopio" in the context menu: the graph's quantities on volt and ampere divisions, over the drawing.
    void AddScopeAction();

    // Builds the scope view again for the graph shown, while it is shown.
    void UpdateScope();

    // Whether the scope view is what the window shows over the drawing.
    bool ScopeShown() const;

    // Docks the main window's "Regolazioni" panel beside the client area while "Regolazioni nel grafico" is checked
    // and a graph command has named the main window, or gives the panel its own window back.
    void UpdateDockedAdjustments();

    // "Spettro..." (Ctrl+K) in the context menu: the spectrum of the main window's circuit.
    void AddSpectrumAction();

    // Paints the view anew for the graph shown and gives the cursors' panel to assistive technology.
    void UpdateView();

    // Makes room round the plot for its numbered axes while the view numbers them, and gives it back when it stops.
    void MakeRoomForAxes();

    // Sets cursor A, or B, on the sample nearest the abscissa x.
    void PlaceCursor(double x, bool second);

    // Moves a zoomed view by a drag of `pixels`.
    void Pan(QPointF pixels);

    // The narrowest window the time axis zooms to: a few samples.
    double MinimumWidth() const;

    // The view's window kept inside the plot and no narrower than the least.
    ViewWindow Bounded(ViewWindow window) const;

    QPointer<QWidget> m_form; // the main window of the last graph command
    QAction* m_scopeAction = nullptr;
    QAction* m_spectrumAction = nullptr; // the context menu's "Spettro..."
    ScopeOverlay* m_scope = nullptr;
    PlotArea* m_picture1 = nullptr;
    ScrollingClient* m_client = nullptr;
    AxisNumbers* m_axisNumbers = nullptr;
    QSize m_axesRoom;                   // how far the controls moved right and down for the numbered axes
    QAction* m_dockAdjustments = nullptr; // "Regolazioni nel grafico"
    QLabel* m_label1 = nullptr;
    GraphDrawing* m_drawing = nullptr;
    QList<QAction*> m_exportActions; // copy, save, export, print
    WindowMenus* m_menus = nullptr;
    QAction* m_exact = nullptr; // "Soluzione esatta", off until checked
    std::vector<QPolygonF> m_exactPolylines;
    std::array<QAction*, 3> m_traces{}; // vC, vL, e(t)
    QAction* m_commonScale = nullptr;
    QAction* m_numberedAxes = nullptr;
    QList<QAction*> m_viewActions;      // as the context menu lists them after "Soluzione esatta"
    PlotView m_view;
    std::unique_ptr<GraphSamples> m_samples;
    ViewLinesCache m_lines;             // the view's lines, drawn again only when the graph, its slots or the view change
    QString m_pointReadout;             // the pointer's or keyboard cursor's read-out, the value without cursors
    QTimer m_viewUpdate;                // slots drawn by a command are painted into the view at its next pause
    // Last, so that it goes first: the study takes the window's part while the members it reads are there.
    PartRegistration m_studyPart{*this};
};

/// The steady-state graph command of the main window, drawn into the plot window, loaded and shown first.
void PlotSteadyState(SimulationState& state, const ParameterTexts& texts, QWidget* parent);

/// The transient graph command of the main window, drawn into the plot window, loaded and shown first.
void PlotWithTransient(SimulationState& state, const ParameterTexts& texts, QWidget* parent);

} // namespace rlc
