#include "files/whole_file.h"

#include "core/number_text.h"
#include "core/utf8.h"
#include "text/message_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rlc {

namespace {

// The reasons a write fails, in Italian, translated in the context rlc::WholeFile.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::WholeFile)
};

constexpr qsizetype kPiece = 1 << 16;   // bytes gathered before they go to the system
constexpr int kMaxLinks = 40;            // symbolic links followed before giving up, as the kernel does
constexpr qsizetype kNameMax = NAME_MAX; // bytes in one component of a path
constexpr qsizetype kRandomPart = 7;     // ".XXXXXX" after a temporary's base
constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// ---- What a signal handler may touch: lock-free atomics and fixed buffers ----

struct PendingTemporary {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 armed: only an armed one is removed
    int folder = -1;
    std::array<char, kNameMax + 1> name{};
};

std::array<PendingTemporary, 4> g_pending;
std::atomic<int> g_signal{0};
std::atomic<int> g_scopes{0};
std::atomic<bool> g_installed{false};

static_assert(std::atomic<int>::is_always_lock_free);

void RemovePendingTemporaries() noexcept
{
    for (PendingTemporary& pending : g_pending)
        if (pending.state.load() == 2)
            unlinkat(pending.folder, pending.name.data(), 0);
}

[[noreturn]] void EndBySignal(int signal) noexcept
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void OnInterrupt(int signal)
{
    const int saved = errno;
    RemovePendingTemporaries();
    const bool second = g_signal.exchange(signal) != 0;
    if (second || g_scopes.load() == 0)
        EndBySignal(signal);
    errno = saved;
}

// Holds a temporary's name where the signal handler finds it, for as long as the name exists in the folder.
class RegisteredName {
public:
    RegisteredName() = default;
    RegisteredName(const RegisteredName&) = delete;
    RegisteredName& operator=(const RegisteredName&) = delete;
    ~RegisteredName() { Clear(); }

    void Set(int folder, const QByteArray& name) noexcept
    {
        Clear();
        for (PendingTemporary& pending : g_pending) {
            int free = 0;
            if (!pending.state.compare_exchange_strong(free, 1))
                continue;
            pending.folder = folder;
            const auto length = static_cast<std::size_t>(std::min(name.size(), kNameMax));
            std::memcpy(pending.name.data(), name.constData(), length);
            pending.name[length] = '\0';
            pending.state.store(2);
            m_slot = &pending;
            return;
        }
    }

    void Clear() noexcept
    {
        if (m_slot)
            m_slot->state.store(0);
        m_slot = nullptr;
    }

private:
    PendingTemporary* m_slot = nullptr;
};

// ---- Names as bytes ----

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray BaseOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

QByteArray TemporaryName(const QByteArray& base)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    QByteArray name = base.left(kNameMax - kRandomPart) + '.';
    for (qsizetype k = 1; k < kRandomPart; ++k)
        name += kLetters[random() % (sizeof(kLetters) - 1)];
    return name;
}

// Returns the real path of a folder, or an empty one where it has none.
QByteArray RealFolder(const QByteArray& folder)
{
    char* real = realpath(folder.constData(), nullptr);
    if (!real)
        return {};
    QByteArray path(real);
    std::free(real);
    return path;
}

// Tells whether a real path lies in /proc, where /dev/stdout and /dev/fd/N lead: names of open descriptors.
bool InProc(const QByteArray& real) { return real == "/proc" || real.startsWith("/proc/"); }

// Returns the descriptor of this process that a name in /proc stands for, or -1.
int OwnDescriptor(const QByteArray& realFolder, const QByteArray& base)
{
    if (!realFolder.startsWith("/proc/" + QByteArray::number(getpid()) + '/') || !realFolder.endsWith("/fd"))
        return -1;
    bool number = false;
    const int fd = base.toInt(&number);
    return number && fd >= 0 ? fd : -1;
}

QByteArray ReadLink(const QByteArray& path)
{
    QByteArray target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = readlink(path.constData(), target.data(), static_cast<std::size_t>(target.size()));
        if (length < 0)
            return {};
        if (length < target.size())
            return target.left(length);
        target.resize(target.size() * 2);
    }
}

// What a name leads to once its symbolic links are followed.
struct Target {
    QByteArray path; // the name to open, or to replace
    bool exists = false;
    bool direct = false; // not a regular file: written as it is, never replaced
    int descriptor = -1; // this process's own descriptor the name stands for, written through a copy of it
    struct stat status {};
};

// Returns 0, or the errno value of the failure.
int Resolve(const QByteArray& given, Target& target)
{
    QByteArray path = given;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (lstat(path.constData(), &status) != 0) {
            if (errno != ENOENT)
                return errno;
            if (InProc(RealFolder(FolderOf(path))))
                return EBADF; // a descriptor that is not open
            target.path = path; // a new file, possibly where a dangling link points
            return 0;
        }
        if (!S_ISLNK(status.st_mode)) {
            target.path = path;
            target.exists = true;
            target.status = status;
            target.direct = !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
            return 0;
        }
        if (links == kMaxLinks)
            return ELOOP;
        if (const QByteArray folder = RealFolder(FolderOf(path)); InProc(folder)) {
            target.path = given;
            target.exists = true;
            target.direct = true;
            target.descriptor = OwnDescriptor(folder, BaseOf(path));
            return 0;
        }
        const QByteArray link = ReadLink(path);
        if (link.isEmpty())
            return errno;
        path = link.startsWith('/') ? link : FolderOf(path) + '/' + link;
    }
}

// ---- The device the content writers write into ----

class Descriptor {
public:
    explicit Descriptor(int fd = -1) noexcept : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }

    int get() const noexcept { return m_fd; }
    void Reset(int fd) noexcept
    {
        Close();
        m_fd = fd;
    }
    // Returns 0, or the errno value of a failed close (a network filesystem may report a write error only here).
    int Close() noexcept
    {
        if (m_fd < 0)
            return 0;
        const int result = close(std::exchange(m_fd, -1));
        return result == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int m_fd;
};

class TargetDevice : public QIODevice {
public:
    TargetDevice(int fd, const CancelCheck& cancelled) : m_fd(fd), m_cancelled(cancelled)
    {
        m_buffer.reserve(kPiece);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }

    // Hands what is gathered to the system; false once a write failed or the write was cancelled.
    bool Flush()
    {
        qsizetype done = 0;
        while (m_error == 0 && !m_stopped && done < m_buffer.size()) {
            const ssize_t n = ::write(m_fd, m_buffer.constData() + done, static_cast<std::size_t>(m_buffer.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno == EINTR)
                AskToStop();
            else
                Fail(n < 0 ? errno : EIO);
        }
        m_buffer.clear();
        return m_error == 0 && !m_stopped;
    }

    bool stopped() const noexcept { return m_stopped; }
    qint64 written() const noexcept { return m_written; }

    // Tells whether the writer or a signal asked to stop, and remembers it.
    bool AskToStop()
    {
        if (!m_stopped && ((m_cancelled && m_cancelled()) || InterruptRequested())) {
            m_stopped = true;
            setErrorString(Tr::tr("scrittura annullata"));
        }
        return m_stopped;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 length) override
    {
        if (m_error != 0 || AskToStop())
            return -1;
        m_buffer.append(data, static_cast<qsizetype>(length));
        m_written += length;
        if (m_buffer.size() >= kPiece && !Flush())
            return -1;
        return length;
    }

private:
    void Fail(int error)
    {
        m_error = error;
        setErrorString(SystemReason(error));
    }

    int m_fd;
    const CancelCheck& m_cancelled;
    QByteArray m_buffer;
    qint64 m_written = 0;
    int m_error = 0;
    bool m_stopped = false;
};

// ---- The temporary that replaces a regular file ----

class Temporary {
public:
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() { Abandon(); }

    // Makes it in `folder`, as an anonymous file where the filesystem has them; returns 0 or errno.
    int Create(int folder, const QByteArray& base, mode_t mode)
    {
        m_folder = folder;
        m_base = base;
        const int anonymous = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (anonymous >= 0) {
            m_fd.Reset(anonymous);
            return 0;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = TemporaryName(base);
            // Known to the handler before it exists, so that no moment leaves it behind.
            m_registered.Set(folder, name);
            const int fd = openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                m_fd.Reset(fd);
                m_name = name;
                return 0;
            }
            const int error = errno;
            m_registered.Clear();
            if (error != EEXIST)
                return error;
        }
        return EEXIST;
    }

    int fd() const noexcept { return m_fd.get(); }

    // Gives the finished content the owner, group and mode of `status`, as far as the writer may.
    void TakeAttributes(const struct stat& status) const noexcept
    {
        if (fchown(fd(), status.st_uid, status.st_gid) != 0)
            static_cast<void>(fchown(fd(), static_cast<uid_t>(-1), status.st_gid));
        // After the owner: a change of owner clears setuid and setgid.
        static_cast<void>(fchmod(fd(), status.st_mode & 07777));
    }

    // Puts the content in place of the base name; returns 0 or errno.
    int Replace()
    {
        if (m_name.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd());
            int error = EEXIST;
            for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
                const QByteArray name = TemporaryName(m_base);
                m_registered.Set(m_folder, name);
                if (linkat(AT_FDCWD, self.constData(), m_folder, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                    m_name = name;
                    error = 0;
                } else {
                    error = errno;
                    m_registered.Clear();
                }
            }
            if (error != 0)
                return error;
        }
        if (renameat(m_folder, m_name.constData(), m_folder, m_base.constData()) != 0)
            return errno;
        m_registered.Clear();
        m_name.clear();
        return m_fd.Close();
    }

    // Copies the content over the file `target` names, which keeps its inode and so every link; returns 0 or errno.
    int CopyOver(const QByteArray& target, const struct stat& status, qint64 size)
    {
        Descriptor out(openat(AT_FDCWD, target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (out.get() < 0)
            return errno;
        off_t from = 0, to = 0;
        while (from < size) {
            const ssize_t n = copy_file_range(fd(), &from, out.get(), &to, static_cast<std::size_t>(size - from), 0);
            if (n > 0)
                continue;
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || !CopyByHand(out.get(), from, to, size))
                return n == 0 ? EIO : errno;
        }
        if (ftruncate(out.get(), size) != 0)
            return errno;
        // Writing clears setuid and setgid for a writer without the right to keep them: set them back where it may.
        static_cast<void>(fchmod(out.get(), status.st_mode & 07777));
        if (fsync(out.get()) != 0 && errno != EINVAL)
            return errno;
        return out.Close();
    }

    void Abandon() noexcept
    {
        if (!m_name.isEmpty())
            unlinkat(m_folder, m_name.constData(), 0);
        m_registered.Clear();
        m_name.clear();
        m_fd.Close();
    }

private:
    // The copy where the kernel cannot do it; false with errno set on a failure.
    bool CopyByHand(int out, off_t& from, off_t& to, qint64 size) const
    {
        std::array<char, kPiece> piece{};
        while (from < size) {
            const ssize_t n = pread(fd(), piece.data(), piece.size(), from);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = pwrite(out, piece.data() + done, static_cast<std::size_t>(n - done), to);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return false;
                done += w;
                to += w;
            }
            from += n;
        }
        return true;
    }

    Descriptor m_fd;
    int m_folder = -1;
    QByteArray m_base;
    QByteArray m_name; // empty while the temporary is anonymous
    RegisteredName m_registered;
};

// Writes the content into `device`; returns the outcome with `reason` set on a failure.
WriteOutcome WriteContent(TargetDevice& device, const ContentWriter& write, QString& reason)
{
    const bool written = write(device, reason) && device.Flush();
    if (device.stopped() || device.AskToStop())
        return WriteOutcome::Cancelled;
    if (!written) {
        if (reason.isEmpty())
            reason = device.errorString();
        return WriteOutcome::Failed;
    }
    return WriteOutcome::Written;
}

WriteOutcome WriteDirectly(const Target& target, const ContentWriter& write, const CancelCheck& cancelled,
                           QString& reason)
{
    const QByteArray& path = target.path;
    Descriptor fd;
    // One of this process's descriptors is written where it stands, as a shell redirection left it: no reopening
    // (a socket cannot be reopened), no truncation of a file opened for appending.
    if (target.descriptor >= 0) {
        fd.Reset(fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0));
        if (fd.get() < 0) {
            reason = SystemReason(errno);
            return WriteOutcome::Failed;
        }
    }
    // Opening a FIFO waits for its reader: a signal or a cancel may end the wait.
    while (fd.get() < 0) {
        const int opened = openat(AT_FDCWD, path.constData(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (opened >= 0) {
            fd.Reset(opened);
            break;
        }
        if (errno != EINTR) {
            reason = SystemReason(errno);
            return WriteOutcome::Failed;
        }
        if ((cancelled && cancelled()) || InterruptRequested())
            return WriteOutcome::Cancelled;
    }
    TargetDevice device(fd.get(), cancelled);
    const WriteOutcome outcome = WriteContent(device, write, reason);
    if (outcome != WriteOutcome::Written)
        return outcome;
    if (const int error = fd.Close()) {
        reason = SystemReason(error);
        return WriteOutcome::Failed;
    }
    return WriteOutcome::Written;
}

WriteOutcome ReplaceRegular(const Target& target, const ContentWriter& write, const CancelCheck& cancelled,
                            QString& reason)
{
    const auto failed = [&](int error) {
        reason = SystemReason(error);
        return WriteOutcome::Failed;
    };
    if (target.exists && faccessat(AT_FDCWD, target.path.constData(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES && (target.status.st_mode & 0222) == 0) {
            reason = Tr::tr("il file è di sola lettura");
            return WriteOutcome::Failed;
        }
        return failed(errno);
    }
    const Descriptor folder(openat(AT_FDCWD, FolderOf(target.path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return failed(errno);
    Temporary temporary;
    // A new file takes the usual mode less the umask; a replaced one is private until it takes the old one's.
    if (const int error = temporary.Create(folder.get(), BaseOf(target.path), target.exists ? 0600 : 0666)) {
        // The folder is there, as it has just been opened: it takes no new file (as /proc's do not).
        if (error == ENOENT) {
            reason = Tr::tr("nella sua cartella non si può creare il file nuovo che lo sostituisce");
            return WriteOutcome::Failed;
        }
        return failed(error);
    }
    TargetDevice device(temporary.fd(), cancelled);
    const WriteOutcome outcome = WriteContent(device, write, reason);
    if (outcome != WriteOutcome::Written)
        return outcome;
    if (fsync(temporary.fd()) != 0 && errno != EINVAL)
        return failed(errno);
    if (target.exists && target.status.st_nlink > 1) {
        if (const int error = temporary.CopyOver(target.path, target.status, device.written()))
            return failed(error);
        return WriteOutcome::Written;
    }
    if (target.exists)
        temporary.TakeAttributes(target.status);
    if (const int error = temporary.Replace())
        return failed(error);
    return WriteOutcome::Written;
}

// Appends the bytes as \xNN.
void AppendEscaped(QString& text, const char* bytes, qsizetype count)
{
    for (qsizetype k = 0; k < count; ++k)
        text += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(bytes[k]), 2, 16, QLatin1Char('0'));
}

} // namespace

QString SystemReason(int error)
{
    switch (error) {
    case ENOENT: return Tr::tr("la cartella non esiste");
    case EACCES:
    case EPERM: return Tr::tr("permesso negato");
    case ENOSPC:
    case EDQUOT: return Tr::tr("lo spazio sul disco è esaurito");
    case EROFS: return Tr::tr("il file system è in sola lettura");
    case ENAMETOOLONG: return Tr::tr("il nome è troppo lungo");
    case EISDIR: return Tr::tr("con questo nome c'è già una cartella");
    case ENOTDIR: return Tr::tr("una parte del percorso non è una cartella");
    case ENXIO: return Tr::tr("con questo nome c'è qualcosa che non è un file e in cui non si può scrivere");
    case ELOOP: return Tr::tr("il nome passa per troppi collegamenti simbolici");
    case EBADF: return Tr::tr("il descrittore di file non è aperto");
    default: break;
    }
    std::array<char, 256> text{};
    return QString::fromLocal8Bit(strerror_r(error, text.data(), text.size()));
}

QString DisplayFileName(const QByteArray& path)
{
    QString shown;
    for (qsizetype at = 0; at < path.size();) {
        const CodePoint c =
            DecodeUtf8(std::string_view(path.constData() + at, static_cast<std::size_t>(path.size() - at)));
        const qsizetype length = c.wellFormed ? static_cast<qsizetype>(c.length) : 0;
        const char32_t point = c.value;
        if (length == 0 || point < 0x20 || (point >= 0x7f && point < 0xa0)) {
            AppendEscaped(shown, path.constData() + at, std::max<qsizetype>(length, 1));
            at += std::max<qsizetype>(length, 1);
            continue;
        }
        if (detail::NamedInQuotes(point)) {
            // Raw, it would hide, or turn the name and the message around it right to left.
            shown += QLatin1Char('<') + QString::fromStdString(detail::CodePointName(point)) + QLatin1Char('>');
            at += length;
            continue;
        }
        shown += QString::fromUtf8(path.constData() + at, length);
        at += length;
    }
    return shown;
}

void ReportWriteFailure(QWidget* parent, const QString& fileName, const QString& reason)
{
    QString why = reason.trimmed();
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    ReportMessage(parent,
                  Tr::tr("Impossibile salvare il file \"%1\": %2.").arg(QDir::toNativeSeparators(fileName), why));
}

WriteOutcome WriteFile(QWidget* parent, const QByteArray& path, const ContentWriter& write, const CancelCheck& cancelled)
{
    const InterruptibleScope scope;
    QString reason;
    WriteOutcome outcome = WriteOutcome::Failed;
    Target target;
    // "-" is the command line's name for standard output: written where it stands, reported by that name.
    const QByteArray resolved = path == "-" ? QByteArrayLiteral("/dev/stdout") : path;
    if (path.isEmpty())
        reason = Tr::tr("il nome del file è vuoto");
    else if (const int error = Resolve(resolved, target))
        reason = SystemReason(error);
    else if (target.exists && S_ISDIR(target.status.st_mode))
        reason = SystemReason(EISDIR);
    else if (target.direct)
        outcome = WriteDirectly(target, write, cancelled, reason);
    else
        outcome = ReplaceRegular(target, write, cancelled, reason);
    if (outcome == WriteOutcome::Failed)
        ReportWriteFailure(parent, DisplayFileName(path), reason);
    return outcome;
}

bool WriteWholeFile(QWidget* parent, const QString& fileName, const ContentWriter& write)
{
    return WriteFile(parent, QFile::encodeName(fileName), write) == WriteOutcome::Written;
}

void InstallInterruptCleanup()
{
    if (g_installed.exchange(true))
        return;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signal : kInterruptSignals)
        sigaddset(&action.sa_mask, signal);
    // No SA_RESTART: a write blocked on a FIFO returns, so that it can be cancelled.
    action.sa_flags = 0;
    for (const int signal : kInterruptSignals)
        sigaction(signal, &action, nullptr);
}

bool InterruptRequested() noexcept { return g_signal.load() != 0; }

InterruptibleScope::InterruptibleScope() noexcept { g_scopes.fetch_add(1); }

InterruptibleScope::~InterruptibleScope()
{
    if (g_scopes.fetch_sub(1) == 1 && g_signal.load() != 0)
        EndBySignal(g_signal.load());
}

} // namespace rlc
