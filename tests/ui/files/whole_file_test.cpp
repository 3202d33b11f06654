/*
 * Tests rlc::WriteFile against real files, links, pipes, sockets, devices and failing paths. A
 * typical case prepares a target, streams content through a ContentWriter, then checks the
 * outcome, the messages FaultRecorder caught, the bytes written and the names left in the folder.
 * As init empties the shared temporary folder before each test, a leftover temporary shows up in
 * that listing. The signal tests run the write in another process: a forked child, or this program
 * started again with a special argument, which main hands to ExportInAWindow instead of running
 * the tests.
 */
#include "files/whole_file.h"
#include "commands/commands.h"
#include "plot/graph_drawing.h"
#include "export/plot_export.h"
#include "windows/plot_window.h"
#include "simulation/simulation_state.h"
#include "tmpfs_mount.h"
#include "window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using rlc::WriteOutcome;
using rlc::testing_support::TmpfsMount;
using rlc::testing_support::FaultRecorder;

namespace {

// Targets that are not replaced by a new file. The descriptor kinds are reached through a
// /dev/fd/N path, the others by a name of their own.
enum class Node { Fifo, DevNull, DevFull, PipeDescriptor, SocketDescriptor, AppendingDescriptor, ClosedDescriptor, Socket };
// Targets on which the write has to fail, each with its own reason in the message.
enum class Place { MissingFolder, ReadOnlyFilesystem, NameTooLong, EmptyName, ExistingFolder };

// What a target holds before the write, so finding it again shows the file was left alone. It also
// serves as a short content where size does not matter.
const QByteArray kOld = "prima\n";

// Some 200 kB, so that a write goes to the system in more than one piece.
QByteArray Content()
{
    QByteArray content;
    // Stops at the first row that brings the size to 200000 bytes or more. The rows depend on the
    // counter alone, so two calls give equal bytes and a test can compare a file with a fresh
    // Content().
    for (int row = 0; content.size() < 200000; ++row)
        content += "riga " + QByteArray::number(row) + ",1.5e-3,-2\n";
    return content;
}

// Writes `content` in pieces of 1000 bytes, as the CSV and figure writers do, stopping at the first refusal.
rlc::ContentWriter PiecesOf(const QByteArray& content)
{
    // The content is captured by value, because callers pass temporaries that may be gone when the
    // writer runs.
    return [content](QIODevice& device, QString& reason) {
        for (qsizetype at = 0; at < content.size(); at += 1000) {
            const QByteArray piece = content.mid(at, 1000);
            // The last piece may be shorter than 1000 bytes, so the count is held against the
            // piece's own size: kOld goes out as a single piece of 6.
            if (device.write(piece) != piece.size()) {
                reason = device.errorString();
                return false;
            }
        }
        return true;
    };
}

// The names in a folder, as bytes, without . and ..
QList<QByteArray> Entries(const QByteArray& folder)
{
    QList<QByteArray> names;
    DIR* dir = opendir(folder.constData());
    // A folder that cannot be opened gives the same empty list as an empty one. TemporaryOpenBy
    // relies on this when the process it looks at has ended.
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    closedir(dir);
    // readdir gives the names in no fixed order; sorting lets tests compare them with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads a file by its bytes: QFile's decoding of a name is lossy for bytes that are not UTF-8.
QByteArray ReadAll(const QByteArray& path)
{
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    // The marker keeps a missing file apart from an empty one, so a comparison with the expected
    // content fails visibly.
    if (fd < 0)
        return "<unreadable>";
    QByteArray content;
    char piece[4096];
    for (ssize_t n; (n = read(fd, piece, sizeof piece)) > 0;)
        content.append(piece, n);
    close(fd);
    return content;
}

// Creates the file or empties it before writing. The checks mark the running test as failed but
// return from Put only, not from its caller.
void Put(const QByteArray& path, const QByteArray& content)
{
    QFile file(QFile::decodeName(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Uses lstat, so a symbolic link is described itself and not what it points to. A missing name
// gives a mode of 0, which matches no file type.
struct stat Status(const QByteArray& path)
{
    struct stat status {};
    if (lstat(path.constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

// Reads a descriptor to its end on a thread of its own, as the other side of a pipe or FIFO does.
class Reader {
public:
    // The descriptor is opened on the new thread, not by the caller: opening a FIFO for reading
    // blocks until a writer opens it, and on the test's thread WriteFile would then never be
    // reached.
    explicit Reader(std::function<int()> open)
        : m_thread([this, open] {
              const int fd = open();
              char piece[4096];
              for (ssize_t n; fd >= 0 && (n = read(fd, piece, sizeof piece)) > 0;)
                  m_received.append(piece, n);
              if (fd >= 0)
                  close(fd);
          })
    {
    }
    // Waits for the end of file, so each write end must be closed before the call. Joining first
    // is also what lets m_received be read without a lock. To be called once, as a thread can be
    // joined only once.
    QByteArray Finish()
    {
        m_thread.join();
        return m_received;
    }

private:
    // Declared before m_thread because members are constructed in this order, and the thread
    // appends here as soon as it starts.
    QByteArray m_received;
    std::thread m_thread;
};

// Whether this process can make anonymous temporary files in `folder` (not where they are shimmed away).
bool AnonymousTemporariesWork(const QByteArray& folder)
{
    // Probes with openat because that is the call the preloaded shim replaces; it defines no plain
    // open. The file has no name, so closing it leaves nothing behind.
    const int fd = openat(AT_FDCWD, folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}


// The argument on which this program, started again by the test, is a window exporting samples until a signal comes.
constexpr char kExportingWindow[] = "--finestra-che-esporta";

// What the program does in its window, from start-up to "Esporta campioni..." onto `path`: the cleanup of an
// interrupted write installed first, a transient graph of 2000 periods drawn, then the export under its progress
// dialog. It returns only where the export ran to its end without a signal.
int ExportInAWindow(const char* program, const char* path)
{
    rlc::InstallInterruptCleanup();
    int argc = 1;
    char* argv[] = {const_cast<char*>(program), nullptr};
    QApplication app(argc, argv);
    rlc::SimulationState state;
    rlc::ParameterTexts texts = rlc::DefaultTexts();
    texts.NP = "2000";
    rlc::PlotWithTransient(state, texts, nullptr);
    rlc::PlotWindow* plot = rlc::PlotWindow::Instance();
    // Exit code 3 means that no graph with 2000 slot peaks was drawn, and 4 that the export
    // returned. The test that starts this process accepts neither, since it wants an end by
    // signal.
    if (!plot || plot->drawing().drawn().slotPeaks.size() != 2000)
        return 3;
    const QString name = QFile::decodeName(path);
    // The chooser answers with the path from the command line, so nobody has to pick a name in a
    // dialog. It refers to the local name, which is still alive while the action below runs.
    rlc::SetSaveNameChooser([&](QWidget*, const QString&, const QString&, const QString&, QString*) { return name; });
    plot->findChild<QAction*>(QStringLiteral("ExportSamples"))->trigger();
    return 4;
}

// The size of a file that process `pid` has open in `folder` under another name than `target` (a named temporary,
// or an anonymous one, which /proc shows as "folder/#inode (deleted)"), or -1 while it has none.
qint64 TemporaryOpenBy(qint64 pid, const QByteArray& folder, const QByteArray& target)
{
    // Each entry of this folder is a link from a descriptor number to the file it has open.
    const QByteArray fds = "/proc/" + QByteArray::number(pid) + "/fd";
    for (const QByteArray& fd : Entries(fds)) {
        char link[4096];
        const QByteArray entry = fds + "/" + fd;
        // readlink adds no terminating zero, so the returned length is what bounds the text below.
        const ssize_t length = readlink(entry.constData(), link, sizeof link - 1);
        // A descriptor may be closed between the listing and this call; it is then passed over.
        if (length <= 0)
            continue;
        const QByteArray opened(link, length);
        struct stat status {};
        // With folder /tmp/t and target /tmp/t/campioni.csv, a link reading "/tmp/t/#12 (deleted)"
        // passes, while the target and anything in /tmp/t2 do not; the added slash rules out the
        // latter. stat goes through the /proc entry and not through the link's text, so it reaches
        // a file that has no name.
        if (opened.startsWith(folder + "/") && opened != target && stat(entry.constData(), &status) == 0 &&
            S_ISREG(status.st_mode))
            return status.st_size;
    }
    return -1;
}

} // namespace

// Lets the enumerations travel as columns of test data. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Node)
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(WriteOutcome)

class WholeFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The folder as bytes, because WriteFile and the system calls here take names as bytes.
    QByteArray Folder() const { return QFile::encodeName(m_dir.path()); }
    QByteArray InDir(const QByteArray& name) const { return Folder() + '/' + name; }

private slots:
    // Runs before each test and each data row. unlink removes no folders, so a test that makes one
    // has to remove it itself.
    void init()
    {
        QVERIFY(m_dir.isValid());
        for (const QByteArray& name : Entries(Folder()))
            QVERIFY(unlink(InDir(name).constData()) == 0);
    }

    void nonRegularTargetsAreWrittenNotReplaced_data()
    {
        QTest::addColumn<Node>("node");
        QTest::addColumn<WriteOutcome>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a FIFO with its reader") << Node::Fifo << WriteOutcome::Written << QString();
        QTest::newRow("/dev/fd/N of a pipe, as a process substitution") << Node::PipeDescriptor << WriteOutcome::Written
                                                                          << QString();
        QTest::newRow("/dev/fd/N of a socket, as a standard output may be")
            << Node::SocketDescriptor << WriteOutcome::Written << QString();
        QTest::newRow("/dev/fd/N of a file open for appending keeps what it held")
            << Node::AppendingDescriptor << WriteOutcome::Written << QString();
        // Relies on the test process having no descriptor 987 open.
        QTest::newRow("/dev/fd/N of a closed descriptor")
            << Node::ClosedDescriptor << WriteOutcome::Failed << QStringLiteral("il descrittore di file non è aperto");
        QTest::newRow("/dev/null") << Node::DevNull << WriteOutcome::Written << QString();
        QTest::newRow("/dev/full fails with the disk-full reason") << Node::DevFull << WriteOutcome::Failed
                                                                    << QStringLiteral("lo spazio sul disco è esaurito");
        QTest::newRow("a socket is refused")
            << Node::Socket << WriteOutcome::Failed
            << QStringLiteral("con questo nome c'è qualcosa che non è un file e in cui non si può scrivere");
    }

    // FIFO, pipe and socket get a reader thread, because they buffer less than the 200 kB written
    // and WriteFile would block with nobody reading. The devices and the appended file need none.
    void nonRegularTargetsAreWrittenNotReplaced()
    {
        QFETCH(Node, node);
        QFETCH(WriteOutcome, outcome);
        QFETCH(QString, reason);
        FaultRecorder faults;
        const QByteArray content = Content();
        QByteArray path;
        std::optional<Reader> reader;
        // -1 marks an end not in use. Where there is a reader, it closes the read end [0]; the
        // test closes [1].
        int pipeEnds[2] = {-1, -1};
        int socketFd = -1;
        const QByteArray appended = InDir("registro.csv");
        switch (node) {
        case Node::Fifo:
            path = InDir("coda");
            QVERIFY(mkfifo(path.constData(), 0600) == 0);
            reader.emplace([path] { return open(path.constData(), O_RDONLY | O_CLOEXEC); });
            break;
        case Node::PipeDescriptor:
            QVERIFY(pipe2(pipeEnds, O_CLOEXEC) == 0);
            path = "/dev/fd/" + QByteArray::number(pipeEnds[1]);
            reader.emplace([&pipeEnds] { return pipeEnds[0]; });
            break;
        case Node::SocketDescriptor:
            QVERIFY(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) == 0);
            path = "/dev/fd/" + QByteArray::number(pipeEnds[1]);
            reader.emplace([&pipeEnds] { return pipeEnds[0]; });
            break;
        case Node::AppendingDescriptor:
            Put(appended, kOld);
            // This descriptor already points behind the old content and appends, so the target is
            // an open file and not the name registro.csv.
            pipeEnds[1] = open(appended.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            path = "/dev/fd/" + QByteArray::number(pipeEnds[1]);
            break;
        case Node::ClosedDescriptor: path = "/dev/fd/987"; break;
        case Node::DevNull: path = "/dev/null"; break;
        case Node::DevFull: path = "/dev/full"; break;
        case Node::Socket: {
            path = InDir("presa");
            // Unlike the connected pair above, this socket is bound to a name in the folder, which
            // leaves a socket node there to write to.
            socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
            QVERIFY(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
            break;
        }
        }
        // Taken before the write, to show afterwards that the node was not swapped for a regular
        // file. A /dev/fd/N path counts as a symbolic link here, and the closed descriptor gives 0
        // both times.
        const mode_t type = Status(path).st_mode & S_IFMT;

        QCOMPARE(rlc::WriteFile(nullptr, path, PiecesOf(content)), outcome);
        QCOMPARE(Status(path).st_mode & S_IFMT, type);

        if (pipeEnds[1] >= 0)
            close(pipeEnds[1]); // the reader's end of file: WriteFile closed its own descriptor already
        // The new bytes must follow the 6 old ones; a replaced or truncated file would hold the
        // content alone.
        if (node == Node::AppendingDescriptor)
            QCOMPARE(ReadAll(appended), kOld + content);
        // Must come after the close above: with a write end still open, the reader would never see
        // its end of file and the join would not return.
        if (reader)
            QCOMPARE(reader->Finish(), content);
        if (socketFd >= 0)
            close(socketFd);
        if (reason.isEmpty())
            QCOMPARE(faults.messages(), QStringList());
        else
            QCOMPARE(faults.messages(), QStringList{QStringLiteral("Impossibile salvare il file \"%1\": %2.")
                                                        .arg(QString::fromUtf8(path), reason)});
        // Nothing was made beside the node.
        QVERIFY(Entries(Folder()).size() <= 1);
    }

    void replacingKeepsModeOwnerAndGroup_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("read-only 444") << 0444u << false;
        QTest::newRow("setgid 2664") << 02664u << false;
        QTest::newRow("setuid executable 4755") << 04755u << false;
        QTest::newRow("private 600") << 0600u << false;
        QTest::newRow("another user's and group's 640") << 0640u << true;
    }

    // Compares the file's status before and after a replacement. Where the owner's write bit is
    // missing and the user is not root, the write has to be refused instead.
    void replacingKeepsModeOwnerAndGroup()
    {
        QFETCH(uint, mode);
        QFETCH(bool, otherOwner);
        FaultRecorder faults;
        const QByteArray path = InDir("campioni.csv");
        Put(path, kOld);
        if (otherOwner) {
            if (geteuid() != 0)
                QSKIP("only root can give a file to another user");
            QVERIFY(chown(path.constData(), 4321, 8765) == 0);
        }
        // Done last: a 444 file could not be opened by Put without root's rights, and writing or
        // changing the owner can clear the setuid and setgid bits.
        QVERIFY(chmod(path.constData(), static_cast<mode_t>(mode)) == 0);
        const struct stat before = Status(path);

        const WriteOutcome outcome = rlc::WriteFile(nullptr, path, PiecesOf(Content()));

        // Mode 0444 has no 0200 bit, so an ordinary user is refused. Root passes this test by and
        // has the 444 file replaced like the others.
        if (geteuid() != 0 && (mode & 0200) == 0) {
            // As cp does, a user does not replace a file they may not write.
            QCOMPARE(outcome, WriteOutcome::Failed);
            QCOMPARE(faults.messages(), QStringList{QStringLiteral("Impossibile salvare il file \"%1\": il file è di "
                                                                   "sola lettura.").arg(QString::fromUtf8(path))});
            QCOMPARE(ReadAll(path), kOld);
            return;
        }
        QCOMPARE(outcome, WriteOutcome::Written);
        QCOMPARE(faults.messages(), QStringList());
        const struct stat after = Status(path);
        // The mask 07777 keeps the permissions with the setuid, setgid and sticky bits, and leaves
        // out the file type.
        QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QVERIFY2(after.st_ino != before.st_ino, "replaced by a whole new file, not rewritten in place");
        QCOMPARE(ReadAll(path), Content());
        QCOMPARE(Entries(Folder()), QList<QByteArray>{"campioni.csv"});
    }

    void newFileTakesTheUmask()
    {
        // A new file asked for with 0666 loses the bits in 027: 0666 & ~027 is 0640. The umask
        // belongs to the whole process, so the previous one is put back for the tests that follow.
        const mode_t previous = umask(027);
        const QByteArray path = InDir("nuovo.csv");
        QCOMPARE(rlc::WriteFile(nullptr, path, PiecesOf(kOld)), WriteOutcome::Written);
        umask(previous);
        QCOMPARE(Status(path).st_mode & 07777, mode_t{0640});
    }

    // Renaming a new file over a.csv would leave b.csv on the old one, so a file with several
    // names has to keep its inode and have its content rewritten.
    void hardLinkedFileIsRewrittenInPlace()
    {
        FaultRecorder faults;
        const QByteArray path = InDir("a.csv"), link = InDir("b.csv");
        Put(path, kOld);
        QVERIFY(chmod(path.constData(), 02640) == 0);
        QVERIFY(::link(path.constData(), link.constData()) == 0);
        const struct stat before = Status(path);

        // A writer that fails leaves both names with the old content: the new one is made whole first.
        QCOMPARE(rlc::WriteFile(nullptr, path,
                                [](QIODevice& device, QString& reason) {
                                    // Part of the content is written before the refusal, so a
                                    // write straight into the target would already have damaged
                                    // both names.
                                    device.write("metà");
                                    reason = QStringLiteral("errore del programma");
                                    return false;
                                }),
                 WriteOutcome::Failed);
        QCOMPARE(ReadAll(link), kOld);

        QCOMPARE(rlc::WriteFile(nullptr, path, PiecesOf(Content())), WriteOutcome::Written);
        const struct stat after = Status(path);
        // The same inode with two links shows that the names were not separated.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, nlink_t{2});
        QCOMPARE(after.st_mode & 07777, mode_t{02640});
        QCOMPARE(ReadAll(link), Content());
        QCOMPARE(Entries(Folder()), (QList<QByteArray>{"a.csv", "b.csv"}));
        // The one message belongs to the failed writer; the good write adds none.
        QCOMPARE(faults.messages().size(), 1);
    }

    void symbolicLinkIsFollowed()
    {
        const QByteArray path = InDir("vero.csv"), link = InDir("collegamento.csv");
        Put(path, kOld);
        // The link's text is relative and is resolved from the folder holding the link, not from
        // the current one.
        QVERIFY(symlink("vero.csv", link.constData()) == 0);
        QCOMPARE(rlc::WriteFile(nullptr, link, PiecesOf(Content())), WriteOutcome::Written);
        // lstat still sees a link, so the write reached vero.csv without putting a file in the
        // link's place.
        QVERIFY(S_ISLNK(Status(link).st_mode));
        QCOMPARE(ReadAll(path), Content());
        QCOMPARE(Entries(Folder()), (QList<QByteArray>{"collegamento.csv", "vero.csv"}));
    }

    void nameBytesAreKept()
    {
        FaultRecorder faults;
        // The bytes 0xff and 0xfe occur in no valid UTF-8, so a name passed through a QString
        // would not come back the same.
        const QByteArray name("x\xff\xfe.csv");
        QCOMPARE(rlc::WriteFile(nullptr, InDir(name), PiecesOf(kOld)), WriteOutcome::Written);
        QCOMPARE(Entries(Folder()), QList<QByteArray>{name});
        QCOMPARE(ReadAll(InDir(name)), kOld);

        // The message shows what is not text as escapes, never a replacement character.
        const QByteArray missing = InDir("manca\xff/\x1b[2Jx.csv");
        // The missing folder's name ends in the byte 0xff, and the file's name starts with an
        // escape character, which a terminal showing the message would otherwise obey.
        QCOMPARE(rlc::WriteFile(nullptr, missing, PiecesOf(kOld)), WriteOutcome::Failed);
        QCOMPARE(faults.messages(),
                 QStringList{QStringLiteral("Impossibile salvare il file \"%1/manca\\xff/\\x1b[2Jx.csv\": la cartella "
                                            "non esiste.")
                                 .arg(m_dir.path())});
    }

    void displayFileName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text as it is") << QByteArray("grafico è μ.png") << QStringLiteral("grafico è μ.png");
        QTest::newRow("invalid bytes") << QByteArray("x\xff\xfe.csv") << QStringLiteral("x\\xff\\xfe.csv");
        // 0xc3 opens a sequence of two bytes, and the second is missing.
        QTest::newRow("a cut sequence") << QByteArray("a\xc3") << QStringLiteral("a\\xc3");
        // Decoded loosely, these two bytes would give 0x2f, the slash; UTF-8 forbids such long
        // forms.
        QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\\xc0\\xaf");
        // These bytes would stand for U+D800, half of a surrogate pair, which UTF-8 does not
        // allow.
        QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\\xed\\xa0\\x80");
        QTest::newRow("control characters") << QByteArray("a\tb\x7f") << QStringLiteral("a\\x09b\\x7f");
        // Valid UTF-8 for U+009B, but a control character, so its bytes are shown as escapes.
        QTest::newRow("a C1 control") << QByteArray("\xc2\x9b") << QStringLiteral("\\xc2\\x9b");
        // From here on the bytes are valid text but invisible or able to reorder what follows, so
        // the code point is shown: e2 80 ae is U+202E.
        QTest::newRow("a right-to-left override")
            << QByteArray("\xe2\x80\xaegnp.csv") << QStringLiteral("<U+202E>gnp.csv");
        QTest::newRow("a zero-width space") << QByteArray("a\xe2\x80\x8b.png") << QStringLiteral("a<U+200B>.png");
        QTest::newRow("a first-strong isolate") << QByteArray("\xe2\x81\xa8x") << QStringLiteral("<U+2068>x");
    }

    void displayFileName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(rlc::DisplayFileName(bytes), shown);
    }

    void systemReasons_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("ENOENT") << ENOENT << QStringLiteral("la cartella non esiste");
        QTest::newRow("EACCES") << EACCES << QStringLiteral("permesso negato");
        QTest::newRow("EPERM") << EPERM << QStringLiteral("permesso negato");
        QTest::newRow("ENOSPC") << ENOSPC << QStringLiteral("lo spazio sul disco è esaurito");
        QTest::newRow("EDQUOT") << EDQUOT << QStringLiteral("lo spazio sul disco è esaurito");
        QTest::newRow("EROFS") << EROFS << QStringLiteral("il file system è in sola lettura");
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << QStringLiteral("il nome è troppo lungo");
        QTest::newRow("EISDIR") << EISDIR << QStringLiteral("con questo nome c'è già una cartella");
        QTest::newRow("ENOTDIR") << ENOTDIR << QStringLiteral("una parte del percorso non è una cartella");
        // The system's text depends on the locale, so the expected value is taken from strerror as
        // well.
        QTest::newRow("a rare one keeps the system's text") << EIO << QString::fromLocal8Bit(std::strerror(EIO));
    }

    void systemReasons()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QCOMPARE(rlc::SystemReason(error), reason);
    }

    void failuresGiveTheReasonInItalian_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << Place::MissingFolder << QStringLiteral("la cartella non esiste");
        QTest::newRow("read-only filesystem") << Place::ReadOnlyFilesystem
                                              << QStringLiteral("il file system è in sola lettura");
        QTest::newRow("name too long") << Place::NameTooLong << QStringLiteral("il nome è troppo lungo");
        QTest::newRow("empty name") << Place::EmptyName << QStringLiteral("il nome del file è vuoto");
        QTest::newRow("existing folder") << Place::ExistingFolder << QStringLiteral("con questo nome c'è già una cartella");
    }

    void failuresGiveTheReasonInItalian()
    {
        QFETCH(Place, place);
        QFETCH(QString, reason);
        FaultRecorder faults;
        // Declared outside the switch, so that the mount object is still alive when the write is
        // tried.
        std::optional<TmpfsMount> mount;
        QByteArray path;
        switch (place) {
        case Place::MissingFolder: path = InDir("manca/campioni.csv"); break;
        case Place::ReadOnlyFilesystem:
            mount.emplace(QStringLiteral("ro,size=64k"));
            if (!mount->ok())
                QSKIP("this test needs the right to mount a tmpfs");
            path = QFile::encodeName(mount->path()) + "/campioni.csv";
            break;
        // 300 bytes is beyond the 255 that common Linux file systems allow for one name.
        case Place::NameTooLong: path = InDir(QByteArray(300, 'x')); break;
        // The path stays empty, and the message then shows an empty pair of quotes.
        case Place::EmptyName: break;
        case Place::ExistingFolder:
            path = InDir("cartella");
            QVERIFY(mkdir(path.constData(), 0700) == 0);
            break;
        }
        QCOMPARE(rlc::WriteFile(nullptr, path, PiecesOf(kOld)), WriteOutcome::Failed);
        QCOMPARE(faults.messages(), QStringList{QStringLiteral("Impossibile salvare il file \"%1\": %2.")
                                                    .arg(QString::fromUtf8(path), reason)});
        // The one entry allowed is the folder made for the last case; no temporary may be left
        // beside it.
        QVERIFY(Entries(Folder()).size() <= 1);
        // Removed here because unlink in init would fail on a folder.
        if (place == Place::ExistingFolder)
            QVERIFY(rmdir(path.constData()) == 0);
    }

    void cancelAbandonsTheFile_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("replacing a file") << true;
        QTest::newRow("a new file") << false;
    }

    void cancelAbandonsTheFile()
    {
        QFETCH(bool, existing);
        FaultRecorder faults;
        const QByteArray path = InDir("campioni.csv");
        if (existing)
            Put(path, kOld);
        int asked = 0;
        // The question is answered no 100 times (100 > 100 is false) and yes at the 101st.
        QCOMPARE(rlc::WriteFile(nullptr, path, PiecesOf(Content()), [&] { return ++asked > 100; }),
                 WriteOutcome::Cancelled);
        // Exactly 101 shows that the write stopped at the first yes and did not ask again.
        QCOMPARE(asked, 101);
        QCOMPARE(faults.messages(), QStringList());
        QCOMPARE(Entries(Folder()), existing ? QList<QByteArray>{"campioni.csv"} : QList<QByteArray>{});
        if (existing)
            QCOMPARE(ReadAll(path), kOld);
    }

    void interruptedWriteLeavesNothing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("times");
        QTest::newRow("SIGINT, the write is cancelled") << SIGINT << 1;
        QTest::newRow("SIGTERM, the write is cancelled") << SIGTERM << 1;
        QTest::newRow("SIGHUP, the write is cancelled") << SIGHUP << 1;
        QTest::newRow("a second SIGTERM ends the program at once") << SIGTERM << 2;
    }

    // A forked child raises the signal from inside its own writer and sends two letters through a
    // pipe: what the folder held during the write, and after the signal. The parent then checks
    // how the child ended, the letters and the folder.
    void interruptedWriteLeavesNothing()
    {
        QFETCH(int, signal);
        QFETCH(int, times);
        const QByteArray path = InDir("campioni.csv");
        // Leaves exactly one entry in the folder, which the child's counts start from: 2 entries
        // mean a named temporary, 1 an anonymous one.
        Put(path, kOld);
        const QByteArray folder = Folder();
        int seen[2];
        QVERIFY(pipe(seen) == 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            close(seen[0]);
            // Installed in the child only, so the test process keeps its own handling of signals.
            rlc::InstallInterruptCleanup();
            const QByteArray content = Content();
            rlc::WriteFile(nullptr, path, [&](QIODevice& device, QString&) {
                device.write(content); // past the first piece, so the temporary has content
                // What the folder held during the write: a named temporary beside the file, or nothing more.
                const char during = Entries(folder).size() == 2 ? 'n' : 'a';
                // With one signal, raise returns once the handler has run and the report below is
                // written. With two, the second ends the child here and no report is sent.
                for (int k = 0; k < times; ++k)
                    raise(signal);
                // Removed by the handler, before anything else runs.
                const char after = Entries(folder).size() == 1 ? '1' : '2';
                const char report[] = {during, after};
                static_cast<void>(write(seen[1], report, sizeof report));
                return device.write(content) == content.size();
            });
            _exit(99); // never reached: the closing scope ends the program by the signal
        }
        // With this write end left open, the read below would wait for ever when the child ends
        // without a report.
        close(seen[1]);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        char report[2] = {'?', '?'};
        // Reading after the child has ended is fine, since two bytes fit in the pipe's buffer.
        const ssize_t got = read(seen[0], report, sizeof report);
        close(seen[0]);
        // The child must die of the signal itself, not exit normally, so that whoever started it
        // can tell it was interrupted.
        QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("exit status %1").arg(WEXITSTATUS(status))));
        QCOMPARE(WTERMSIG(status), signal);
        QCOMPARE(Entries(Folder()), QList<QByteArray>{"campioni.csv"});
        QCOMPARE(ReadAll(path), kOld);
        if (times == 1) {
            QCOMPARE(got, ssize_t{2});
            // The expected letter comes from a probe of the same folder, so the test holds both
            // where anonymous temporaries work and where the shim or the file system refuses them.
            QCOMPARE(report[0], AnonymousTemporariesWork(Folder()) ? 'a' : 'n');
            QCOMPARE(report[1], '1');
        }
    }

    void signalDuringAWindowsExportLeavesNothing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("existing");
        QTest::newRow("SIGTERM over an existing file") << SIGTERM << true;
        QTest::newRow("SIGHUP, a logout, over an existing file") << SIGHUP << true;
        QTest::newRow("SIGTERM, a new file") << SIGTERM << false;
    }

    // The program's own window path in a process of its own: the signal comes from outside while the export streams.
    void signalDuringAWindowsExportLeavesNothing()
    {
        QFETCH(int, signal);
        QFETCH(bool, existing);
        const QByteArray path = InDir("campioni.csv");
        if (existing)
            Put(path, kOld);
        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The second process opens its window without a display; the rest of the environment is
        // passed on unchanged.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        window.setProcessEnvironment(environment);
        window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        window.start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kExportingWindow), QFile::decodeName(path)});
        QVERIFY(window.waitForStarted());
        // Well into the file: the temporary holds a megabyte of rows.
        QTRY_VERIFY_WITH_TIMEOUT(TemporaryOpenBy(window.processId(), Folder(), path) > (1 << 20) ||
                                     window.state() == QProcess::NotRunning,
                                 60000);
        // The wait above also ends when the process stops by itself, so an early exit fails here
        // at once instead of after 60 seconds. Otherwise the temporary has grown past 1 << 20, or
        // 1048576, bytes.
        QCOMPARE(window.state(), QProcess::Running);
        kill(static_cast<pid_t>(window.processId()), signal);
        QVERIFY(window.waitForFinished(60000));
        // CrashExit is how QProcess reports an end by signal; the codes 3 and 4 of ExportInAWindow
        // would come as a normal exit.
        QCOMPARE(window.exitStatus(), QProcess::CrashExit);
        QCOMPARE(window.exitCode(), signal); // Qt gives the signal's number for a process a signal ended
        // A new file must not appear at all, not even in part, and an existing one must be alone
        // in the folder.
        QCOMPARE(Entries(Folder()), existing ? QList<QByteArray>{"campioni.csv"} : QList<QByteArray>{});
        if (existing)
            QCOMPARE(ReadAll(path), kOld);
    }
};

int main(int argc, char** argv)
{
    // Decided before anything else: ExportInAWindow makes its own QApplication, of which a process
    // may hold only one, and QTest does not know this argument.
    if (argc == 3 && std::strcmp(argv[1], kExportingWindow) == 0)
        return ExportInAWindow(argv[0], argv[2]);
    QApplication app(argc, argv);
    // Fixes the font resolution at 96 dpi, whatever the screen reports.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    WholeFileTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "whole_file_test.moc"
