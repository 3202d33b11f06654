#pragma once

// Results that say when the fields no longer hold what they were computed from, until the next command.

#include "core/circuit_parameters.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace rlc {

/// Watches the fields a window's results were computed from. While they hold other texts, each result is drawn in a
/// lighter text and its tooltip first names the values it was computed for; the next command takes the mark away.
class StaleResults : public QObject {
    Q_OBJECT
public:
    /// Watches the texts `fields` gives; the window calls Update() whenever a field changes.
    StaleResults(std::function<ParameterTexts()> fields, QObject* parent);

    /// Marks `result` while the results are stale.
    void AddResult(QWidget& result);

    /// Records that the results now shown were computed from `texts`, and takes the mark away.
    void SetComputed(const ParameterTexts& texts);

    /// Forgets what the results were computed from, as when nothing is shown: nothing is stale.
    void Clear();

    /// Marks or unmarks the results as the fields now stand.
    void Update();

    /// Returns whether the fields hold other texts than the results were computed from.
    bool stale() const { return m_stale; }

    /// Returns the texts the results were computed from, if any.
    const std::optional<ParameterTexts>& computed() const { return m_computed; }

    /// Returns what the tooltip of a stale result starts with: "Calcolato per E = 10 V; R = 25 ohm; ...".
    static QString ComputedFor(const ParameterTexts& texts);

    /// The text colour of a stale result.
    static constexpr QColor kStaleText{128, 128, 128};

signals:
    /// Sent when the results become stale or current again.
    void staleChanged(bool stale);

private:
    struct Result {
        QPointer<QWidget> widget;
        QString addedTip;                 // what the mark put before the widget's tooltip, empty while unmarked
        std::optional<QColor> currentText; // the text colour the mark replaced, while marked
    };

    // Gives a result the mark, or takes it away, keeping what its own tooltip says.
    void Mark(Result& result, bool on);
    std::function<ParameterTexts()> m_fields;
    std::vector<Result> m_results;
    std::optional<ParameterTexts> m_computed;
    bool m_stale = false;
};

} // namespace rlc
