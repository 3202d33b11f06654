#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QWidget;

namespace rlc {

/// Writes the content of a file into `device`; false, with `reason` set, when it cannot.
using ContentWriter = std::function<bool(QIODevice& device, QString& reason)>;

/// Writes `fileName` whole or not at all; on any failure reports one message naming the file and the reason, and
/// leaves whatever was there before.
bool WriteWholeFile(QWidget* parent, const QString& fileName, const ContentWriter& write);

/// Reports that `fileName` could not be written, for `reason`.
void ReportWriteFailure(QWidget* parent, const QString& fileName, const QString& reason);

} // namespace rlc
