#pragma once

// The "Misure" window: a table of measurements typed, pasted or opened, and the circuit fitted to it.

#include "analysis/circuit_fit.h"
#include "io/measurement_table.h"
#include "study/part_registration.h"
#include "study/study_session.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <atomic>
#include <optional>
#include <thread>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace rlc {

class ParameterForm;
class ResidualsPlot;

/// Gives the main window `form` the "Misure..." entry (Ctrl+M), with its other window-wide actions.
void InstallMeasurementsEntry(ParameterForm& form);

/// The "Misure" window of a main window: the points, the reading, the free values, the fit's result and residuals.
class MeasurementsWindow : public QWidget, public StudyPart {
    Q_OBJECT
public:
    /// Returns the open window of `form`, making and showing one if there is none.
    static MeasurementsWindow* Open(ParameterForm& form);

    ~MeasurementsWindow() override;

    /// Replaces the table with measurements read from `text` (a file's or a paste's), with the kind chosen for a text
    /// without a header; false, with the place and the reason told in a message, where it cannot be read.
    bool LoadText(const QByteArray& text, bool reportFault = true);

    /// Returns the table as read now (the rows left out included), or the reason it cannot be read.
    std::optional<MeasurementTable> Table(QString* why = nullptr) const;

    /// Starts the fit off the window's thread; the result arrives through fitFinished.
    void StartFit();

    /// Tells whether a fit is running.
    bool fitRunning() const { return m_worker.joinable() && !m_done; }

    /// Returns the last fit's result, if the last fit succeeded.
    const std::optional<FitResult>& result() const { return m_result; }

    /// Returns what "Esporta misure e residui..." writes: each point, the model there, its residual and whether it was
    /// fitted, as CSV; empty before a fit succeeds.
    QString ResidualsCsv() const;

    /// "Usa questi valori": writes the fitted values into the main window's fields with six significant digits.
    void UseFittedValues();

    /// Writes the table as typed, the reading, the free values and the last result into the study.
    void SaveInto(Study& study) const override;

    /// Shows the study's table and choices where it has a table; computes nothing.
    void LoadFrom(const Study& study) override;

signals:
    /// A fit ended: with a result, or with `error` saying why not.
    void fitFinished(const QString& error);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit MeasurementsWindow(ParameterForm& form);
    void BuildTable();
    void SetKind(const MeasurementColumns& columns);
    MeasurementColumns Columns() const;
    void Fill(const MeasurementTable& table);
    void FillCells(const MeasurementTable& table);
    void Paste();
    void OpenFile();
    void SaveFile();
    void ExportResiduals();
    void FinishFit(std::optional<FitResult> result, const QString& error, FitMeasurements measurements);
    void StopWorker();
    void ShowOnCurve();
    void ShowWaveform();
    FitMeasurements ForFit(const MeasurementTable& table) const;

    ParameterForm* m_form = nullptr;
    QPointer<QWidget> m_formWindow; // null once the form's window is gone, and m_form with it
    ParameterForm* Form() const { return m_formWindow ? m_form : nullptr; }
    QComboBox* m_kind = nullptr;
    QComboBox* m_quantity = nullptr;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_resistor = nullptr;
    QComboBox* m_probe = nullptr;
    QComboBox* m_reading = nullptr;
    std::array<QCheckBox*, 4> m_free{};
    QPushButton* m_fit = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_use = nullptr;
    QPushButton* m_export = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_results = nullptr;
    ResidualsPlot* m_residuals = nullptr;

    std::thread m_worker;
    std::atomic<bool> m_cancelRequested{false};
    std::atomic<bool> m_done{true};
    std::optional<FitResult> m_result;
    std::vector<std::string> m_studyResult; // the result lines of the study opened, until a fit replaces them
    FitMeasurements m_fitted; // the measurements the result is for
    FitSetup m_fittedSetup;   // and what was fixed
    // Last, so that it goes first: the study takes the window's part while the members it reads are there.
    PartRegistration m_studyPart{*this};
};

} // namespace rlc
