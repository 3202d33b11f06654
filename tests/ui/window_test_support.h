#pragma once

#include "memory_probe_guard.h"
#include "controls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

namespace rlc::testing_support {

/// Records every fault message instead of opening a message box, for as long as it lives.
class FaultRecorder {
public:
    FaultRecorder()
    {
        m_previous = SetFaultReporter([this](QWidget*, const QString& message) { m_messages.append(message); });
    }
    ~FaultRecorder() { SetFaultReporter(m_previous); }
    FaultRecorder(const FaultRecorder&) = delete;
    FaultRecorder& operator=(const FaultRecorder&) = delete;

    const QStringList& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    FaultReporter m_previous;
    QStringList m_messages;
};

/// Lets deleteLater() and WA_DeleteOnClose take effect.
inline void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace rlc::testing_support
