#pragma once

#include "circuit_parameters.h"
#include "module1.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace rlc {

/// The main window: the explanation, the seven parameter fields, the three commands and their results.
class Form1 : public QWidget {
    Q_OBJECT
public:
    /// Builds the window over the shared simulation state, with the default texts.
    explicit Form1(Module1& state, QWidget* parent = nullptr);

    /// Returns the current texts of the seven parameter fields.
    ParameterTexts Texts() const;

    /// Reads the fields, computes fris, Qris and the steady-state peak, and shows them.
    void ComputeValues();

private:
    Module1& m_state;
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLineEdit* m_text3 = nullptr;
    QLineEdit* m_text4 = nullptr;
    QLineEdit* m_text6 = nullptr;
    QLineEdit* m_text7 = nullptr;
    QLineEdit* m_text8 = nullptr;
    QLabel* m_label5 = nullptr;
    QLabel* m_label9 = nullptr;
    QLabel* m_label12 = nullptr;
};

} // namespace rlc
