#pragma once

// The "Regolazioni" window: sliders over the fields of a parameter form, and the automatic update's switch and state.

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace rlc {

class AutoUpdate;
class FieldSlider;
class ParameterForm;

/// The "Regolazioni" window: a slider for each of E, R, C, L and f bound both ways to its field of the main window,
/// the switch of the automatic update, its progress and its last fault in one line.
class AdjustmentsWindow : public QWidget {
    Q_OBJECT
public:
    /// Returns the open window of `form`, making and showing one if there is none.
    static AdjustmentsWindow* Open(ParameterForm& form, AutoUpdate& update);

    /// Returns the open window, or null.
    static AdjustmentsWindow* Instance();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    AdjustmentsWindow(ParameterForm& form, AutoUpdate& update);

    // One field's row: the field, its slider, the value shown and the note of a value the slider cannot show.
    struct Row {
        QLineEdit* field = nullptr;
        FieldSlider* slider = nullptr;
        QLabel* value = nullptr;
        QLabel* note = nullptr;
        bool writing = false; // the slider is writing the field's text
    };

    void AddRow(Row& row, int index);
    void FollowField(Row& row);
    void ShowFault(const QString& message);

    AutoUpdate& m_update;
    std::array<Row, 5> m_rows;
    QCheckBox* m_autoUpdate = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace rlc
