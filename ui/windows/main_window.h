#pragma once

// The main window: the seven parameter fields, the three commands and their results, as the program opens it.

#include "commands/commands.h"
#include "commands/parameter_form.h"
#include "core/circuit_parameters.h"
#include "simulation/simulation_state.h"
#include "study/study_session.h"

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;

namespace rlc {

class AutoUpdate;

/// The main window: the explanation, the seven parameter fields, the three commands and their results.
class MainWindow : public QWidget, public ParameterForm, public StudyPart {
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

    /// Returns the study open in the program, which this window's File actions open and save.
    StudySession& study() const { return *m_study; }
    StudySession* studySession() const override { return m_study; }

    /// Writes the seven field texts into `study`.
    void SaveInto(Study& study) const override;

    /// Puts the study's seven field texts into the fields, computing nothing (unless the automatic update is on, as a
    /// typed change would).
    void LoadFrom(const Study& study) override;

protected:
    /// Asks first whether to save a study with unsaved changes; the window stays open when the user cancels.
    void closeEvent(QCloseEvent* event) override;

private:
    // "Apri studio...", "Salva studio", "Salva studio con nome..." and "Titolo e note..." among the window's actions.
    void AddStudyActions();
    // "Regolazioni..." and "Aggiornamento automatico" among the window's actions, which its context menu lists.
    void AddAdjustmentActions();

    SimulationState& m_state;
    AutoUpdate* m_autoUpdate = nullptr;
    StudySession* m_study = nullptr;
    std::vector<std::pair<std::string ParameterTexts::*, QLineEdit*>> m_fields;
    std::vector<std::pair<std::string ResultTexts::*, QLabel*>> m_results;
    std::vector<std::pair<QString ResultNotes::*, QLabel*>> m_notes;
};

} // namespace rlc
