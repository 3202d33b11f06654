/*
 * Turns a file of measurements into fitted circuit values, as text and, when asked for, CSV files
 * of the residuals. RunFitBatch drives the run: the table is read first, then the circuit's
 * fields, and both feed the fit, whose result is printed before any file is written. Failures to
 * read, to parse the fields or to fit become a message and an exit status here. The command line
 * must hold both the measurements file and the choice of free values, since both optionals are
 * dereferenced unchecked.
 */
#include "fit_batch.h"

#include "analysis/circuit_fit.h"
#include "command_line.h"
#include "core/fault.h"
#include "core/memory_guard.h"
#include "core/number_text.h"
#include "files/read_file.h"
#include "files/whole_file.h"
#include "io/csv_dialect.h"
#include "io/measurement_table.h"
#include "standard_streams.h"
#include "view/measurement_texts.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>

#include <string>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    // The strings are looked up under the context rlc::CommandLine, not under this struct's name,
    // so changing it would lose their translations.
    Q_DECLARE_TR_FUNCTIONS(rlc::CommandLine)
};

constexpr int kFailed = 1;
constexpr int kUnreadable = 2;

} // namespace

std::optional<MeasurementTable> ReadMeasurementsFile(const CommandLine& commandLine, QString& why)
{
    const QString name = QFile::decodeName(*commandLine.measurementsFile);
    // Bounded, so that /dev/zero or an endless pipe is refused instead of taking the memory.
    const std::optional<QByteArray> bytes =
        ReadNamedFile(*commandLine.measurementsFile, kMeasurementMaxBytes, FileKind::Stream, why);
    // `why` comes in holding the bare reason and goes out wrapped with the file's name.
    if (!bytes) {
        why = Tr::tr("%1: il file delle misure non si apre: %2").arg(name, why);
        return std::nullopt;
    }
    // A file of exactly the bound passes. The shift by 20 turns bytes into the message's MB, so
    // 1048576 would show as 1.
    if (static_cast<std::uint64_t>(bytes->size()) > kMeasurementMaxBytes) {
        why = Tr::tr("%1: il file delle misure supera i %2 MB").arg(name).arg(kMeasurementMaxBytes >> 20);
        return std::nullopt;
    }
    try {
        // Eight times the file's size is asked for before parsing starts: 10 MB of text counts as
        // 80 MB.
        CheckMemory(static_cast<std::uint64_t>(bytes->size()) * 8, "le misure", " (" + name.toStdString() + ").");
        return ReadMeasurementTable(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())),
                                    commandLine.columns);
    } catch (const MeasurementReadError& error) {
        why = name + QStringLiteral(": ") + QString::fromUtf8(error.what());
    } catch (const Fault& fault) {
        why = name + QStringLiteral(": ") + QString::fromUtf8(fault.what());
    }
    return std::nullopt;
}

FitMeasurements MeasurementsForFit(const MeasurementTable& table)
{
    FitMeasurements measurements;
    // Each flag is one side of a two-way choice: any other kind or quantity gives false.
    measurements.waveform = table.columns.kind == MeasurementKind::Waveform;
    measurements.resistorVoltage = table.columns.quantity == MeasuredQuantity::ResistorVoltage;
    measurements.x = table.x;
    measurements.y = table.y;
    measurements.uncertainty = table.uncertainty;
    return measurements;
}

int RunFitBatch(const CommandLine& commandLine)
{
    QString why;
    const std::optional<MeasurementTable> table = ReadMeasurementsFile(commandLine, why);
    // The file is judged before the fields, so when both are bad the status is 2.
    if (!table) {
        PrintError(QStringLiteral("rlc_circuit: ") + why + QLatin1Char('\n'));
        return kUnreadable;
    }
    FitSetup setup;
    try {
        setup.circuit = ReadCircuitParameters(commandLine.texts);
    } catch (const Fault& fault) {
        PrintError(QString::fromUtf8(fault.what()) + QLatin1Char('\n'));
        return kFailed;
    }
    setup.free = *commandLine.fitFree;
    // Needs the circuit already read: with R at 100 ohm and no --r-misura, this is 100.
    setup.measuringResistor = commandLine.measuringResistor.value_or(setup.circuit.R);
    const FitMeasurements measurements = MeasurementsForFit(*table);
    try {
        const FitResult result = FitCircuit(measurements, setup);
        QString out;
        for (const std::string& line : DescribeFit(result, measurements))
            out += QString::fromStdString(line) + QLatin1Char('\n');
        PrintResult(commandLine, out);
        // The window's "Esporta misure e residui...", byte for byte, in either of its save dialog's formats.
        const std::string csv = ResidualsCsv(result, measurements);
        // The pairs point at the command line's own optionals. The plain file goes first, and if
        // it fails the Italian one is not attempted.
        for (const auto& [file, dialect] :
             {std::pair{&commandLine.csvFile, CsvDialect::Plain}, {&commandLine.csvItFile, CsvDialect::Italian}}) {
            if (!*file)
                continue;
            const std::string text = ToCsvDialect(csv, dialect);
            const WriteOutcome written = WriteFile(nullptr, **file, [&text](QIODevice& device, QString& reason) {
                // A short write counts as a failure too, with the device's reason passed back.
                if (device.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()))
                    return true;
                reason = device.errorString();
                return false;
            });
            if (written != WriteOutcome::Written)
                return kFailed;
        }
    } catch (const FitError& error) {
        PrintError(Tr::tr("rlc_circuit: l'adattamento non riesce: %1\n").arg(QString::fromUtf8(error.what())));
        return kFailed;
    }
    return 0;
}

} // namespace rlc
