/*
 * Runs one command's work and turns the way it ends into a CommandResult. The work reports its
 * progress through a callback bound to a watcher that lives on the stack for the length of the
 * run, and the callback returns false once the user has cancelled. Fault and Cancelled exceptions
 * stop here; others pass on to the caller.
 */
#include "command_runner.h"

#include "controls.h"
#include "fault.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>

namespace rlc {

namespace {

constexpr qint64 kDialogDelayMs = 300;   // runs shorter than this look as if nothing yielded
constexpr qint64 kRefreshMs = 30;        // repaints and the cancel button answer this often

// The progress dialog of one command: it appears only once the run has lasted a while.
class ProgressWatch {
public:
    explicit ProgressWatch(QWidget* parent)
        : m_parent(parent)
    {
        m_started.start();
    }

    ~ProgressWatch() { Close(); }

    // May run twice, after a fault and again from the destructor: deletion is deferred, and
    // QPointer turns null once it happens.
    void Close()
    {
        if (m_dialog) {
            m_dialog->hide();
            m_dialog->deleteLater();
        }
    }

    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    bool Update(double periodsDone, std::int64_t periodsTotal)
    {
        const qint64 elapsed = m_started.elapsed();
        // After a refresh at 310 ms, a call at 330 is skipped (20 < 30) and one at 345 goes
        // through.
        if (elapsed < kDialogDelayMs || elapsed - m_lastRefresh < kRefreshMs)
            return true;
        m_lastRefresh = elapsed;
        if (!m_dialog)
            Open();
        const double share = periodsTotal > 0 ? periodsDone / static_cast<double>(periodsTotal) : 0.0;
        m_dialog->setValue(static_cast<int>(std::clamp(share, 0.0, 1.0) * 100.0));
        QApplication::processEvents();
        // Handling events may destroy the dialog, for instance along with its parent; the null
        // QPointer then counts as a cancel.
        return m_dialog && !m_dialog->wasCanceled();
    }

private:
    void Open()
    {
        m_dialog = new QProgressDialog(QStringLiteral("Simulazione in corso..."), QStringLiteral("Annulla"), 0, 100,
                                       m_parent);
        m_dialog->setObjectName(QStringLiteral("ProgressDialog"));
        m_dialog->setWindowTitle(QStringLiteral("Circuito RLC serie"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoClose(false);
        // Otherwise reaching 100 would reset the dialog while work may still be going on.
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->setFont(ControlFont());
        m_dialog->show();
    }

    QWidget* m_parent;
    QElapsedTimer m_started;
    qint64 m_lastRefresh = 0;
    QPointer<QProgressDialog> m_dialog;
};

} // namespace

void ReadCommandParameters(Module1& work, const ParameterTexts& texts)
{
    work.parameters = ReadCircuitParameters(texts);
    work.dt = ComputeTimeStep(work.parameters);
}

CommandResult RunCommand(QWidget* parent, const std::function<void(const ProgressCallback& progress)>& work)
{
    ProgressWatch watch(parent);
    const ProgressCallback progress = [&watch](double done, std::int64_t total) { return watch.Update(done, total); };
    try {
        work(progress);
        return CommandResult::Finished;
    } catch (const Fault& fault) {
        // The application-modal dialog has to be gone before the fault is shown.
        watch.Close();
        ReportFault(parent, fault);
        return CommandResult::Faulted;
    } catch (const Cancelled&) {
        return CommandResult::Cancelled;
    }
}

} // namespace rlc
