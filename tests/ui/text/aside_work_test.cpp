// Work run aside: its results and faults come back, the caller's progress is asked while it runs, and a cancel stops it.

#include "text/aside_work.h"

#include "core/fault.h"

#include <QTest>

#include <atomic>
#include <stdexcept>

namespace {

class AsideWorkTest : public QObject {
    Q_OBJECT

private slots:
    // The work must see the caller's progress answered while it runs: it waits for three answers, which a run in the
    // caller's own thread would never give it.
    void progressIsAskedWhileTheWorkRuns()
    {
        std::atomic<int> asked{0};
        int result = 0;
        rlc::RunAside(
            [&](const rlc::StopFlag&) {
                while (asked.load() < 3) {
                }
                result = 42;
            },
            [&](double done, std::int64_t total) {
                // The work's own progress is not known: all of the run before it is done.
                if (done != 1.0 || total != 1)
                    throw std::logic_error("progress told other than all done");
                ++asked;
                return true;
            });
        QCOMPARE(result, 42);
        QVERIFY(asked.load() >= 3);
    }

    void faultsComeBackToTheCaller()
    {
        bool raised = false;
        try {
            rlc::RunAside([](const rlc::StopFlag&) { throw rlc::Fault(rlc::FaultKind::Overflow, "troppo"); },
                          [](double, std::int64_t) { return true; });
        } catch (const rlc::Fault& fault) {
            raised = QByteArray(fault.what()).contains("troppo");
        }
        QVERIFY(raised);
    }

    // A cancel sets the flag the work waits for, and Cancelled follows once the work has ended.
    void cancelStopsTheWork()
    {
        std::atomic<bool> ended{false};
        bool cancelled = false;
        try {
            rlc::RunAside(
                [&](const rlc::StopFlag& stop) {
                    while (!stop.load()) {
                    }
                    ended = true;
                },
                [](double, std::int64_t) { return false; });
        } catch (const rlc::Cancelled&) {
            cancelled = true;
        }
        QVERIFY(cancelled);
        QVERIFY(ended.load());
    }

    void noProgressWaitsForTheWork()
    {
        int result = 0;
        rlc::RunAside([&](const rlc::StopFlag&) { result = 7; }, {});
        QCOMPARE(result, 7);
    }
};

} // namespace

QTEST_GUILESS_MAIN(AsideWorkTest)
#include "aside_work_test.moc"
