#include "whole_file.h"

#include "controls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::WholeFile)
};

constexpr qint64 kSlack = 64 * 1024; // bytes beyond the file's own that a disk must have left for it to count as not full

// A write that stops short on a full disk comes back without a reason of its own: name it.
QString WriteFailureReason(const QString& fileName, qint64 bytes, const QString& reason)
{
    const QStorageInfo storage(QFileInfo(fileName).absolutePath());
    if (storage.isValid() && storage.bytesAvailable() < bytes + kSlack)
        return Tr::tr("lo spazio sul disco è esaurito");
    return reason;
}

} // namespace

void ReportWriteFailure(QWidget* parent, const QString& fileName, const QString& reason)
{
    QString why = reason.trimmed();
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    ReportMessage(parent,
                  Tr::tr("Impossibile salvare il file \"%1\": %2.").arg(QDir::toNativeSeparators(fileName), why));
}

bool WriteWholeFile(QWidget* parent, const QString& fileName, const ContentWriter& write)
{
    if (QFileInfo(fileName).isDir()) {
        ReportWriteFailure(parent, fileName, Tr::tr("con questo nome c'è già una cartella"));
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        ReportWriteFailure(parent, fileName, file.errorString());
        return false;
    }
    QString reason;
    if (!write(file, reason)) {
        reason = WriteFailureReason(fileName, file.pos(), reason.isEmpty() ? file.errorString() : reason);
        file.cancelWriting();
        ReportWriteFailure(parent, fileName, reason);
        return false;
    }
    const qint64 bytes = file.pos();
    if (!file.commit()) {
        ReportWriteFailure(parent, fileName, WriteFailureReason(fileName, bytes, file.errorString()));
        return false;
    }
    return true;
}

} // namespace rlc
