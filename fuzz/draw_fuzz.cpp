// Fuzzed samples, N, NP, slot, peak, plot size and pointer positions through the slot and steady-state polylines
// and the read-out: no crash, no point that is not finite handed to the painter, a read-out empty or well-formed.
//
// Layout: N from a 16-bit word (bytes 0-1, minus 3), NP from a 24-bit word (bytes 2-4), k from a 16-bit word
// (bytes 5-6), peak, f, x and y as doubles and floats (bytes 7-30), width and height from 16-bit words (bytes
// 31-34), the device pixel ratio from byte 35; the rest are the samples as doubles, repeated to fill N + 2.

#include "core/fault.h"
#include "plot/drawn_graph.h"
#include "fuzz_checks.h"
#include "plot/trace.h"

#include <QRegularExpression>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using rlc::fuzzing::Require;

constexpr std::size_t kHeaderSize = 36;
constexpr std::int32_t kMaxN = 20000; // keeps one input to a few milliseconds

template <class T>
T Read(const std::array<std::uint8_t, kHeaderSize>& bytes, std::size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

void CheckPolyline(const QPolygonF& points)
{
    for (const QPointF& point : points)
        Require(std::isfinite(point.x()) && std::isfinite(point.y()));
}

void CheckFault(const rlc::Fault& fault)
{
    Require(fault.kind() == rlc::FaultKind::Overflow);
    Require(std::string_view(fault.what()).starts_with("Overflow nel disegno del periodo "));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, kHeaderSize> header{};
    std::memcpy(header.data(), data, std::min(size, header.size()));
    const std::int32_t N = std::int32_t{Read<std::uint16_t>(header, 0)} % (kMaxN + 4) - 3;
    const std::int32_t NP = static_cast<std::int32_t>(Read<std::uint32_t>(header, 1) >> 8) - 1;
    const std::int32_t k = std::int32_t{Read<std::uint16_t>(header, 5)} % 64 + 1;
    const double peak = Read<double>(header, 7);
    const double f = Read<double>(header, 15);
    const float x = Read<float>(header, 23);
    const float y = Read<float>(header, 27);
    const double width = 1 + Read<std::uint16_t>(header, 31) % 2000;
    const double height = 1 + Read<std::uint16_t>(header, 33) % 2000;
    const double ratio = 1.0 + header[35] % 8 * 0.25;

    std::vector<double> iserie(static_cast<std::size_t>(std::max(N + 2, 0)));
    const std::size_t values = size > kHeaderSize ? (size - kHeaderSize) / sizeof(double) : 0;
    for (std::size_t j = 0; j < iserie.size() && values > 0; ++j)
        std::memcpy(&iserie[j], data + kHeaderSize + (j % values) * sizeof(double), sizeof(double));

    const rlc::PlotGeometry geometry{QSizeF(width, height), ratio};
    for (bool reduce : {true, false}) {
        try {
            CheckPolyline(rlc::SlotPolyline(iserie, {.N = N, .NP = NP}, k, peak, geometry, reduce));
        } catch (const rlc::Fault& fault) {
            CheckFault(fault);
        }
    }
    try {
        for (const QPolygonF& points : rlc::SteadyStatePolylines(iserie, {.N = N, .NP = NP}, peak, geometry))
            CheckPolyline(points);
    } catch (const rlc::Fault& fault) {
        CheckFault(fault);
    }

    static const QRegularExpression kReadout(QStringLiteral("^t= -?\\d+\\.\\d\\dusec ; iserie\\(t\\) = -?\\d+\\.\\d\\dA$"));
    rlc::DrawnGraph transient, steady;
    for (rlc::DrawnGraph* drawn : {&transient, &steady}) {
        drawn->description.parameters.N = N;
        drawn->description.parameters.NP = NP;
        drawn->description.parameters.f = f;
    }
    transient.slotPeaks = {peak, -peak, peak * 2.0};
    steady.slotPeaks = {peak};
    for (const rlc::DrawnGraph* drawn : {&transient, &steady}) {
        const QString text = drawn->ReadoutText(x, y);
        Require(text.isEmpty() || kReadout.match(text).hasMatch());
    }
    Require(rlc::DrawnGraph{}.ReadoutText(x, y).isEmpty());
    return 0;
}
