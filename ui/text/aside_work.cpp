#include "text/aside_work.h"

#include <chrono>
#include <exception>
#include <future>
#include <thread>

namespace rlc {

namespace {

constexpr std::chrono::milliseconds kPollInterval(5); // as often as the sweep's lanes ask for a cancel

} // namespace

void RunAside(const AsideWork& work, const ProgressCallback& progress)
{
    StopFlag stop{false};
    std::packaged_task<void()> task([&] { work(stop); });
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    // The thread is joined on every way out, a throwing progress included: the work uses this frame's flag.
    struct Join {
        std::thread& thread;
        StopFlag& stop;
        ~Join()
        {
            stop = true;
            thread.join();
        }
    } join{thread, stop};
    // Asked once before the first wait, so that a cancel made already is heard however short the work.
    do
        if (progress && !progress(1.0, 1))
            throw Cancelled();
    while (done.wait_for(kPollInterval) != std::future_status::ready);
    done.get();
}

} // namespace rlc
