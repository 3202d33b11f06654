// A window's registration in a study: its keys given on Attach, taken back when it goes, and nothing left behind
// whichever of the two goes first.

#include "study/part_registration.h"
#include "study/study_session.h"

#include <QTest>

#include <memory>

namespace {

// A part that keeps the resonance range's first bound and counts how often the session reads and writes it.
class RangePart : public rlc::StudyPart {
public:
    void SaveInto(rlc::Study& study) const override
    {
        ++saves;
        study.resonance.from = from;
    }

    void LoadFrom(const rlc::Study& study) override
    {
        ++loads;
        from = study.resonance.from;
    }

    std::string from;
    mutable int saves = 0;
    int loads = 0;
};

} // namespace

class PartRegistrationTest : public QObject {
    Q_OBJECT

private slots:
    void attachGivesThePartItsKeysOnce()
    {
        rlc::StudySession session(nullptr);
        rlc::Study study;
        study.resonance.from = "12";
        session.Open(QStringLiteral("lezione.rlcstudio"), study);
        RangePart part;
        rlc::PartRegistration registration(part);
        QCOMPARE(registration.session(), nullptr);
        registration.Attach(&session);
        registration.Attach(&session);
        QCOMPARE(registration.session(), &session);
        QCOMPARE(part.loads, 1);
        QCOMPARE(part.from, std::string("12"));
        part.from = "15";
        QCOMPARE(session.Capture().resonance.from, std::string("15"));
        QCOMPARE(part.saves, 1);
    }

    void aNullSessionLeavesThePartInNone()
    {
        RangePart part;
        rlc::PartRegistration registration(part);
        registration.Attach(nullptr);
        QCOMPARE(registration.session(), nullptr);
        QCOMPARE(part.loads, 0);
        rlc::StudySession session(nullptr);
        registration.Attach(&session);
        QCOMPARE(registration.session(), &session);
        QCOMPARE(part.loads, 1);
    }

    void thePartThatGoesLeavesItsKeysAndIsAskedNoMore()
    {
        rlc::StudySession session(nullptr);
        RangePart part;
        {
            rlc::PartRegistration registration(part);
            registration.Attach(&session);
            part.from = "20";
        }
        QCOMPARE(part.saves, 1);
        // The study still writes the range of the window that closed, without asking the window.
        QCOMPARE(session.Capture().resonance.from, std::string("20"));
        QCOMPARE(part.saves, 1);
    }

    void aSessionThatGoesFirstLeavesNothingToRemove()
    {
        RangePart part;
        rlc::PartRegistration registration(part);
        {
            auto session = std::make_unique<rlc::StudySession>(nullptr);
            registration.Attach(session.get());
        }
        QCOMPARE(registration.session(), nullptr);
        QCOMPARE(part.saves, 0);
    }
};

QTEST_MAIN(PartRegistrationTest)
#include "part_registration_test.moc"
