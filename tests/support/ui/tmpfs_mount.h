#pragma once

#include <QString>
#include <QTemporaryDir>

namespace rlc::testing_support {

/// A folder on a tmpfs of its own, mounted with `options` for as long as this lives; needs the right to mount.
class TmpfsMount {
public:
    explicit TmpfsMount(const QString& options);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    /// Returns whether the mount succeeded.
    bool ok() const { return m_ok; }

    /// Returns the mounted folder.
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

} // namespace rlc::testing_support
