#pragma once

// A window's place among a study's parts, held for as long as the window lives.

#include "study/study_session.h"

#include <QPointer>

namespace rlc {

/// Keeps one part in one study session: added on Attach, removed (its keys left in the study) on destruction. A
/// session that goes first takes the part with it, and the registration then removes nothing. Declared as the last
/// member of its window, it goes before the window's other members, which the part's SaveInto may read.
class PartRegistration {
public:
    /// Holds `part` in no session yet.
    explicit PartRegistration(StudyPart& part) : m_part(part) {}

    /// Removes the part from its session, if both are still there.
    ~PartRegistration()
    {
        if (m_session)
            m_session->RemovePart(&m_part);
    }

    PartRegistration(const PartRegistration&) = delete;
    PartRegistration& operator=(const PartRegistration&) = delete;

    /// Adds the part to `session` (which gives it its keys) when it is in none yet; a null session leaves it in none.
    void Attach(StudySession* session)
    {
        if (m_session || !session)
            return;
        m_session = session;
        m_session->AddPart(&m_part);
    }

    /// Returns the session the part is in, or null.
    StudySession* session() const { return m_session; }

private:
    StudyPart& m_part;
    QPointer<StudySession> m_session;
};

} // namespace rlc
