/*
 * Mounts a tmpfs over a temporary folder with the system's mount command and unmounts it on
 * destruction.
 */
#include "tmpfs_mount.h"

#include <QProcess>

namespace rlc::testing_support {

TmpfsMount::TmpfsMount(const QString& options)
{
    m_ok = m_dir.isValid() &&
           QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                       options, QStringLiteral("tmpfs"), m_dir.path()}) == 0;
}

TmpfsMount::~TmpfsMount()
{
    // Runs before m_dir is destroyed, so the folder is no longer a mount point when QTemporaryDir
    // removes it.
    if (m_ok)
        QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
}

} // namespace rlc::testing_support
