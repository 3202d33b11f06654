#pragma once

/// The "Spettro" window: the harmonics of the steady state as bars, following the main window's fields.

#include "core/circuit_parameters.h"
#include "spectrum/spectrum_chart.h"

#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QComboBox;
class QLabel;
class QSpinBox;

namespace rlc {

class ParameterForm;
class StaleResults;

/// The painting widget of the spectrum window: the chart, a read-out cursor on one harmonic and its read-out.
class SpectrumPlot : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString readout READ spokenReadout) // what assistive technology reads as the plot's value
public:
    /// Makes a plot with nothing drawn.
    explicit SpectrumPlot(QWidget* parent = nullptr);

    /// Draws `chart`, keeping the cursor on the same harmonic where it still has one.
    void SetChart(SpectrumChart chart);

    /// Returns the chart drawn, or null before the first spectrum.
    const SpectrumChart* chart() const { return m_chart ? &*m_chart : nullptr; }

    /// Returns the harmonic under the read-out cursor, if it was moved.
    std::optional<std::int32_t> cursorHarmonic() const { return m_cursor; }

    /// Moves the read-out cursor to harmonic k and shows its read-out.
    void MoveCursor(std::int32_t k);

    /// Returns the read-out shown last.
    const QString& readout() const { return m_readout; }

    /// Returns the read-out shown last, in words for speech.
    const QString& spokenReadout() const { return m_spokenReadout; }

    QSize sizeHint() const override;

signals:
    /// Sent when the read-out cursor moves to another harmonic.
    void cursorMoved(std::int32_t k);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<SpectrumChart> m_chart;
    std::optional<std::int32_t> m_cursor;
    QString m_readout, m_spokenReadout;
};

/// Gives the window of `form` the "Spettro..." entry (Ctrl+K), beside "Curva di risonanza...".
void InstallSpectrumEntry(ParameterForm& form);

/// The spectrum window: the harmonics of e(t), iserie, vC and vL at steady state, the current's distortion.
class SpectrumWindow : public QWidget {
    Q_OBJECT
public:
    /// Reads the fields of `form` as a compute command does, computes the spectrum under the progress dialog and shows
    /// it in the open spectrum window or a new one; null where a fault or a cancel stopped it.
    static SpectrumWindow* Open(ParameterForm& form);

    /// Returns the open spectrum window, or null.
    static SpectrumWindow* Instance();

    /// Computes the spectrum again with the main window's fields and the window's K, through the progress and the
    /// faults of the run it is part of; false where a fault or a cancel left the spectrum shown.
    bool Recompute();

    /// "Calcola": Recompute as the user's own command, never inside an automatic update.
    void RecomputeAsked();

    /// Returns the plot.
    SpectrumPlot* plot() const { return m_plot; }

    /// Returns the texts the spectrum shown was computed from.
    const ParameterTexts& texts() const { return m_texts; }

private:
    explicit SpectrumWindow(ParameterForm& form);

    // The form whose fields the spectrum follows, or null once its window is gone.
    ParameterForm* followedForm() const { return m_formWindow ? m_form : nullptr; }

    // Shows a computed spectrum and the texts it was computed from.
    void ShowSpectrum(Spectrum spectrum, const ParameterTexts& texts);

    // Draws the spectrum shown again on the axis chosen.
    void ChangeAxis();

    // Shows or hides the note that the main window's fields no longer hold the texts the spectrum was computed from.
    void UpdateStaleNote();

    // The exports as the window's shortcuts and the plot's context menu.
    void AddActions();

    ParameterForm* m_form = nullptr;
    QPointer<QWidget> m_formWindow; // the window of m_form, which tells whether it is still there
    ParameterTexts m_texts;
    SpectrumPlot* m_plot = nullptr;
    QSpinBox* m_harmonics = nullptr;
    QComboBox* m_axis = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_parameters = nullptr;
    QLabel* m_distortion = nullptr;
    QLabel* m_estimate = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_stale = nullptr;
    StaleResults* m_staleResults = nullptr; // whether the fields still hold m_texts
};

} // namespace rlc
