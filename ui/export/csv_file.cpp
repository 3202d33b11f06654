/*
 * Streams a produced CSV through the dialect writer into the device WriteFile supplies, turning
 * exceptions thrown on the way into a reason or a stopped flag.
 */
#include "export/csv_file.h"

#include "core/fault.h"
#include "core/memory_guard.h"
#include "files/whole_file.h"

#include <QIODevice>
#include <QString>

#include <string_view>

namespace rlc {

bool WriteCsvFileWith(const WorkRunner& run, QWidget* parent, const QByteArray& path, std::uint64_t bytes,
                      const CsvProducer& produce, CsvDialect dialect)
{
    bool written = false;
    run([&](const ProgressCallback& progress) {
        // Comes before WriteFile, so if this throws no file has been touched.
        CheckMemory(bytes, "l'esportazione dei campioni");
        bool stopped = false;
        const auto write = [&](QIODevice& device, QString& reason) {
            // The sink returns nothing to the producer, so a short write leaves it by this
            // exception, caught below.
            struct ShortWrite {};
            try {
                CsvDialectWriter rewritten(dialect, [&](std::string_view piece) {
                    if (device.write(piece.data(), static_cast<qint64>(piece.size())) !=
                        static_cast<qint64>(piece.size()))
                        throw ShortWrite{};
                });
                produce(rewritten.Sink(), progress);
                // Inside the try, so a short write while finishing is caught too.
                rewritten.Finish();
                return true;
            } catch (const ShortWrite&) {
                reason = device.errorString();
            } catch (const Cancelled&) {
                // Leaves the reason unset; WriteFile learns of the cancel by asking the second
                // lambda.
                stopped = true;
            } catch (const Fault& fault) {
                reason = QString::fromUtf8(fault.what());
            }
            return false;
        };
        written = WriteFile(parent, path, write, [&] { return stopped; }) == WriteOutcome::Written;
    });
    return written;
}

} // namespace rlc
