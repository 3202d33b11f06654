#pragma once

// The resonance window, the peak current against f, and the entry that opens it from a parameter form.

#include "core/circuit_parameters.h"
#include "resonance/curve_preparation.h"
#include "resonance/resonance_plot.h"
#include "study/part_registration.h"
#include "study/study_session.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace rlc {

class ParameterForm;
class StaleResults;
class WindowMenus;

/// Gives the window of `form` the "Curva di risonanza..." entry: in a context menu of its background, labels and
/// pictures, at the end of its fields' own edit menus, and as Ctrl+R anywhere in it.
void InstallResonanceEntry(ParameterForm& form);

/// The property that asks for a main window's action to be offered in the resonance plot's context menu too.
inline constexpr char kSharedWithCurveMenu[] = "rlcSharedWithCurveMenu";

/// Sets the measured peaks every resonance curve is drawn with from now on (none: an empty list), and draws them at
/// once on the curve shown, if a window is open.
void ShowMeasuredPeaks(std::vector<MeasuredPeak> peaks);

/// The resonance window: the peak current against f, simulated, exact and by the first harmonic, with its marks.
class ResonanceWindow : public QWidget, public StudyPart {
    Q_OBJECT
public:
    /// Reads the fields of `form` as a compute command does, computes the curve from fris/10 to 10·fris under the
    /// progress dialog and shows it in the open resonance window or a new one; null where a fault or a cancel stopped it.
    static ResonanceWindow* Open(ParameterForm& form);

    /// Returns the open resonance window, or null.
    static ResonanceWindow* Instance();

    /// Computes the curve again with the main window's fields and the window's range and points, through the progress
    /// and the faults of the run it is part of; false where a fault or a cancel left the curve shown.
    bool Recompute();

    /// "Calcola": Recompute as the user's own command, never inside an automatic update.
    void RecomputeAsked();

    /// Writes the read-out cursor's f into the main window's f field in at most six significant digits, undoably.
    void UseCursorFrequency();

    /// Returns the plot.
    ResonancePlot* plot() const { return m_plot; }

    /// Returns the texts the curve shown was computed from.
    const ParameterTexts& texts() const { return m_texts; }

    ~ResonanceWindow() override;

    /// Writes the range and the points, as their fields hold them, into the study; a field still showing what the
    /// study's opening put there leaves the study's own text.
    void SaveInto(Study& study) const override;

    /// Puts the study's range and points into their fields, where it has them (the points' default where it has
    /// none); computes nothing.
    void LoadFrom(const Study& study) override;

private:
    explicit ResonanceWindow(ParameterForm& form);

    // The form whose fields the curve follows, or null once its window is gone.
    ParameterForm* followedForm() const { return m_formWindow ? m_form : nullptr; }

    // Shows a computed curve, laid out and drawn, and the texts it was computed from.
    void ShowCurve(PreparedCurve prepared, const ParameterTexts& texts);

    // Says whether the main window's fields still hold the texts the curve was computed from.
    void UpdateStaleNote();

    // "Intervallo e punti...": the range and the points in a small dialog.
    void AskRange();

    // "Copia immagine", "Salva immagine...", "Esporta campioni...", "Stampa..." as the window's shortcuts, and the
    // plot's context menu with them.
    void AddActions();

    ParameterForm* m_form = nullptr;
    QPointer<QWidget> m_formWindow; // the window of m_form, which tells whether it is still there
    WindowMenus* m_menus = nullptr;
    StaleResults* m_staleResults = nullptr;
    ParameterTexts m_texts;
    ResonancePlot* m_plot = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_points = nullptr;
    std::array<QString, 3> m_shownTexts; // from, to and points as the study's opening left them
    QPushButton* m_use = nullptr;
    QLabel* m_parameters = nullptr;
    QLabel* m_band = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_peakNote = nullptr; // where the simulation misses the exact maximum by more than 1 %
    QLabel* m_stale = nullptr;
    QLabel* m_readout = nullptr;
    // Last, so that it goes first: the study takes the window's part while the members it reads are there.
    PartRegistration m_studyPart{*this};
};

} // namespace rlc
