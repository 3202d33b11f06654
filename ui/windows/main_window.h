#pragma once

// The main window: the seven parameter fields, the three commands and their results, as the program opens it.

#include "commands/commands.h"
#include "commands/parameter_form.h"
#include "core/circuit_parameters.h"
#include "simulation/simulation_state.h"

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;

namespace rlc {

class AutoUpdate;

/// The main window: the explanation, the seven parameter fields, the three commands and their results.
class MainWindow : public QWidget, public ParameterForm {
    Q_OBJECT
public:
    /// Builds the window over the shared simulation state, with the default texts.
    explicit MainWindow(SimulationState& state, QWidget* parent = nullptr);

    /// Returns this window.
    QWidget& formWindow() override { return *this; }

    /// Returns the current texts of the seven parameter fields.
    ParameterTexts Texts() const override;

    /// Puts `texts` into the seven parameter fields.
    void SetTexts(const ParameterTexts& texts);

    /// Returns the text box of the field whose text is the member `text`.
    QLineEdit& Field(std::string ParameterTexts::*text) const override;

    /// Returns the boxes of iserie di picco, fris and Qris.
    QList<QWidget*> ResultBoxes() const override;

    /// Reads the fields, computes fris, Qris and the steady-state peak, and shows them.
    void ComputeValues() override;

    /// Returns the automatic update of the results and the graph.
    AutoUpdate& autoUpdate() const { return *m_autoUpdate; }

private:
    // "Regolazioni..." and "Aggiornamento automatico" among the window's actions, which its context menu lists.
    void AddAdjustmentActions();

    SimulationState& m_state;
    AutoUpdate* m_autoUpdate = nullptr;
    std::vector<std::pair<std::string ParameterTexts::*, QLineEdit*>> m_fields;
    std::vector<std::pair<std::string ResultTexts::*, QLabel*>> m_results;
    std::vector<std::pair<QString ResultNotes::*, QLabel*>> m_notes;
};

} // namespace rlc
