// `rlc_circuit --calcola` at the defaults as a whole process, from its start to its end, against a program of the
// engine alone doing the same; the two run in random interleaving, repetition by repetition, so that each pair meets
// the same machine.

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// Runs `program` with `arguments`, standard output to /dev/null, to its end; false where it did not end with 0.
bool RunToEnd(const char* program, std::vector<std::string> arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_CalcolaProcess(benchmark::State& state)
{
    for (auto _ : state)
        if (!RunToEnd(RLC_CIRCUIT, {"--calcola"}))
            state.SkipWithError("rlc_circuit --calcola failed");
}

void BM_EngineOnlyProcess(benchmark::State& state)
{
    for (auto _ : state)
        if (!RunToEnd(RLC_ENGINE_COMPUTE, {}))
            state.SkipWithError("the engine-only program failed");
}

void Repeated(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->MinTime(0.2);
}

BENCHMARK(BM_CalcolaProcess)->Apply(Repeated);
BENCHMARK(BM_EngineOnlyProcess)->Apply(Repeated);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    std::printf("target: BM_CalcolaProcess / BM_EngineOnlyProcess at most 2.5\n");
    rlc::bench::RatioReporter reporter(
        std::vector<std::pair<std::string, std::string>>{{"BM_CalcolaProcess", "BM_EngineOnlyProcess"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
