/*
 * Turns the command line's study into bytes in memory, then has WriteFile call back with an open
 * device, where the bytes are either written whole or refused with a reason.
 */
#include "study_batch.h"

#include "command_line.h"
#include "io/study_file.h"
#include "standard_streams.h"
#include "files/whole_file.h"

#include <QIODevice>

namespace rlc {

int SaveStudy(const CommandLine& commandLine)
{
    const std::string bytes = WriteStudy(commandLine.study);
    const WriteOutcome outcome =
        WriteFile(nullptr, *commandLine.saveStudyFile, [&](QIODevice& device, QString& reason) {
            if (const std::string tooLarge = StudyTooLargeToSave(bytes); !tooLarge.empty()) {
                reason = QString::fromStdString(tooLarge); // nothing is written: a file it would refuse helps no one
                return false;
            }
            // A short write fails too: QIODevice::write returns the bytes taken, or -1, and only
            // the full count passes.
            if (device.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()))
                return true;
            reason = device.errorString();
            return false;
        });
    return outcome == WriteOutcome::Written ? 0 : 1;
}

} // namespace rlc
