#pragma once

// The seven parameter fields and the result boxes of the main window, as the windows that follow them reach them.

#include "core/circuit_parameters.h"

#include <QList>
#include <QObject>

#include <string>

class QLineEdit;
class QWidget;

namespace rlc {

class Fault;
class StudySession;

/// Tells of any change of the seven fields' texts, typed by the user or set by a window, and of the results shown.
class FieldChanges : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    /// Sent after the text of any one of the seven fields has changed.
    void textsChanged();

    /// Sent after the compute command has shown its results in the result boxes.
    void resultsShown();
};

/// A window that holds the seven parameter fields and shows the compute command's results: what the automatic update,
/// the adjustments and the resonance window need of it, so that they never know the window itself.
class ParameterForm {
public:
    virtual ~ParameterForm() = default;

    /// Returns the window the fields are in: the parent of the windows that follow it and the owner of its actions.
    virtual QWidget& formWindow() = 0;

    /// Returns the current texts of the seven fields.
    virtual ParameterTexts Texts() const = 0;

    /// Returns the text box of the field whose text is the member `text` (&ParameterTexts::f for f).
    virtual QLineEdit& Field(std::string ParameterTexts::*text) const = 0;

    /// Returns the boxes that show the compute command's results.
    virtual QList<QWidget*> ResultBoxes() const = 0;

    /// Reads the fields, computes fris, Qris and the steady-state peak, and shows them, as "calcola valori" does.
    virtual void ComputeValues() = 0;

    /// Returns the study the form's window opens and saves, in which the windows that follow it keep their parts, or
    /// null where the form keeps none.
    virtual StudySession* studySession() const { return nullptr; }

    /// Returns what tells of the fields' changes.
    FieldChanges& fieldChanges() { return m_changes; }

    /// Returns the text box of the field `fault` is about, as Fault::field() names it, or null for a fault of no
    /// single field or of a field that is not one of the seven.
    QLineEdit* FaultField(const Fault& fault) const;

    /// Returns the text box of the field a fault sends the user to, as FieldViewOfFault finds it: the one it names, or
    /// N for a step too long for the circuit; null for a fault of the circuit as a whole.
    QLineEdit* FieldToMend(const Fault& fault) const;

    /// Returns the form that the window of `widget` is, or null where it is none (or `widget` is null).
    static ParameterForm* OfWindow(const QWidget* widget);

private:
    FieldChanges m_changes;
};

} // namespace rlc
