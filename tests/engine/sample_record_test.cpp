/*
 * Checks that recorded samples come back from their CSV text with the same bits. A run fills
 * SampleBuffers, SampleRecord copies a period out of them at each Append, and WriteCsv hands over
 * the text in pieces, which are joined and parsed again. How much a record keeps is settled at
 * construction from the free memory: the periods asked for, the last one alone, or nothing. The
 * memory tests therefore limit the probe just while the record is built.
 */
#include "circuit_parameters.h"
#include "csv_checks.h"
#include "memory_probe_guard.h"
#include "period_stepper.h"
#include "sample_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using rlc::CircuitParameters;
using rlc::SampleBuffers;
using rlc::SampleRecord;
using rlc::testing_support::CsvTable;
using rlc::testing_support::MemoryProbeGuard;
using rlc::testing_support::Number;
using rlc::testing_support::ParseCsv;
using rlc::testing_support::SampleRowDifference;

// Joins the pieces in the order they arrive. At least one is expected even from an empty record,
// which still has its header to write.
std::string Csv(const SampleRecord& record)
{
    std::string text;
    std::size_t pieces = 0;
    record.WriteCsv([&](std::string_view piece) {
        text += piece;
        ++pieces;
    });
    EXPECT_GE(pieces, 1u);
    return text;
}

CircuitParameters Defaults() { return rlc::ReadCircuitParameters(rlc::DefaultTexts()); }

TEST(SampleRecordTest, SteadyStatePeriodReadsBackBitForBit)
{
    const CircuitParameters p = Defaults();
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers buffers;
    rlc::RunSteadyState(p, dt, buffers);
    SampleRecord record(p.N, dt, 1, false);
    record.Append(1, buffers);

    const CsvTable table = ParseCsv(Csv(record));
    EXPECT_EQ(table.header, "t [s],e [V],iserie [A],vC [V],vL [V]");
    ASSERT_EQ(table.rows.size(), std::size_t(p.N));
    // Row j - 1 holds sample j, because samples count from 1; the first row is therefore at time
    // 0.
    for (std::size_t j = 1; j <= std::size_t(p.N); ++j)
        EXPECT_EQ(SampleRowDifference(table.rows[j - 1], 0, buffers, j, dt), "");
    EXPECT_EQ(table.rows.front()[0], "0");
}

TEST(SampleRecordTest, TransientKeepsEveryPeriodNumbered)
{
    CircuitParameters p = Defaults();
    p.N = 50;
    p.NP = 7;
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers buffers;
    SampleRecord record(p.N, dt, p.NP, true);
    std::vector<std::vector<double>> currents;
    rlc::RunTransient(p, dt, buffers, [&](std::int32_t k, double) {
        record.Append(k, buffers);
        // Samples 1 to N are copied out here because the next period overwrites the same buffers.
        currents.emplace_back(buffers.iserie().begin() + 1, buffers.iserie().begin() + 1 + p.N);
    });
    EXPECT_EQ(record.periods(), p.NP);
    EXPECT_TRUE(record.shortfall().empty());

    const CsvTable table = ParseCsv(Csv(record));
    EXPECT_EQ(table.header, "periodo,t [s],e [V],iserie [A],vC [V],vL [V]");
    ASSERT_EQ(table.rows.size(), std::size_t(p.NP) * std::size_t(p.N));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // Rows run through the samples of one period before the next: row 123 with N = 50 gives k
        // = 2 and j = 23, which is period 3, sample 24, at time 23 × dt.
        const std::size_t k = r / std::size_t(p.N), j = r % std::size_t(p.N);
        ASSERT_EQ(table.rows[r].size(), 6u);
        EXPECT_EQ(table.rows[r][0], std::to_string(k + 1));
        EXPECT_EQ(Number(table.rows[r][1]), double(j) * dt);
        EXPECT_EQ(Number(table.rows[r][3]), currents[k][j]) << r;
    }
}

TEST(SampleRecordTest, PeriodsThatDoNotFitLeaveTheLastOne)
{
    CircuitParameters p = Defaults();
    p.N = 100;
    p.NP = 1000;
    const double dt = rlc::ComputeTimeStep(p);
    std::optional<SampleRecord> record;
    {
        // Room for a few periods of 100 samples, not for a thousand.
        const MemoryProbeGuard limit(std::uint64_t{64 * 1024});
        // At four doubles a sample a period takes 3,200 bytes and a thousand take 3.2 MB, against
        // 64 KiB free. The optional lets the record outlive the guard, so the run that follows
        // sees the real memory again.
        record.emplace(p.N, dt, p.NP, true);
    }
    EXPECT_FALSE(record->keepsNothing());
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // those words.
    EXPECT_EQ(record->shortfall().rfind("Memoria insufficiente", 0), 0u) << record->shortfall();
    EXPECT_NE(record->shortfall().find("tutti i periodi"), std::string::npos) << record->shortfall();
    SampleBuffers buffers;
    std::vector<double> last;
    rlc::RunTransient(p, dt, buffers, [&](std::int32_t k, double) {
        record->Append(k, buffers);
        last.assign(buffers.iserie().begin() + 1, buffers.iserie().begin() + 1 + p.N);
    });
    // Later periods replace earlier ones, and the row keeps the number given to Append, 1000, not
    // its place in the record.
    EXPECT_EQ(record->periods(), 1);
    const CsvTable table = ParseCsv(Csv(*record));
    ASSERT_EQ(table.rows.size(), std::size_t(p.N));
    EXPECT_EQ(table.rows.front()[0], "1000");
    EXPECT_EQ(Number(table.rows.back()[3]), last.back());
}

TEST(SampleRecordTest, NotEvenOnePeriodFitsKeepsNothing)
{
    SampleBuffers buffers;
    buffers.Reallocate(1000);
    std::optional<SampleRecord> kept;
    {
        const MemoryProbeGuard limit(std::uint64_t{1024});
        kept.emplace(1000, 1e-6, 10, true);
    }
    SampleRecord& record = *kept;
    EXPECT_TRUE(record.keepsNothing());
    EXPECT_NE(record.shortfall().find("ultimo periodo"), std::string::npos) << record.shortfall();
    // A record without storage must accept Append and ignore it, so that a run need not know
    // whether anything is kept.
    record.Append(1, buffers);
    EXPECT_EQ(record.periods(), 0);
    EXPECT_EQ(ParseCsv(Csv(record)).rows.size(), 0u);
}

TEST(SampleRecordTest, ExtremeNumbersKeepTheirDigits)
{
    SampleBuffers buffers;
    buffers.Reallocate(3);
    // The largest magnitude, the smallest subnormal and a negative zero. The subnormal is written
    // as 5e-324, the shortest text that reads back as the same double.
    const double values[] = {-1.7976931348623157e308, 4.9406564584124654e-324, -0.0};
    for (std::size_t j = 1; j <= 3; ++j) {
        buffers.e()[j] = values[j - 1];
        buffers.iserie()[j] = 0.1 * double(j);
    }
    SampleRecord record(3, 1.0 / 3.0, 1, false);
    record.Append(1, buffers);
    const CsvTable table = ParseCsv(Csv(record));
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0][1], "-1.7976931348623157e+308");
    EXPECT_EQ(table.rows[1][1], "5e-324");
    EXPECT_EQ(table.rows[2][1], "-0");
    EXPECT_EQ(table.rows[1][0], "0.3333333333333333");
    // 0.1 × 3 is not the double nearest 0.3, and the text has to show the difference.
    EXPECT_EQ(table.rows[2][2], "0.30000000000000004");
}

} // namespace
