#pragma once

#include "memory_probe_guard.h"
#include "widgets/controls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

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

/// Returns the control of type T named `name` inside `parent`; ends the test run where there is none.
template <class T = QWidget>
T* Control(QWidget& parent, const char* name)
{
    T* widget = parent.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

/// Lets deleteLater() and WA_DeleteOnClose take effect.
inline void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace rlc::testing_support
