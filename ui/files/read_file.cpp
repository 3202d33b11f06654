/*
 * Opens a named file, checks on the open descriptor what it is, then gathers its bytes until end
 * of file or one byte past the caller's limit. Failures leave through an empty optional with an
 * Italian reason in `why`, while an empty file gives an empty array.
 */
#include "files/read_file.h"

#include "files/whole_file.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rlc {

namespace {

// The reasons a read fails, in Italian.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::ReadFile)
};

constexpr std::uint64_t kPiece = 1 << 16;

// Words two errors for a reader, since SystemReason speaks of ENOENT as a missing folder and of
// EISDIR as a name already taken.
QString OpenReason(int error)
{
    switch (error) {
    case ENOENT: return Tr::tr("il file non esiste");
    case EISDIR: return Tr::tr("è una cartella, non un file");
    default: return SystemReason(error);
    }
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<QByteArray> ReadNamedFile(const QByteArray& path, std::uint64_t limit, FileKind kind, QString& why)
{
    // Where only a regular file will do, a FIFO is opened without waiting for its writer, and then refused.
    const int flags = O_RDONLY | O_CLOEXEC | (kind == FileKind::Regular ? O_NONBLOCK : 0);
    int fd = -1;
    do
        fd = ::open(path.constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        why = OpenReason(errno);
        return std::nullopt;
    }
    const Descriptor file(fd);
    struct stat status {};
    // Asks the descriptor, not the path, so the checks below concern the very file that will be
    // read.
    if (::fstat(fd, &status) != 0) {
        why = SystemReason(errno);
        return std::nullopt;
    }
    // A directory opens read-only without an error, so it has to be caught here, for either kind.
    if (S_ISDIR(status.st_mode)) {
        why = OpenReason(EISDIR);
        return std::nullopt;
    }
    if (kind == FileKind::Regular && !S_ISREG(status.st_mode)) {
        why = S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)
                  ? Tr::tr("non è un file ma un canale (FIFO) fra programmi, che non si apre da qui")
                  : Tr::tr("non è un file ma un dispositivo, che non si apre da qui");
        return std::nullopt;
    }
    QByteArray bytes;
    // A regular file says its size; a stream is read in pieces, never past the limit.
    const std::uint64_t want = limit + 1;
    if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) < want)
        bytes.reserve(static_cast<qsizetype>(status.st_size) + 1);
    while (static_cast<std::uint64_t>(bytes.size()) < want) {
        // With a limit of 100000, `want` is 100001: full reads ask for 65536 bytes, then 34465,
        // and a size of 100001 tells the caller the file is too large.
        const std::uint64_t piece = std::min(kPiece, want - static_cast<std::uint64_t>(bytes.size()));
        const qsizetype at = bytes.size();
        bytes.resize(at + static_cast<qsizetype>(piece));
        const ssize_t got = ::read(fd, bytes.data() + at, piece);
        if (got < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (got < 0) {
            why = SystemReason(errno);
            return std::nullopt;
        }
        // Cuts off the part the read left unfilled; a short read goes round again, and only zero
        // bytes mean the end.
        bytes.resize(at + got);
        if (got == 0)
            break;
    }
    return bytes;
}

} // namespace rlc
