/*
 * Runs the compute command and the graph again as fields change, all on the event loop's thread. A
 * change starts one of two timers, both end in UpdateNow, and that loops over RunOnce. During a
 * run Progress lets events in, so edits, cancels and button commands arrive here in the middle of
 * it; m_busy, m_running, m_pending and m_deferred turn such calls into work for later instead of
 * nested runs. The free functions at the end let other windows reach the update, which they find
 * as a direct child of a main window.
 */
#include "adjust/auto_update.h"

#include "commands/parameter_form.h"
#include "core/circuit_parameters.h"
#include "core/fault.h"
#include "plot/graph_drawing.h"
#include "plot/graph_target.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>

#include <algorithm>
#include <utility>

namespace rlc {

AutoUpdate::AutoUpdate(ParameterForm& form, SimulationState& state, std::function<GraphTarget*()> graphTarget)
    : QObject(&form.formWindow()), m_form(form), m_state(state), m_graphTarget(std::move(graphTarget))
{
    m_quiet.setSingleShot(true);
    m_quiet.setTimerType(Qt::PreciseTimer); // never early: the fields have been quiet for the whole time
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &AutoUpdate::UpdateNow);
    // With no interval it fires at the event loop's next turn, so several changes handled before
    // that give one update.
    m_soon.setSingleShot(true);
    m_soon.setInterval(0);
    connect(&m_soon, &QTimer::timeout, this, &AutoUpdate::UpdateNow);
    connect(&form.fieldChanges(), &FieldChanges::textsChanged, this, &AutoUpdate::OnFieldChanged);
}

void AutoUpdate::SetEnabled(bool enabled)
{
    // Ends the echo between this and a check box that is bound both ways through enabledChanged.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // m_soon may still fire after this; UpdateNow then returns at its own test of m_enabled.
    if (!enabled) {
        m_quiet.stop();
        m_pending = false;
        Cancel();
        if (!m_fault.isEmpty()) {
            m_fault.clear();
            emit faultChanged(m_fault);
        }
        SetFaultTips({});
    }
    emit enabledChanged(enabled);
}

void AutoUpdate::OnFieldChanged()
{
    if (!m_enabled)
        return;
    m_unseenChange = true;
    if (m_dragging) {
        // The update under way goes on, so that the graph keeps following the hand; the next one reads the latest.
        m_quiet.stop();
        if (m_busy)
            m_pending = true;
        else
            m_soon.start();
        return;
    }
    // Only raises a flag: the run stops once Progress has returned false. Each change restarts the
    // quiet time, so changes at 0, 100 and 200 ms give one update, at 350 ms.
    Cancel(); // what it computes is already out of date
    m_quiet.start();
}

void AutoUpdate::SetDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    if (dragging || !m_enabled || !m_unseenChange)
        return;
    // Let go: the last position is computed, after the update under way if there is one.
    m_quiet.stop();
    if (m_busy)
        m_pending = true;
    else
        m_soon.start();
}

void AutoUpdate::Cancel()
{
    // A button's command sets m_busy but not m_running, so it is not cancelled from here.
    if (m_running)
        m_cancel = true;
}

void AutoUpdate::RunExclusive(const std::function<void()>& command, std::optional<GraphKind> graph)
{
    if (graph)
        m_lastGraph = graph;
    // Behind an automatic run the command waits, and a later one replaces it; behind another
    // button's command it is not run at all.
    if (m_busy) {
        if (m_running) {
            m_deferred = command;
            m_cancel = true;
        }
        return;
    }
    m_busy = true;
    command();
    m_busy = false;
    // Updates asked for while the command ran come down to one, after it.
    if (std::exchange(m_pending, false))
        UpdateNow();
}

void AutoUpdate::RunBeside(const std::function<void()>& command)
{
    // Read now, since a deferred command starts only after UpdateNow has reset m_running.
    // m_pending is set inside the command, while m_busy still holds, so that RunExclusive finds it
    // on the way out.
    const bool cancels = m_running;
    RunExclusive([this, command, cancels] {
        command();
        // A change waiting for its quiet time runs the update anyway.
        if (cancels && !m_quiet.isActive())
            m_pending = true;
    });
}

void AutoUpdate::UpdateNow()
{
    if (m_busy) {
        m_pending = true;
        if (!m_dragging) // a drag lets the update under way end
            Cancel();
        return;
    }
    if (!m_enabled)
        return;
    m_soon.stop();
    m_busy = m_running = true;
    // A request made during a run becomes another pass, not a nested call. A deferred command ends
    // the loop with m_pending still set, and RunExclusive then updates after that command.
    do {
        m_pending = false;
        RunOnce();
    } while (m_pending && m_enabled && !m_deferred);
    m_busy = m_running = false;
    emit progressChanged(0);
    // Emptied before it runs, or an update started from RunExclusive would find the command still
    // waiting.
    if (m_deferred)
        RunExclusive(std::exchange(m_deferred, {}));
}

void AutoUpdate::RunOnce()
{
    m_cancel = false;
    m_faulted = false;
    const int run = ++m_runs;
    emit runStarted(run);
    m_clock.start();
    m_lastRefresh = 0;
    // Cleared just before the fields are read: a change let in later by Progress sets it again,
    // and SetDragging knows by it whether the last position is still to be computed.
    m_unseenChange = false;
    const ParameterTexts texts = m_form.Texts();
    try {
        ReadCircuitParameters(texts); // a field half typed: no command runs, and nothing is drawn
    } catch (const Fault& fault) {
        // Set before ShowFault, which may add the message to this field's tooltip.
        m_faultField = m_form.FieldToMend(fault);
        ShowFault(fault);
        emit runEnded(run, CommandResult::Faulted);
        return;
    }
    const RunReporter reporter{.progress = [this](double done, std::int64_t total) { return Progress(done, total); },
                               .fault = [this](const Fault& fault) {
                                   m_faulted = true;
                                   m_faultField = m_form.FieldToMend(fault);
                                   ShowFault(fault);
                               }};
    {
        // Lasts to the end of the block, so the windows that answer autoUpdateRequested report
        // here too, while runEnded is sent after it is gone.
        const ScopedRunReporter scoped(reporter);
        const auto going = [this] { return !m_faulted && !m_cancel; };
        m_form.ComputeValues();
        if (GraphTarget* target = going() && m_graphTarget ? m_graphTarget() : nullptr) {
            GraphDrawing& drawing = target->drawing();
            const DrawnGraph& drawn = drawing.drawn();
            const std::optional<GraphKind> kind =
                drawn.description.caption.isEmpty() ? m_lastGraph : std::optional(drawn.description.kind);
            if (kind) {
                // A fresh frame once the new graph draws its first slot, so that a fault or a cancel before it
                // leaves the last drawing as it was.
                const QMetaObject::Connection fresh =
                    connect(&drawing, &GraphDrawing::graphShown, &drawing, [target] { target->ClearToFrame(); });
                QWidget* parent = &m_form.formWindow();
                if (*kind == GraphKind::SteadyState)
                    PlotSteadyState(drawing, m_state, texts, parent);
                else
                    PlotWithTransient(drawing, m_state, texts, parent);
                // Otherwise graphs drawn later by other commands would clear the frame as well.
                disconnect(fresh);
            }
        }
        if (going())
            emit autoUpdateRequested();
    }
    // A fault counts before a cancel. A cancelled run leaves the fault shown as it was; only a
    // finished one clears it.
    const CommandResult result = m_faulted ? CommandResult::Faulted
                                 : m_cancel ? CommandResult::Cancelled
                                            : CommandResult::Finished;
    if (result == CommandResult::Finished && !m_fault.isEmpty()) {
        m_fault.clear();
        SetFaultTips({});
        emit faultChanged(m_fault);
    }
    emit runEnded(run, result);
}

bool AutoUpdate::Progress(double done, std::int64_t total)
{
    const qint64 elapsed = m_clock.elapsed();
    // Calls closer together than kRefreshMs skip the signal and the events but still return the
    // cancel flag. 45 done of 60 gives 75; a total of 0 gives 0.
    if (elapsed - m_lastRefresh >= kRefreshMs) {
        m_lastRefresh = elapsed;
        const double share = total > 0 ? done / static_cast<double>(total) : 0.0;
        emit progressChanged(static_cast<int>(std::clamp(share, 0.0, 1.0) * 100.0));
        QCoreApplication::processEvents(); // a change of a field, or Esc, comes in here and cancels
    }
    return !m_cancel;
}

void AutoUpdate::ShowFault(const Fault& fault)
{
    m_fault = QString::fromUtf8(fault.what());
    SetFaultTips(m_statusWindow && m_statusWindow->isVisible() ? QString() : m_fault);
    emit faultChanged(m_fault);
}

void AutoUpdate::SetFaultTips(const QString& message)
{
    // A tooltip is cut only if it still ends with what was added, so one rewritten since stays as
    // it is. "R" with the fault "bad" became "R\nbad"; taking off 4 characters gives "R" back.
    for (const auto& [widget, added] : m_tipped)
        if (widget && widget->toolTip().endsWith(added))
            widget->setToolTip(widget->toolTip().chopped(added.size()));
    m_tipped.clear();
    if (message.isEmpty())
        return;
    QList<QWidget*> widgets;
    if (m_faultField)
        widgets.append(m_faultField);
    widgets.append(m_form.ResultBoxes());
    for (QWidget* widget : widgets) {
        if (!widget)
            continue;
        // Added after what the tooltip says already, and taken away again alone.
        const QString added = widget->toolTip().isEmpty() ? message : QLatin1Char('\n') + message;
        widget->setToolTip(widget->toolTip() + added);
        m_tipped.emplace_back(widget, added);
    }
}

void RunOutsideAutoUpdate(QObject& context, const std::function<void()>& command)
{
    // The command may wait for a run to unwind, and its window can be destroyed meanwhile; the
    // guarded pointer is then null.
    const auto guarded = [context = QPointer(&context), command] {
        if (context)
            command();
    };
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* update = window->findChild<AutoUpdate*>(QString(), Qt::FindDirectChildrenOnly)) {
            update->RunBeside(guarded);
            return;
        }
    guarded();
}

void FollowAutoUpdate(QWidget& window, QWidget& formWindow, std::function<void()> recompute)
{
    // The update must exist by now: with none found, nothing is connected. `window` as the context
    // drops the connection when it is destroyed.
    if (const auto* update = formWindow.findChild<AutoUpdate*>(QString(), Qt::FindDirectChildrenOnly))
        QObject::connect(update, &AutoUpdate::autoUpdateRequested, &window,
                         [&window, recompute = std::move(recompute)] {
                             if (window.isVisible())
                                 recompute();
                         });
}

QAction* AddWindowCommand(QWidget& window, const char* name, const QString& text, QKeySequence::StandardKey key,
                          std::function<void()> command)
{
    auto* action = new QAction(text, &window);
    action->setObjectName(QString::fromLatin1(name));
    if (key != QKeySequence::UnknownKey)
        action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    // The shortcut works only once the action is added to a widget; being its child is not enough.
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, &window,
                     [&window, command = std::move(command)] { RunOutsideAutoUpdate(window, command); });
    return action;
}

} // namespace rlc
