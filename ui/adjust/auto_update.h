#pragma once

// The automatic update of the results and the graph while the fields change, and how other windows' commands run
// beside it.

#include "commands/commands.h"
#include "plot/drawn_graph.h"

#include <QElapsedTimer>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLineEdit;
class QWidget;

namespace rlc {

class GraphTarget;
class ParameterForm;

/// A parameter form's automatic update: while on, a change of any field, once the fields have been quiet for
/// kQuietMs, reruns the compute command and the graph the plot window shows, through the buttons' own commands.
/// The latest change wins: a run still going is cancelled as "Annulla" cancels, unwinds, and only then the next one
/// starts, so that runs never nest. Progress and faults go to signals instead of the progress dialog and the box.
class AutoUpdate : public QObject {
    Q_OBJECT
public:
    static constexpr int kQuietMs = 150;  // a slider dragged or a key held changes the fields faster than this
    static constexpr int kRefreshMs = 30; // a long run shows progress and answers a change or a cancel this often

    /// Watches the fields of `form`, whose commands it runs on `state`, and redraws the graph of the window that
    /// `graphTarget` returns at each update (none where it returns null); off until turned on.
    AutoUpdate(ParameterForm& form, SimulationState& state, std::function<GraphTarget*()> graphTarget);

    /// Returns whether the automatic update is on.
    bool enabled() const { return m_enabled; }

    /// Turns the automatic update on or off; turning it off cancels a run under way.
    void SetEnabled(bool enabled);

    /// Returns whether an automatic update is running.
    bool running() const { return m_running; }

    /// Runs a button's command now, or, while an automatic update runs, cancels that and runs it once it has unwound;
    /// `graph` is the graph the command draws, which the automatic update redraws from then on.
    void RunExclusive(const std::function<void()>& command, std::optional<GraphKind> graph = {});

    /// Runs a command of another window as RunExclusive does; an automatic update it cancels runs again once the
    /// command has ended, with the fields as they are then.
    void RunBeside(const std::function<void()>& command);

    /// Says that a slider is held and dragged, or let go. During a drag a change cancels no run and waits for no quiet
    /// time: the next update starts, from the latest position, as soon as the one under way ends; letting go runs one
    /// more where the last position has not been computed yet.
    void SetDragging(bool dragging);

    /// Returns whether a slider is being dragged.
    bool dragging() const { return m_dragging; }

    /// Returns whether a change waits for the fields to be quiet before its update.
    bool waitingForQuiet() const { return m_quiet.isActive(); }

    /// Cancels the automatic update under way, as "Annulla" does; nothing happens when none runs.
    void Cancel();

    /// Runs an automatic update at once, as the end of the quiet time does.
    void UpdateNow();

    /// Returns the fault of the last automatic update, or an empty text when it finished.
    const QString& fault() const { return m_fault; }

    /// Shows faults in `window` while it is visible, in the fields' and results' tooltips otherwise.
    void SetStatusWindow(QWidget* window) { m_statusWindow = window; }

signals:
    /// Sent when the automatic update is turned on or off.
    void enabledChanged(bool enabled);

    /// Sent when an automatic update starts (with its number, counted from 1) and when it ends, and how.
    void runStarted(int run);
    void runEnded(int run, rlc::CommandResult result);

    /// Sent during a long automatic update with the share done of the command under way, 0 to 100.
    void progressChanged(int percent);

    /// Sent when the fault shown changes, with the empty text when a later update finished.
    void faultChanged(const QString& message);

    /// Sent during each automatic update, after the results and the graph, for the other windows that follow the
    /// fields to rerun their command; their runs report to this update, so they are cancelled and fault as it does.
    void autoUpdateRequested();

private:
    void OnFieldChanged();
    void RunOnce();
    bool Progress(double done, std::int64_t total);
    void ShowFault(const Fault& fault);
    void SetFaultTips(const QString& message);

    ParameterForm& m_form;
    SimulationState& m_state;
    std::function<GraphTarget*()> m_graphTarget;
    QTimer m_quiet;
    QTimer m_soon;              // during a drag, the next update at the event loop's next turn
    bool m_enabled = false;
    bool m_dragging = false;
    bool m_unseenChange = false; // a field changed after the update under way, or the last one, read the fields
    bool m_busy = false;        // a command, automatic or a button's, is running
    bool m_running = false;     // the one running is automatic
    bool m_pending = false;     // the quiet time ended while a command ran
    bool m_cancel = false;      // the automatic update under way is to stop
    bool m_faulted = false;
    std::function<void()> m_deferred; // a button's command waiting for the automatic update to unwind
    std::optional<GraphKind> m_lastGraph;
    int m_runs = 0;
    QElapsedTimer m_clock;
    qint64 m_lastRefresh = 0;
    QString m_fault;
    QPointer<QLineEdit> m_faultField; // the field the fault is about, if any
    std::vector<std::pair<QPointer<QWidget>, QString>> m_tipped; // the tooltips SetFaultTips added to, and what
    QPointer<QWidget> m_statusWindow;
};

/// Runs `command`, one of the plot window's or the resonance window's own, beside the automatic update of the form
/// open (see RunBeside), or at once where none is open; nothing runs once `context` is gone.
void RunOutsideAutoUpdate(QObject& context, const std::function<void()>& command);

/// Has `window`, a window of results that follows the main window `formWindow`, run `recompute` with the results and
/// the graph at each automatic update of that window while it is shown, under the update's progress and faults.
void FollowAutoUpdate(QWidget& window, QWidget& formWindow, std::function<void()> recompute);

/// Adds to `window` an action named `name`, with the standard shortcut `key` (none for UnknownKey) while the window is
/// active, that runs `command` outside the automatic update (see RunOutsideAutoUpdate); returns the action.
QAction* AddWindowCommand(QWidget& window, const char* name, const QString& text, QKeySequence::StandardKey key,
                          std::function<void()> command);

} // namespace rlc
