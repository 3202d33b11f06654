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
/// the switch of the automatic update, its progress and its last fault in one line. It is one panel for its main
/// window: a window of its own, or docked inside another window's side, its rows then stacked to stand narrower and
/// the main window's results repeated under them, so that a window that covers the main window still shows them.
class AdjustmentsWindow : public QWidget {
    Q_OBJECT
public:
    /// Returns the open window of `form`, making and showing one if there is none.
    static AdjustmentsWindow* Open(ParameterForm& form, AutoUpdate& update);

    /// Returns the window of `form`, shown or not, making a hidden one if there is none.
    static AdjustmentsWindow* Of(ParameterForm& form, AutoUpdate& update);

    /// Returns the open window, or null.
    static AdjustmentsWindow* Instance();

    /// Makes the panel a child of `host`, which lays it out beside its own controls; the same sliders, the same
    /// fields, the rows stacked (label and value above each slider).
    void Dock(QWidget& host);

    /// Makes the panel a window of its own again, hidden, its rows as they were.
    void Undock();

    /// Returns whether the panel is docked inside another window.
    bool docked() const { return m_docked; }

protected:
    bool event(QEvent* event) override;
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
    // Lays the rows out side by side (a window of its own) or stacked (docked).
    void Arrange();
    int StatusWidth() const;
    void FollowField(Row& row);
    void ShowFault(const QString& message);
    // Repeats the main window's results, their names, texts, stale colour and tooltip, under the docked rows.
    void ShowResults();

    AutoUpdate& m_update;
    ParameterForm& m_form;
    QWidget& m_formWindow; // the main window whose fields the sliders move: the window's parent when undocked
    bool m_docked = false;
    std::array<Row, 5> m_rows;
    std::array<QLabel*, 5> m_labels{};
    QCheckBox* m_autoUpdate = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_results = nullptr; // shown while docked
};

} // namespace rlc
